// The log: PRINT output and error texts, kept in a bounded list that grows
// across runs (it is reloaded from the log file when empty) and is saved to
// the log file at the end of a run and once a minute during one.

#include <ctime>
#include <string>
#include <vector>

#include "engine/exec_internal.h"
#include "engine/name_list.h"
#include "engine/text_file.h"
#include "engine/text_util.h"
#include "platform/files.h"

namespace kobu {

namespace {

constexpr std::size_t kMaxLogLineLength = 64000;

std::u16string CutLogLine(std::u16string_view text) {
  std::u16string line(text.substr(0, kMaxLogLineLength));
  if (text.size() > kMaxLogLineLength) line += u"...";
  return line;
}
constexpr std::int32_t kDefaultLogLines = 200;
constexpr std::int32_t kMaxLogLines = 32000;

std::tm LocalTime(std::time_t now) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

// "yy/mm/dd hh:nn" or "yy/mm/dd hh:nn:ss", then two blanks.
std::u16string TimeStamp(bool withSeconds) {
  const std::tm local = LocalTime(std::time(nullptr));
  char buffer[32];
  if (withSeconds) {
    std::strftime(buffer, sizeof buffer, "%y/%m/%d %H:%M:%S  ", &local);
  } else {
    std::strftime(buffer, sizeof buffer, "%y/%m/%d %H:%M  ", &local);
  }
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string_view DirectoryOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += platform::PathSeparator();
  path += name;
  return path;
}

// The program's file name with the extension ".Log", upper-cased.
std::u16string LogFileName(std::u16string_view programPath) {
  std::u16string_view name = programPath.substr(DirectoryOf(programPath).size());
  while (!name.empty() && (name.front() == u'\\' || name.front() == u'/')) name.remove_prefix(1);
  if (name.empty()) return {};
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  return ToUpperAscii(std::u16string(name) + u".Log");
}

}  // namespace

std::int64_t CurrentMinute() { return static_cast<std::int64_t>(std::time(nullptr)) / 60; }

std::int32_t TUScript::LogLineLimit() const {
  const std::int32_t limit = Options.logLines ? *Options.logLines : LogLinesSetting;
  if (limit < 1) return kDefaultLogLines;
  return limit > kMaxLogLines ? kMaxLogLines : limit;
}

std::u16string TUScript::LogFilePath() {
  if (Options.logPath && !Options.logPath->empty()) return *Options.logPath;
  const std::u16string fileName = LogFileName(ProgramPath);
  std::u16string path(TrimBlanks(LogPathSetting));
  if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') path = path.substr(1, path.size() - 2);
  if (path.find(u"GET_") != std::u16string::npos) {
    if (path.find(u'+') == std::u16string::npos) {
      path = TextConstant(ToUpperAscii(path));
    } else {
      bool failed = false;
      const ScriptValue value = Evaluate(path, GlobalFrame, &failed);
      path = failed ? std::u16string() : ValueToText(value);
    }
  }
  if (!path.empty()) {
    const bool folder = path.back() == u'\\' || path.back() == u'/' || platform::DirectoryExists(path);
    if (!folder) return path;
    return fileName.empty() ? std::u16string() : JoinPath(path, fileName);
  }
  if (fileName.empty()) return {};
  return JoinPath(SettingsInAppData ? platform::AppDataFolder(true) : std::u16string(DirectoryOf(ProgramPath)),
                  fileName);
}

void TUScript::WriteLog(std::u16string_view text) {
  const std::u16string path = LogFilePath();
  if (!logListLoaded_ || path != logListPath_) {
    // A new log file (OPTION LOGPATH): what was collected for the old one is
    // saved there and the list starts from the new file.
    if (logListLoaded_) FlushLog();
    logLines_.clear();
    logListPath_ = path;
    logListLoaded_ = true;
  }
  if (logLines_.empty() && !path.empty() && !LogFileDisabled) {
    std::vector<std::u16string> lines;
    TextEncoding encoding{};
    if (LoadTextFile(path, lines, encoding)) logLines_.assign(lines.begin(), lines.end());
  }
  std::u16string line = CutLogLine(text);
  switch (Options.logFileMode) {
    case 1:
      return;
    case 2:
      break;
    case 3:
      line = TimeStamp(true) + line;
      break;
    default:
      line = TimeStamp(false) + line;
      break;
  }
  const auto limit = static_cast<std::size_t>(LogLineLimit());
  while (logLines_.size() >= limit) logLines_.pop_front();
  logLines_.push_back(std::move(line));
  logDirty_ = true;
}

void TUScript::FlushLog() {
  if (!logDirty_) return;
  logDirty_ = false;
  lastFlushMinute_ = CurrentMinute();
  if (LogFileDisabled) return;
  const std::u16string path = logListLoaded_ ? logListPath_ : LogFilePath();
  if (path.empty()) return;
  const std::vector<std::u16string> lines(logLines_.begin(), logLines_.end());
  // A log that cannot be written must not disturb the run; the next flush tries again.
  if (!SaveTextFile(path, lines, TextEncoding::Utf8, language_)) logDirty_ = true;
}

void TUScript::Print(std::u16string_view text) {
  // The output window and the log are the main thread's: a script thread's
  // lines arrive there in the order of the hand-overs.
  if (!OnMainThread()) {
    RunOnMain([&] { Print(text); });
    return;
  }
  std::u16string logged = ReplaceText(text, u"\r\n", u"<#CR>");
  logged = ReplaceText(logged, u"\t", u"<#TAB>");
  // The host receives what the log receives (kobuc prints exactly that); the
  // log window cuts it further to its display form.
  host_.WriteOutput(CutLogLine(logged));
  WriteLog(logged);
}

}  // namespace kobu
