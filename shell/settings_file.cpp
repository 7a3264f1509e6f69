#include "shell/settings_file.h"

#include <filesystem>
#include <system_error>

#include "engine/text_util.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace kobu {

namespace {

constexpr int kLoadAttempts = 10;
constexpr unsigned kLoadRetryMilliseconds = 80;
constexpr int kPumpsPerRetry = 20;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += platform::PathSeparator();
  path += name;
  return path;
}

bool IsAbsolutePath(std::u16string_view path) {
  if (!path.empty() && IsSeparator(path.front())) return true;
  return path.size() >= 2 && path[1] == u':';
}

std::u16string ParentFolder(std::u16string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  std::size_t cut = folder.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos) return std::u16string(folder);
  return std::u16string(folder.substr(0, cut == 0 ? 1 : cut));
}

}  // namespace

std::u16string SettingsFileName(std::u16string_view executableName) {
  std::size_t slash = executableName.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) executableName.remove_prefix(slash + 1);
  std::size_t dot = executableName.rfind(u'.');
  std::u16string name(executableName.substr(0, dot));
  name += u".INI";
  for (char16_t& c : name) c = FoldCase(c);
  return name;
}

std::u16string ResolveAgainstCurrentDirectory(std::u16string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::u16string(path);
  if (path.starts_with(u".\\") || path.starts_with(u"./")) {
    return JoinPath(platform::CurrentDirectory(), path.substr(2));
  }
  if (path.starts_with(u"..\\") || path.starts_with(u"../")) {
    return JoinPath(ParentFolder(platform::CurrentDirectory()), path.substr(3));
  }
  return JoinPath(platform::CurrentDirectory(), path);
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

bool SettingsFile::LoadRetrying(IniFile& ini, std::u16string_view path) {
  for (int attempt = 1;; ++attempt) {
    if (ini.Load(path) != IniFile::LoadResult::Unreadable) return true;
    if (attempt == kLoadAttempts) return false;
    platform::SleepMilliseconds(kLoadRetryMilliseconds);
    if (pump_) {
      for (int i = 0; i < kPumpsPerRetry; ++i) pump_();
    }
  }
}

void SettingsFile::DropByteOrderMark(IniFile& ini) {
  if (ini.encoding() != IniEncoding::Utf8Bom) return;
  ini.SetEncoding(IniEncoding::Utf8);
  // When the file cannot be rewritten it keeps its mark; reading it is unaffected.
  (void)ini.Save();
}

std::u16string SettingsFile::ReadSetting(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view file) {
  std::u16string path = file.empty() ? ReadPath() : ResolveAgainstCurrentDirectory(file);
  IniFile ini;
  if (!LoadRetrying(ini, path)) return {};
  DropByteOrderMark(ini);
  return ini.Read(section, key).value_or(std::u16string());
}

SettingsFile::WriteOutcome SettingsFile::WriteTo(std::u16string_view path, std::span<const SettingWrite> writes) {
  IniFile ini;
  // A file that exists but cannot be read must not be replaced by one that
  // holds only the new keys.
  if (!LoadRetrying(ini, path)) return WriteOutcome::Failed;
  bool changed = ini.encoding() == IniEncoding::Utf8Bom;
  if (changed) ini.SetEncoding(IniEncoding::Utf8);
  for (const SettingWrite& write : writes) {
    // A name that cannot be stored is skipped: no reason to move the settings elsewhere.
    if (ini.Write(write.section, write.key, write.value) == IniFile::WriteResult::Written) changed = true;
  }
  if (!changed) return WriteOutcome::Done;
  return ini.Save() ? WriteOutcome::Done : WriteOutcome::Failed;
}

void SettingsFile::MoveToAppData() {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(appDataDir_), ignored);
  SettingsInAppData = true;
  if (!platform::FileExists(exeDirFile_)) return;
  // The copy keeps the bytes (and so the encoding) of the original.
  std::optional<std::string> bytes = platform::ReadWholeFile(exeDirFile_);
  if (bytes) (void)platform::ReplaceFileContent(appDataFile_, *bytes);
}

void SettingsFile::WriteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                                std::u16string_view file, bool force) {
  if (EmbedNoWrite && file.empty() && !force) return;
  const SettingWrite write{section, key, value};
  if (!file.empty()) {
    // Scripts' own INI files have no second location: a failure is dropped.
    (void)WriteTo(ResolveAgainstCurrentDirectory(file), std::span(&write, 1));
    return;
  }
  WriteToSettingsFile(std::span(&write, 1));
}

void SettingsFile::WriteSettings(std::span<const SettingWrite> writes) {
  if (!EmbedNoWrite && !writes.empty()) WriteToSettingsFile(writes);
}

void SettingsFile::WriteToSettingsFile(std::span<const SettingWrite> writes) {
  if (!SettingsInAppData) {
    if (WriteTo(exeDirFile_, writes) == WriteOutcome::Done) return;
    MoveToAppData();
  }
  (void)WriteTo(appDataFile_, writes);
}

void SettingsFile::DeleteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  std::u16string path = file.empty() ? ReadPath() : ResolveAgainstCurrentDirectory(file);
  IniFile ini;
  if (ini.Load(path) != IniFile::LoadResult::Loaded) return;
  bool changed = ini.encoding() == IniEncoding::Utf8Bom;
  if (changed) ini.SetEncoding(IniEncoding::Utf8);
  if (ini.DeleteKey(section, key)) changed = true;
  if (changed) (void)ini.Save();
}

void SettingsFile::EraseSettingSection(std::u16string_view section) {
  std::u16string path = ReadPath();
  IniFile ini;
  if (ini.Load(path) != IniFile::LoadResult::Loaded) return;
  bool changed = ini.encoding() == IniEncoding::Utf8Bom;
  if (changed) ini.SetEncoding(IniEncoding::Utf8);
  if (ini.EraseSection(section)) changed = true;
  if (changed) (void)ini.Save();
}

std::u16string SettingsFile::ReadSetting(SettingId id) {
  const SettingKey& setting = SettingKeyOf(id);
  return ReadSetting(setting.section, setting.key);
}

std::u16string SettingsFile::ReadSettingOrDefault(SettingId id) {
  std::u16string value = ReadSetting(id);
  if (value.empty()) value = SettingDefault(id);
  return value;
}

void SettingsFile::WriteSetting(SettingId id, std::u16string_view value) {
  const SettingKey& setting = SettingKeyOf(id);
  WriteSetting(setting.section, setting.key, value);
}

void SettingsFile::DeleteSetting(SettingId id) {
  const SettingKey& setting = SettingKeyOf(id);
  DeleteSetting(setting.section, setting.key);
}

}  // namespace kobu
