#pragma once
// The GUI program's command line: which start mode it asks for and the script
// text (a file name and its arguments) it names, and the command line of a
// relaunch after re-execution.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

// StartMode values.
inline constexpr int kStartInteractive = 0;  // no arguments
inline constexpr int kStartHandOver = 1;     // /k: hand the script to the running instance
inline constexpr int kStartRunOnce = 2;      // a script: run it once, then close
inline constexpr int kStartLoadOnly = 3;     // /l: like /k, but only load it there
inline constexpr int kStartRecord = 5;       // /rec: record at once
inline constexpr int kStartProtect = 9;      // /a: convert a script to the protected format
inline constexpr int kStartExeBuild = 99;    // /_exe_bild: service run for the executable builder

// Marks the relaunch by re-execution: it and everything after it are ignored.
inline constexpr std::u16string_view kRelaunchMarker = u"KOBU_REBOOT_$2";

struct CommandLine {
  int StartMode = kStartInteractive;
  // File name and arguments, separated by CR.
  std::u16string ScriptArgText;
  // Target file (/a) or output folder (/_exe_bild).
  std::u16string SecondArg;
  // /kumikomi: the main window skips its creation work.
  bool SkipCreation = false;
  // The switch as given when it names something this build cannot do yet.
  std::optional<std::u16string> UnavailableSwitch;
};

// Reads the arguments after the program name (split by the Windows rules).
CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments);

// Splits a command line by the Windows rules (blanks separate, double quotes
// group and are removed, backslashes before a quote escape it). The program
// name is the first element.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The command line of the new process after re-execution: the executable in
// double quotes, and in start mode 2 the relaunch marker after a blank.
std::u16string RelaunchCommandLine(std::u16string_view executablePath, int startMode);

}  // namespace kobu
