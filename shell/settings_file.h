#pragma once
// SettingsFile: the program's own INI file, named after the executable
// (kobu.exe keeps KOBU.INI) and kept beside it, or in the folder KOBU of the
// user's application-data folder once the executable's folder turns out not to
// be writable. The file itself is read and written as IniStore does (encodings,
// retries while another program holds it, replacement through a temporary file).

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ini_store.h"
#include "engine/program_settings.h"
#include "shell/settings_keys.h"

namespace kobu {

// "KOBU.INI" for "kobu.exe": the extension replaced by .INI, upper-cased.
std::u16string SettingsFileName(std::u16string_view executableName);

class SettingsFile : public ProgramSettings {
 public:
  // exeDir: the executable's folder (a trailing separator is allowed);
  // appDataDir: the application-data folder that receives the settings when
  // exeDir cannot be written (normally platform::AppDataFolder(true)).
  SettingsFile(std::u16string_view exeDir, std::u16string_view executableName, std::u16string_view appDataDir);

  // Which location is in use: the shell sets it at start when the
  // application-data copy exists, and a failing write sets it.
  bool SettingsInAppData = false;
  // The executable carries a script with the embed flag I: settings writes
  // without a file argument are dropped unless forced.
  bool EmbedNoWrite = false;

  // Processes pending window messages while a locked file is waited for:
  // twenty rounds after each wait.
  void SetMessagePump(std::function<void()> pump) {
    store_.retry.pump = [pump = std::move(pump)] {
      for (int i = 0; i < 20; ++i) pump();
    };
  }
  // Waits between attempts to read a held file (tests hand in their own clock).
  void SetSleep(std::function<void(unsigned milliseconds)> sleep) { store_.retry.sleep = std::move(sleep); }

  const std::u16string& ExeDirFile() const { return exeDirFile_; }
  const std::u16string& AppDataFile() const { return appDataFile_; }
  // The file of the location in use.
  const std::u16string& CurrentFile() const { return SettingsInAppData ? appDataFile_ : exeDirFile_; }
  bool AnySettingsFileExists() const;

  // An empty file argument selects the settings file; otherwise the named INI
  // file is used and the fallback between the two locations does not apply.
  std::u16string ReadSetting(std::u16string_view section, std::u16string_view key, std::u16string_view file);
  void WriteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                    std::u16string_view file, bool force = false);
  void DeleteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view file);
  // The settings file itself (what a script carried by the executable reaches).
  std::u16string ReadSetting(std::u16string_view section, std::u16string_view key) override {
    return ReadSetting(section, key, {});
  }
  void WriteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view value) override {
    WriteSetting(section, key, value, {});
  }
  void DeleteSetting(std::u16string_view section, std::u16string_view key) override { DeleteSetting(section, key, {}); }
  // Several writes to the settings file with one replacement of the file (each
  // replacement is flushed to disk, which is slow), same rules as WriteSetting.
  using SettingWrite = IniWrite;
  void WriteSettings(std::span<const SettingWrite> writes);
  void EraseSettingSection(std::u16string_view section);

  // The same for the keys of the table.
  std::u16string ReadSetting(SettingId id);
  // The value, or the key's default when it reads empty.
  std::u16string ReadSettingOrDefault(SettingId id);
  void WriteSetting(SettingId id, std::u16string_view value);
  void DeleteSetting(SettingId id);

 private:
  // The settings file to read: the preferred location, or the other one when
  // only that exists (which then becomes the location in use).
  std::u16string ReadPath();
  // Writes into the location in use; a failure beside the executable moves
  // the settings to the application-data folder and writes there.
  void WriteToSettingsFile(std::span<const SettingWrite> writes);
  void MoveToAppData();

  std::u16string exeDirFile_;
  std::u16string appDataDir_;
  std::u16string appDataFile_;
  IniStore store_;
};

}  // namespace kobu
