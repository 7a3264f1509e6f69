#pragma once
// Every key of the settings file with its section and default, as one table.
// Keys that carry a number (launch-menu and schedule entries) are built by the
// helpers at the end.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/messages.h"

namespace kobu {

class SettingsFile;

inline constexpr std::u16string_view kSectionSet = u"SET";
inline constexpr std::u16string_view kSectionLaunchMenu = u"LUNCHMENU";
inline constexpr std::u16string_view kSectionSchedule = u"SCHEDULE";
inline constexpr std::u16string_view kSectionExtra = u"EXTR_SECTION";

enum class SettingId {
  // SET
  Position,
  PlayHotKey,
  StopHotKey,
  RecHotKey,
  TrayHotKey,
  LunchMenuHotKey,
  StopForm,
  MouseOrg,
  NotClassRec,
  NotMultiplex,
  NotActive,
  LogLines,
  DefaultFont,
  TaskTrayStart,
  SetFile,
  RecLevel,
  Cp2Clipboard,
  NotExtraMovRec,
  ComReExec,
  VoiceMode,
  KbdNumLock,
  ErrorSound,
  Beep,
  LogPath,
  Test,
  NotTaskBar,
  // LUNCHMENU
  LaunchMenuPosition,
  // SCHEDULE
  MaxNumber,
  WakeUp,
  Sound,
  // EXTR_SECTION
  ComReFile,
  ComReSchedule,
};

struct SettingKey {
  SettingId id;
  std::u16string_view section;
  std::u16string_view key;
  std::u16string_view defaultValue;  // empty: none
  // Written with its default at every interactive start when it reads empty.
  bool writtenAtStart;
  // The default is computed from the first monitor (SET/Position).
  bool defaultFromMonitor;
};

std::span<const SettingKey> SettingKeys();
const SettingKey& SettingKeyOf(SettingId id);

// The main window's default place: near the bottom right corner of the first
// monitor, whose right and bottom edges are given.
std::u16string DefaultWindowPosition(int monitorRight, int monitorBottom);

// The default of a key ("" when it has none); SET/Position needs the monitor.
std::u16string SettingDefault(SettingId id, int monitorRight = 0, int monitorBottom = 0);

// The defaults written at an interactive start (start modes 0, 1 and 3 outside
// embedded mode): every key of the table marked writtenAtStart that reads
// empty, and at the first start in Japanese (firstStart: neither settings file
// existed before this start touched them) a launch-menu entry for the sample
// script when it is installed.
void WriteStartDefaults(SettingsFile& settings, std::u16string_view exeDir, int monitorRight, int monitorBottom,
                        Language language, bool firstStart);

// Writes and deletes SET/test: a settings file that cannot be written moves to
// the application-data folder on the way.
void ProbeSettingsWritable(SettingsFile& settings);

// Values: pieces cut at ',' or blanks, empty pieces skipped.
std::vector<std::u16string> SettingPieces(std::u16string_view value);
// A flag is on when its first piece is "1".
bool SettingFlag(std::u16string_view value);

// SCHEDULE/MaxNumber as the scheduler uses it: a number clamped to 40..400.
int ScheduleEntryCount(std::u16string_view value);

// Keys that carry a number: "T3", "S3-C12" and so on.
std::u16string NumberedKey(std::u16string_view prefix, int number);
std::u16string LaunchTitleKey(int entry);              // T<n>
std::u16string LaunchStartKey(int entry);              // S<n>
std::u16string LaunchSeparateKey(int entry);           // P<n>
std::u16string LaunchSubTitleKey(int entry, int sub);  // T<n>-C<c>
std::u16string LaunchSubStartKey(int entry, int sub);  // S<n>-C<c>
std::u16string ScheduleStartKey(int entry);            // S<n>
std::u16string ScheduleTimerKey(int entry);            // M<n>
std::u16string ScheduleSeparateKey(int entry);         // P<n>

}  // namespace kobu
