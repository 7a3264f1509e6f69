#pragma once
// The console runner behind kobuc: the command line, a Host that writes PRINT
// output and messages to standard streams, and one play of a script (build the
// program text, load, check, run __MAIN__ once with the parameters, end).

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/messages.h"
#include "platform/host.h"

namespace kobu {

class TUScript;

struct ConsoleOptions {
  bool checkOnly = false;            // --check: load and check, do not run
  std::optional<Language> language;  // --lang=en|ja; else the system's default
  bool noDialogs = false;            // --no-dialogs: script dialogs are not shown
  bool showVersion = false;          // --version
  std::u16string script;
  std::vector<std::u16string> parameters;  // PARAM_STR of the main body
};

// Reads the arguments that follow the program name. Options come before the
// script; everything after it is a parameter. False with a message in error
// when the command line is not usable.
[[nodiscard]] bool ParseConsoleArguments(const std::vector<std::u16string>& arguments, ConsoleOptions& options,
                                         std::u16string& error);

std::u16string_view ConsoleUsage();

// PRINT output goes to `out` as UTF-8 lines; every message the engine or the
// shell would show in a box goes to `err`, its line breaks as newlines.
class ConsoleHost : public platform::Host {
 public:
  ConsoleHost(std::FILE* out, std::FILE* err);

  void ProcessMessages() override;
  void WriteOutput(std::u16string_view text) override;
  void ShowMessage(std::u16string_view text, std::u16string_view caption) override;

  // Writes a message that comes from the runner itself (build failures, usage).
  void WriteError(std::u16string_view text);

  // The engine whose errors count: a message shown while its run has failed
  // is an error; one shown while it goes on is a warning.
  void Watch(const TUScript* engine) { engine_ = engine; }
  bool ErrorShown() const { return errorShown_; }
  void NoteError() { errorShown_ = true; }

 private:
  void WriteLine(std::FILE* stream, std::u16string_view text);

  std::FILE* out_;
  std::FILE* err_;
  const TUScript* engine_ = nullptr;
  bool errorShown_ = false;
};

// One play of options.script; answers the exit status: 0 after a normal end,
// the EXITEXIT code, 1 after an error.
int RunConsoleScript(const ConsoleOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kobu
