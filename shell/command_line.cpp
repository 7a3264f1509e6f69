/*
 * Reads the GUI program's arguments into a CommandLine: an optional first switch picks the start
 * mode, and later arguments are gathered as script text up to the relaunch marker.
 * SplitCommandLine produces those arguments from a raw command line. RelaunchCommandLine builds a
 * line that, once split and parsed again, stops at that marker.
 */
#include "shell/command_line.h"

#include <array>

namespace kobu {

namespace {

struct Switch {
  std::u16string_view text;  // compared case-sensitively
  int startMode;
  bool available;  // false: the program that serves it is not part of this build yet
};

// Lower and upper case are listed separately because matching is exact; "/Rec" matches nothing and
// is taken as the script name.
constexpr std::array<Switch, 7> kSwitches{{
    {u"/k", kStartHandOver, true},
    {u"/K", kStartHandOver, true},
    {u"/l", kStartLoadOnly, true},
    {u"/L", kStartLoadOnly, true},
    {u"/rec", kStartRecord, false},
    {u"/a", kStartProtect, false},
    {u"/A", kStartProtect, false},
}};

// Both are checked before the table and always recorded as UnavailableSwitch.
constexpr std::u16string_view kExeBuildSwitch = u"/_exe_bild";
constexpr std::u16string_view kSkipCreationSwitch = u"/kumikomi";

void AddArgument(CommandLine& line, const std::u16string& argument) {
  if (line.ScriptArgText.empty()) {
    line.ScriptArgText = argument;
  } else if (line.StartMode == kStartProtect || line.StartMode == kStartExeBuild) {
    line.SecondArg = argument;
  } else {
    line.ScriptArgText += u'\r';
    line.ScriptArgText += argument;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments) {
  CommandLine line;
  // No arguments keeps the interactive mode.
  if (arguments.empty()) return line;
  line.StartMode = kStartRunOnce;
  std::size_t next = 0;
  const std::u16string& first = arguments.front();
  if (first == kSkipCreationSwitch) {
    line.SkipCreation = true;
    line.UnavailableSwitch = first;
    next = 1;
  } else if (first == kExeBuildSwitch) {
    line.StartMode = kStartExeBuild;
    line.UnavailableSwitch = first;
    next = 1;
  } else {
    // If nothing matches, next stays 0 and the first argument is the script name in run-once mode.
    for (const Switch& entry : kSwitches) {
      if (first != entry.text) continue;
      line.StartMode = entry.startMode;
      if (!entry.available) line.UnavailableSwitch = first;
      next = 1;
      break;
    }
  }
  for (std::size_t i = next; i < arguments.size(); ++i) {
    if (arguments[i] == kRelaunchMarker) break;
    AddArgument(line, arguments[i]);
  }
  return line;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view text) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  // Only space and tab separate arguments.
  const auto blank = [&](std::size_t at) { return text[at] == u' ' || text[at] == u'\t'; };
  // The program name: quotes group, no escapes.
  if (i < text.size()) {
    std::u16string name;
    // Not the script text scanner: the command line follows the system's
    // rule, where backslashes escape quotes and "" inside quotes is a quote.
    bool quoted = false;
    for (; i < text.size() && (quoted || !blank(i)); ++i) {
      if (text[i] == u'"') {
        quoted = !quoted;
      } else {
        name += text[i];
      }
    }
    arguments.push_back(std::move(name));
  }
  while (true) {
    while (i < text.size() && blank(i)) ++i;
    if (i >= text.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !blank(i))) {
      if (text[i] == u'\\') {
        std::size_t slashes = 0;
        // Example: three backslashes before a quote give one backslash and a literal quote; two
        // give one backslash and leave the quote to toggle grouping. Backslashes not followed by a
        // quote, as in C:\dir\, are kept unchanged.
        while (i < text.size() && text[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < text.size() && text[i] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(slashes, u'\\');
        }
        continue;
      }
      if (text[i] == u'"') {
        // "" inside quotes is a literal quote.
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
          argument += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += text[i++];
    }
    // A lone pair of quotes yields an empty argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string RelaunchCommandLine(std::u16string_view executablePath, int startMode) {
  std::u16string line = u"\"";
  line += executablePath;
  line += u'"';
  // Example: path C:\k\kobu.exe in mode 2 gives "C:\k\kobu.exe" followed by a blank and the
  // marker. Parsing that gives run-once mode with empty script text, because the marker is not a
  // switch and ends the loop at once. No arguments are carried over in any mode.
  if (startMode == kStartRunOnce) {
    line += u' ';
    line += kRelaunchMarker;
  }
  return line;
}

}  // namespace kobu
