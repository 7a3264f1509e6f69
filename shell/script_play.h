#pragma once
// One run of a selected script as the shell does it around the engine: build
// the program text, load it, check it when a file changed, run the main body
// RepeatCount times from the script's folder, and end the run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/program_text.h"

namespace kobu {

class TUScript;

struct ScriptPlay {
  std::u16string ScriptPath;  // full path of the script
  std::vector<std::u16string> ScriptParams;
  std::int32_t RepeatCount = 1;  // 0 and below count as 1
  // Shows an assembly message (ShellError in the GUI).
  std::function<void(std::u16string_view)> showMessage;
  // Runs between the repetitions' end and EndRun (the GUI stops sounds here).
  std::function<void()> afterRepetitions;
};

struct ScriptPlayResult {
  bool assembled = false;  // false: the program text could not be built; nothing ran
  int repetitions = 0;     // main bodies started
  bool failed = false;     // the run ended with an error (RunFailed)
  int exitCode = 0;        // EXITEXIT n
};

// times remembers the files of the last program across runs, so that an
// unchanged program skips the syntax check.
ScriptPlayResult PlayScript(TUScript& engine, const ScriptPlay& play, ProgramFileTimes& times);

}  // namespace kobu
