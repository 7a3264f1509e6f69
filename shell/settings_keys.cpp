/*
 * Holds the table of settings-file keys and the helpers built on it. Lookups index the table
 * directly by SettingId, and defaults come from each row, or from the monitor for SET/Position.
 * WriteStartDefaults reads each start key through the SettingsFile and gathers the missing ones
 * into a single WriteSettings call. Values are split on commas and blanks, and numbered keys join
 * a prefix with a decimal number.
 */
#include "shell/settings_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "platform/files.h"
#include "shell/settings_file.h"

namespace kobu {

namespace {

using enum SettingId;

// Keys without a default answer the empty text when absent; "written at start"
// marks those that an interactive start fills in when they read empty.
constexpr std::array kSettingKeys = {
    SettingKey{Position, kSectionSet, u"Position", u"", true, true},
    SettingKey{PlayHotKey, kSectionSet, u"PlayHotKey", u"1,2", true, false},
    SettingKey{StopHotKey, kSectionSet, u"StopHotKey", u"2,2", true, false},
    SettingKey{RecHotKey, kSectionSet, u"RecHotKey", u"3,2", true, false},
    SettingKey{TrayHotKey, kSectionSet, u"TrayHotKey", u"14,5", true, false},
    SettingKey{LunchMenuHotKey, kSectionSet, u"LunchMenuHotKey", u"14,0", true, false},
    SettingKey{StopForm, kSectionSet, u"StopForm", u"0", true, false},
    SettingKey{MouseOrg, kSectionSet, u"MouseOrg", u"0", true, false},
    SettingKey{NotClassRec, kSectionSet, u"NotClassRec", u"0", true, false},
    SettingKey{NotMultiplex, kSectionSet, u"NotMultiplex", u"0", true, false},
    SettingKey{NotActive, kSectionSet, u"NotActive", u"0", true, false},
    SettingKey{LogLines, kSectionSet, u"LogLines", u"200", true, false},
    SettingKey{DefaultFont, kSectionSet, u"DefaultFont", u",", true, false},
    SettingKey{TaskTrayStart, kSectionSet, u"TaskTrayStart", u"", false, false},  // written at close
    SettingKey{SetFile, kSectionSet, u"SetFile", u"", false, false},
    SettingKey{RecLevel, kSectionSet, u"RecLevel", u"", false, false},
    SettingKey{Cp2Clipboard, kSectionSet, u"Cp2Clipboard", u"", false, false},
    SettingKey{NotExtraMovRec, kSectionSet, u"NotExtraMovRec", u"", false, false},
    SettingKey{ComReExec, kSectionSet, u"ComReExec", u"", false, false},
    SettingKey{VoiceMode, kSectionSet, u"VoiceMode", u"", false, false},
    SettingKey{KbdNumLock, kSectionSet, u"KbdNumLock", u"", false, false},
    SettingKey{ErrorSound, kSectionSet, u"ERRORSOUND", u"", false, false},
    SettingKey{Beep, kSectionSet, u"Beep", u"", false, false},
    SettingKey{LogPath, kSectionSet, u"LogPath", u"", false, false},
    SettingKey{Test, kSectionSet, u"test", u"", false, false},
    SettingKey{NotTaskBar, kSectionSet, u"NotTaskBar", u"", false, false},
    SettingKey{LaunchMenuPosition, kSectionLaunchMenu, u"Position", u"0,0", true, false},
    SettingKey{MaxNumber, kSectionSchedule, u"MaxNumber", u"40", true, false},
    SettingKey{WakeUp, kSectionSchedule, u"WakeUp", u"", false, false},
    SettingKey{Sound, kSectionSchedule, u"Sound", u"", false, false},
    SettingKey{ComReFile, kSectionExtra, u"COM_REFILE", u"", false, false},
    SettingKey{ComReSchedule, kSectionExtra, u"COM_RESCJULE", u"", false, false},
};

// Row i must carry id i, because SettingKeyOf indexes by the enum's value. The final check ties
// the table's length to the last enumerator, so a SettingId added without a row fails to compile.
constexpr bool RowsFollowIds() {
  for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
    if (static_cast<std::size_t>(kSettingKeys[i].id) != i) return false;
  }
  return static_cast<std::size_t>(ComReSchedule) + 1 == kSettingKeys.size();
}
static_assert(RowsFollowIds(), "one row per SettingId, in the enum's order");

constexpr int kMainWindowOffsetX = 240;
constexpr int kMainWindowOffsetY = 140;
constexpr int kMinScheduleEntries = 40;
constexpr int kMaxScheduleEntries = 400;

// std::to_string yields only ASCII digits and '-', so widening each char keeps the text: -15
// becomes u"-15".
std::u16string Decimal(long long number) {
  std::string ascii = std::to_string(number);
  return std::u16string(ascii.begin(), ascii.end());
}

bool IsPieceSeparator(char16_t c) { return c == u',' || c == u' ' || c == u'\t' || c == u'\x3000'; }

// The launch-menu entry for the sample script, when the sample is installed.
std::optional<std::u16string_view> SampleEntry(std::u16string_view exeDir) {
  const char16_t separator = platform::PathSeparator();
  std::u16string folder(exeDir);
  // A separator is added only when the folder lacks one, so "C:\kobu" and "C:\kobu\" lead to the
  // same paths.
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += separator;
  const std::u16string_view sampleName = u"サンプル.KBS";
  // The sample folder is checked before the executable's own folder. The entry returned is
  // relative and uses backslashes, whatever PathSeparator answers.
  if (platform::FileExists(folder + u"sample" + separator + std::u16string(sampleName))) {
    return u".\\sample\\サンプル.KBS";
  }
  if (platform::FileExists(folder + std::u16string(sampleName))) return u".\\サンプル.KBS";
  return std::nullopt;
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return kSettingKeys; }

const SettingKey& SettingKeyOf(SettingId id) { return kSettingKeys[static_cast<std::size_t>(id)]; }

std::u16string DefaultWindowPosition(int monitorRight, int monitorBottom) {
  // Example: a monitor whose right and bottom edges are 1920 and 1080 gives "1680,940".
  return Decimal(monitorRight - kMainWindowOffsetX) + u"," + Decimal(monitorBottom - kMainWindowOffsetY);
}

std::u16string SettingDefault(SettingId id, int monitorRight, int monitorBottom) {
  const SettingKey& setting = SettingKeyOf(id);
  // Only rows marked defaultFromMonitor use the monitor edges, and in this table that is
  // SET/Position alone; other rows return their stored text, which is empty when they have no
  // default.
  if (setting.defaultFromMonitor) return DefaultWindowPosition(monitorRight, monitorBottom);
  return std::u16string(setting.defaultValue);
}

void WriteStartDefaults(SettingsFile& settings, std::u16string_view exeDir, int monitorRight, int monitorBottom,
                        Language language, bool firstStart) {
  // The first start writes everything: the writes are gathered so that the
  // file is replaced once rather than once per key.
  std::deque<std::u16string> values;  // owns the computed defaults; growing keeps them in place
  std::vector<SettingsFile::SettingWrite> writes;
  // A key counts as missing when it reads empty, so a key present with an empty value also gets
  // its default. Each write holds only a view of its value, and that view must stay valid until
  // WriteSettings at the end.
  auto addMissing = [&](const SettingKey& setting) {
    if (!settings.ReadSetting(setting.section, setting.key).empty()) return;
    values.push_back(SettingDefault(setting.id, monitorRight, monitorBottom));
    writes.push_back({setting.section, setting.key, values.back()});
  };
  for (const SettingKey& setting : kSettingKeys) {
    // MaxNumber is skipped here and added after the sample entries, which makes it the last write
    // of the batch.
    if (setting.writtenAtStart && setting.id != MaxNumber) addMissing(setting);
  }
  if (firstStart && language == Language::Japanese) {
    if (std::optional<std::u16string_view> sample = SampleEntry(exeDir)) {
      writes.push_back({kSectionLaunchMenu, u"T1", u"サンプル"});
      writes.push_back({kSectionLaunchMenu, u"S1", *sample});
    }
  }
  addMissing(SettingKeyOf(MaxNumber));
  settings.WriteSettings(writes);
}

void ProbeSettingsWritable(SettingsFile& settings) {
  // The write goes to the settings file with no file argument, so the settings file's handling of
  // a failed write applies to it; the key is then removed again.
  settings.WriteSetting(Test, u"0");
  settings.DeleteSetting(Test);
}

// Runs of separators are skipped: " 1,,2\t3" yields "1", "2" and "3", and a value made only of
// blanks yields no pieces.
std::vector<std::u16string> SettingPieces(std::u16string_view value) {
  std::vector<std::u16string> pieces;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsPieceSeparator(value[i])) ++i;
    std::size_t start = i;
    while (i < value.size() && !IsPieceSeparator(value[i])) ++i;
    if (i > start) pieces.emplace_back(value.substr(start, i - start));
  }
  return pieces;
}

bool SettingFlag(std::u16string_view value) {
  std::vector<std::u16string> pieces = SettingPieces(value);
  // Only the first piece counts, and it must be exactly "1": "1,0" and " 1" are on, while "10",
  // "0" and "" are off.
  return !pieces.empty() && pieces.front() == u"1";
}

int ScheduleEntryCount(std::u16string_view value) {
  std::vector<std::u16string> pieces = SettingPieces(value);
  long long number = 0;
  if (!pieces.empty()) {
    std::string ascii;
    // Non-ASCII characters become '?', and strtoll stops there; "12x" reads as 12, and "x" reads
    // as 0.
    for (char16_t c : pieces.front()) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    // Clamped below, so an overlong number only needs to stay large.
    number = std::strtoll(ascii.c_str(), nullptr, 10);
  }
  // Example: "" or "abc" give 0, which clamps to 40; "100" stays 100; "999" becomes 400.
  return static_cast<int>(std::clamp<long long>(number, kMinScheduleEntries, kMaxScheduleEntries));
}

std::u16string NumberedKey(std::u16string_view prefix, int number) { return std::u16string(prefix) + Decimal(number); }
std::u16string LaunchTitleKey(int entry) { return NumberedKey(u"T", entry); }
std::u16string LaunchStartKey(int entry) { return NumberedKey(u"S", entry); }
std::u16string LaunchSeparateKey(int entry) { return NumberedKey(u"P", entry); }
// Example: LaunchSubTitleKey(3, 12) joins "T3" and "-C12" into "T3-C12". The schedule helpers use
// the same S and P prefixes as the launch menu and differ only in the section they are used with.
std::u16string LaunchSubTitleKey(int entry, int sub) { return LaunchTitleKey(entry) + NumberedKey(u"-C", sub); }
std::u16string LaunchSubStartKey(int entry, int sub) { return LaunchStartKey(entry) + NumberedKey(u"-C", sub); }
std::u16string ScheduleStartKey(int entry) { return NumberedKey(u"S", entry); }
std::u16string ScheduleTimerKey(int entry) { return NumberedKey(u"M", entry); }
std::u16string ScheduleSeparateKey(int entry) { return NumberedKey(u"P", entry); }

}  // namespace kobu
