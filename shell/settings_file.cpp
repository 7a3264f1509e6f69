/*
 * Keeps one settings file, named after the executable, in either the executable's folder or an
 * app-data folder; SettingsInAppData tells which of the two is current. Reads use the current file
 * and switch to the other when only that one exists. Writes go to the executable's folder until a
 * write fails; the file is then copied to app data, and later writes go there. Calls that name a
 * file of their own bypass both locations, and the SettingId forms go through SettingKeyOf.
 */
#include "shell/settings_file.h"

#include <filesystem>
#include <system_error>

#include "engine/text_util.h"
#include "platform/files.h"

namespace kobu {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += platform::PathSeparator();
  path += name;
  return path;
}

}  // namespace

// Example: "C:\k\Kobu.exe" gives "Kobu.INI" passed through FoldCase; a name without a dot is kept
// whole.
std::u16string SettingsFileName(std::u16string_view executableName) {
  std::size_t slash = executableName.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) executableName.remove_prefix(slash + 1);
  std::size_t dot = executableName.rfind(u'.');
  std::u16string name(executableName.substr(0, dot));
  name += u".INI";
  for (char16_t& c : name) c = FoldCase(c);
  return name;
}

SettingsFile::SettingsFile(std::u16string_view exeDir, std::u16string_view executableName,
                           std::u16string_view appDataDir)
    : appDataDir_(appDataDir) {
  std::u16string name = SettingsFileName(executableName);
  exeDirFile_ = JoinPath(exeDir, name);
  appDataFile_ = JoinPath(appDataDir, name);
}

bool SettingsFile::AnySettingsFileExists() const {
  return platform::FileExists(exeDirFile_) || platform::FileExists(appDataFile_);
}

// A read can flip SettingsInAppData, which also moves where later writes go; when neither file
// exists, the path in the current location is returned.
std::u16string SettingsFile::ReadPath() {
  const std::u16string& preferred = CurrentFile();
  if (!platform::FileExists(preferred)) {
    const std::u16string& other = SettingsInAppData ? exeDirFile_ : appDataFile_;
    if (platform::FileExists(other)) {
      SettingsInAppData = !SettingsInAppData;
      return other;
    }
  }
  return preferred;
}

std::u16string SettingsFile::ReadSetting(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view file) {
  return store_.Read(file.empty() ? ReadPath() : ResolveAgainstCurrentDirectory(file), section, key);
}

void SettingsFile::MoveToAppData() {
  std::error_code ignored;
  // A failure to create the folder is ignored, and the flag is set even when no copy is made.
  std::filesystem::create_directories(std::filesystem::path(appDataDir_), ignored);
  SettingsInAppData = true;
  if (!platform::FileExists(exeDirFile_)) return;
  // The copy keeps the bytes (and so the encoding) of the original.
  std::optional<std::string> bytes = platform::ReadWholeFile(exeDirFile_);
  if (bytes) (void)platform::ReplaceFileContent(appDataFile_, *bytes);
}

void SettingsFile::WriteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                                std::u16string_view file, bool force) {
  // EmbedNoWrite blocks only the settings file, and force overrides it; writes to a named file
  // always go ahead.
  if (EmbedNoWrite && file.empty() && !force) return;
  const SettingWrite write{section, key, value};
  if (!file.empty()) {
    // Scripts' own INI files have no second location: a failure is dropped.
    (void)store_.Write(ResolveAgainstCurrentDirectory(file), std::span(&write, 1));
    return;
  }
  WriteToSettingsFile(std::span(&write, 1));
}

void SettingsFile::WriteSettings(std::span<const SettingWrite> writes) {
  if (!EmbedNoWrite && !writes.empty()) WriteToSettingsFile(writes);
}

void SettingsFile::WriteToSettingsFile(std::span<const SettingWrite> writes) {
  // Once the file is in app data, the executable's folder is not tried again, and a failed
  // app-data write is dropped.
  if (!SettingsInAppData) {
    if (store_.Write(exeDirFile_, writes)) return;
    MoveToAppData();
  }
  (void)store_.Write(appDataFile_, writes);
}

void SettingsFile::DeleteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  store_.Delete(file.empty() ? ReadPath() : ResolveAgainstCurrentDirectory(file), section, key);
}

void SettingsFile::EraseSettingSection(std::u16string_view section) { store_.EraseSection(ReadPath(), section); }

std::u16string SettingsFile::ReadSetting(SettingId id) {
  const SettingKey& setting = SettingKeyOf(id);
  return ReadSetting(setting.section, setting.key, {});
}

std::u16string SettingsFile::ReadSettingOrDefault(SettingId id) {
  std::u16string value = ReadSetting(id);
  // A stored empty value cannot be told from a missing one; both give the default.
  if (value.empty()) value = SettingDefault(id);
  return value;
}

void SettingsFile::WriteSetting(SettingId id, std::u16string_view value) {
  const SettingKey& setting = SettingKeyOf(id);
  WriteSetting(setting.section, setting.key, value, {});
}

void SettingsFile::DeleteSetting(SettingId id) {
  const SettingKey& setting = SettingKeyOf(id);
  DeleteSetting(setting.section, setting.key, {});
}

}  // namespace kobu
