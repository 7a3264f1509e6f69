#pragma once
// Building the program text that the engine loads: the main script wrapped as
// the procedure __MAIN__, every line brought into canonical form, and every
// script file pulled in with CALL appended once, wrapped as a procedure named
// after its path.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/messages.h"

namespace kobu {

// Last-write times of the files of the program last built. The shell keeps
// one for as long as it runs, so that an unchanged program skips the syntax
// check; Forget makes the next build ask for one.
class ProgramFileTimes {
 public:
  void Forget() { files_.clear(); }
  // Answers whether any file is newer than remembered or was not remembered,
  // and remembers the given list in its place.
  bool Update(std::vector<std::pair<std::u16string, std::int64_t>> files);

 private:
  std::vector<std::pair<std::u16string, std::int64_t>> files_;
};

struct ProgramBuildOptions {
  Language language = Language::English;
  // Evaluates a CALL target written as a string expression.
  std::function<std::u16string(std::u16string_view)> evaluateAtLoad;
  // Whether that evaluation failed.
  std::function<bool()> runFailed;
  // The protected-format decoder; plain scripts pass unchanged. Optional.
  std::function<std::vector<std::u16string>(std::vector<std::u16string>)> decodeProtected;
  // The shell's message display.
  std::function<void(std::u16string_view)> showMessage;
  // Runs while a file that another program holds is retried. Optional.
  std::function<void()> pump;
  // Where relative CALL targets of the main script resolve; empty means the
  // current directory.
  std::u16string baseDirectory;
};

struct ProgramBuildResult {
  bool ok = false;
  bool checkNeeded = false;  // a file of the program is new or has changed
  std::vector<std::u16string> lines;
};

// Reads a script file (any encoding) and passes it through the protected-format
// decoder. False when it cannot be read.
[[nodiscard]] bool ReadScriptFile(std::u16string_view path, std::vector<std::u16string>& lines,
                                  const ProgramBuildOptions& options);

// mainPath names the file mainLines came from; empty (or a file that does not
// exist) for text that has no file, which always asks for a check.
ProgramBuildResult BuildProgramText(std::u16string_view mainPath, std::vector<std::u16string> mainLines,
                                    ProgramFileTimes& times, const ProgramBuildOptions& options);

// Resolves a CALL path: a bare name and ".\" lead into the base folder, each
// "..\" to its parent; any other path is taken as written.
std::u16string ResolveCallTarget(std::u16string_view path, std::u16string_view base);
// Where the argument list of a CALL target begins: at the first '(' or ','
// outside quotes after the file name, which ends at the last '\' or '/'
// outside quotes and parentheses; the target's size when it has none.
std::size_t CallArgumentsStart(std::u16string_view target);

// ---- the pieces, exposed for tests

// State carried from line to line while a file is canonicalised.
struct LinePreprocessState {
  bool inTextBlock = false;
  std::u16string pendingContinuation;
};

// Order numbers of MODULE and CLASS names, by first appearance.
class ModuleNumbers {
 public:
  int Number(std::u16string_view name);

 private:
  std::vector<std::u16string> names_;
};

// Brings one physical line into canonical form. A line inside a TEXTBLOCK comes
// back exactly as read (textBlockBody set); a line that continues on the next
// one comes back empty. modules is given during the main pass only.
std::u16string PreprocessLine(std::u16string_view line, LinePreprocessState& state, ModuleNumbers* modules,
                              bool& textBlockBody);

// Wraps a file's body as PROCEDURE name() ... FEND, ending the procedure before
// the first definition. False (after showing the message) when FEND comes
// before any definition.
[[nodiscard]] bool WrapFileBody(std::vector<std::u16string>& lines, std::u16string_view name,
                                const ProgramBuildOptions& options);

}  // namespace kobu
