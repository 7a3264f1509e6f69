#include "shell/console_runner.h"

#include <string>

#include "engine/engine.h"
#include "engine/program_text.h"
#include "engine/syntax_check.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "platform/stack_thread.h"
#include "shell/engine_setup.h"

namespace kobu {

namespace {

constexpr std::u16string_view kUsage =
    u"usage: kobuc [--check] [--lang=en|ja] [--no-dialogs] SCRIPT [PARAM...]\n"
    u"       kobuc --version";

bool IsAbsolutePath(std::u16string_view path) {
  if (path.empty()) return false;
  if (path[0] == u'/' || path[0] == u'\\') return true;
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

std::u16string AbsolutePath(std::u16string_view path) {
  if (IsAbsolutePath(path)) return std::u16string(path);
  std::u16string absolute = platform::CurrentDirectory();
  absolute += platform::PathSeparator();
  absolute += path;
  return absolute;
}

std::u16string FolderOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
}

// One play as the shell does it, on the thread that calls it.
int Play(const ConsoleOptions& options, ConsoleHost& host, Language language, std::size_t stackBudget) {
  TUScript engine(host, language);
  host.Watch(&engine);
  EngineSetup setup;
  setup.noDialogs = options.noDialogs;
  EquipEngine(engine, setup);
  if (stackBudget > 0) engine.StackBudget = stackBudget;

  const std::u16string script = AbsolutePath(options.script);
  const std::u16string folder = FolderOf(script);
  // Relative paths of the script (CALL targets, files it opens) start from its folder.
  if (!folder.empty()) platform::ChangeCurrentDirectory(folder);

  ProgramBuildOptions build;
  build.language = language;
  build.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  build.runFailed = [&engine] { return engine.RunFailed.load(); };
  build.showMessage = [&host](std::u16string_view text) {
    host.NoteError();
    host.WriteError(text);
  };
  build.baseDirectory = folder;

  std::vector<std::u16string> lines;
  if (!platform::FileExists(script) || !ReadScriptFile(script, lines, build)) {
    build.showMessage(std::u16string(Message(MsgId::FileNotFound, language)) + script);
    return 1;
  }
  ProgramFileTimes times;
  ProgramBuildResult program = BuildProgramText(script, std::move(lines), times, build);
  if (!program.ok) {
    // A failed evaluation of a CALL target has been shown by the engine already.
    return 1;
  }

  engine.Load(program.lines);
  // --check asks for the check whatever the file times say.
  CheckAfterLoad(engine, program.checkNeeded, times, options.checkOnly);
  if (!options.checkOnly && !engine.RunFailed) engine.Run(u"__MAIN__", options.parameters);
  // Script threads may still report (or end the run) while EndRun waits for them.
  engine.EndRun();
  const bool failed = host.ErrorShown() || engine.RunFailed;
  const int exitCode = engine.ExitCode;
  host.Watch(nullptr);
  return failed ? 1 : exitCode;
}

}  // namespace

bool ParseConsoleArguments(const std::vector<std::u16string>& arguments, ConsoleOptions& options,
                           std::u16string& error) {
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (argument.size() < 2 || argument.substr(0, 2) != u"--") break;
    if (argument == u"--check") {
      options.checkOnly = true;
    } else if (argument == u"--no-dialogs") {
      options.noDialogs = true;
    } else if (argument == u"--version") {
      options.showVersion = true;
    } else if (argument == u"--lang=en") {
      options.language = Language::English;
    } else if (argument == u"--lang=ja") {
      options.language = Language::Japanese;
    } else {
      error = u"kobuc: unknown option " + argument + u"\n" + std::u16string(kUsage);
      return false;
    }
  }
  if (options.showVersion) return true;
  if (i == arguments.size()) {
    error = std::u16string(kUsage);
    return false;
  }
  options.script = arguments[i];
  options.parameters.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
  return true;
}

std::u16string_view ConsoleUsage() { return kUsage; }

ConsoleHost::ConsoleHost(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

// Dialogs and COM objects of the script live on the thread that runs it.
void ConsoleHost::ProcessMessages() { platform::ProcessThreadMessages(); }

void ConsoleHost::WriteOutput(std::u16string_view text) { WriteLine(out_, text); }

void ConsoleHost::ShowMessage(std::u16string_view text, std::u16string_view caption) {
  if (engine_ && engine_->RunFailed) errorShown_ = true;
  WriteError(text);
}

void ConsoleHost::WriteError(std::u16string_view text) {
  // The message box breaks lines at CR (message, CR, location); a console wants LF.
  std::u16string lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != u'\r') continue;
    if (i + 1 < lines.size() && lines[i + 1] == u'\n') {
      lines.erase(i, 1);
    } else {
      lines[i] = u'\n';
    }
  }
  WriteLine(err_, lines);
}

void ConsoleHost::WriteLine(std::FILE* stream, std::u16string_view text) {
  std::string bytes = platform::WideToUtf8(text);
  bytes += '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  // Standard output and standard error may be one terminal: keep their order.
  std::fflush(stream);
}

int RunConsoleScript(const ConsoleOptions& options, std::FILE* out, std::FILE* err) {
  const Language language = options.language.value_or(DefaultLanguage());
  ConsoleHost host(out, err);
  int status = 1;
  // Leave room below the budget for what runs after the last check: the error
  // report and its output.
  constexpr std::size_t kBudget = platform::kScriptStackBytes - platform::kScriptStackBytes / 16;
  const bool ran =
      platform::RunWithStack(platform::kScriptStackBytes, [&] { status = Play(options, host, language, kBudget); });
  if (!ran) status = Play(options, host, language, 0);
  return status;
}

}  // namespace kobu
