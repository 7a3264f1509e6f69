// EXEC: starts a program and answers the ID of its window, or waits for it
// to end and answers its exit code.

#include <optional>

#include "automation/window_builtins.h"
#include "automation/window_list.h"
#include "automation/window_search.h"
#include "engine/engine.h"
#include "platform/files.h"

namespace kobu {

namespace {

// Slices of the waits on the started program: a stop is heard within one.
constexpr unsigned kIdleSliceMilliseconds = 100;

std::u16string WithoutQuotes(std::u16string_view text) {
  std::u16string result(text);
  std::erase(result, u'"');
  return result;
}

std::size_t NameStart(std::u16string_view path) {
  const std::size_t delimiter = path.find_last_of(u"\\:");
  return delimiter == std::u16string_view::npos ? 0 : delimiter + 1;
}

// The program's folder, when the command names one that exists: a program
// finds its files beside it.
std::u16string WorkingFolder(std::u16string_view command) {
  const std::u16string_view beforeDot = command.substr(0, command.find(u'.'));
  const std::size_t nameStart = NameStart(beforeDot);
  if (nameStart == 0) return {};
  std::u16string folder = WithoutQuotes(beforeDot.substr(0, nameStart - 1));
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
  return platform::DirectoryExists(folder) ? folder : std::u16string();
}

// EXPLORER for "explorer.exe /e,C:\": the file name without extension, cut
// before its first space.
std::u16string ProgramWord(std::u16string_view command) {
  const std::u16string plain = UpperCased(WithoutQuotes(command));
  std::u16string name = plain.substr(NameStart(plain));
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name.substr(0, name.find(u' '));
}

// ".CPL" for "control.exe desk.cpl": the first four characters of the extension.
std::u16string ExtensionWord(std::u16string_view command) {
  const std::u16string upper = UpperCased(command);
  const std::size_t dot = upper.rfind(u'.');
  if (dot == std::u16string::npos || dot < NameStart(upper)) return {};
  return upper.substr(dot, 4);
}

int OptionalArgument(const BuiltinArgs& args, int index) {
  return args.ArgCount > index ? Int32Argument(args, index) : -1;
}

// Waits for the program to become idle for input, up to `milliseconds`
// (forever when negative), ending early when it ends or the run stops.
void WaitUntilIdle(TUScript& engine, platform::StartedProgram& program, std::int64_t milliseconds) {
  for (std::int64_t waited = 0; milliseconds < 0 || waited < milliseconds; waited += kIdleSliceMilliseconds) {
    if (engine.StopLevel > 0 || engine.RunFailed) return;
    platform::IdleWait outcome;
    {
      TUScript::Unlocked unlocked(engine);
      outcome = program.WaitForInputIdle(kIdleSliceMilliseconds);
    }
    if (outcome != platform::IdleWait::TimedOut || program.ExitCode()) return;
    engine.PumpMessages(1);
  }
}

// The exit code, or -1 when the run stopped first.
std::int64_t WaitForExit(TUScript& engine, platform::StartedProgram& program) {
  WaitUntilIdle(engine, program, -1);
  for (;;) {
    if (const std::optional<std::uint32_t> code = program.ExitCode()) return static_cast<std::int32_t>(*code);
    if (engine.StopLevel > 0 || engine.RunFailed) return -1;
    engine.Sleep(10);
    engine.PumpMessages(10);
  }
}

WindowHandle WindowOfProgram(TUScript& engine, platform::StartedProgram& program) {
  WindowIdTable& windows = WindowsOf(engine);
  WindowHandle found = kNoWindow;
  for (int attempt = 0; attempt < 51 && engine.StopLevel <= 0; ++attempt) {
    found = FindTopWindow(windows, u"", u"", program.ProcessId());
    if (found != kNoWindow && windows.System().IsVisible(found)) break;
    engine.Sleep(20);
    engine.PumpMessages(10);
  }
  return found;
}

// Explorer windows and control panel or help applets belong to another
// process than the one started: the foreground window of the right class is
// taken.
WindowHandle ForegroundWindowOfShell(TUScript& engine, std::u16string_view program, std::u16string_view extension) {
  platform::WindowSystem& system = WindowsOf(engine).System();
  for (int attempt = 0; attempt < 11 && engine.StopLevel <= 0; ++attempt) {
    engine.PumpSlow(5);
    const WindowHandle foreground = system.Foreground();
    const std::u16string className = UpperCased(system.ClassName(foreground));
    const bool taken = (program == u"EXPLORER" &&
                        (className == u"EXPLOREWCLASS" || className == u"CABINETWCLASS" || className == u"IEFRAME")) ||
                       (extension == u".CPL" && (className == u"RUNDLL" || className == u"#32770")) ||
                       (extension == u".HLP" && className == u"MS_WINDOC");
    if (taken) return foreground;
  }
  return kNoWindow;
}

std::int64_t Execute(TUScript& engine, const BuiltinArgs& args) {
  const std::u16string& command = args.Texts[0];
  const bool waitForExit = args.Numbers[1] != 0;
  const int x = OptionalArgument(args, 2);
  const int y = OptionalArgument(args, 3);
  const int width = OptionalArgument(args, 4);
  const int height = OptionalArgument(args, 5);
  platform::ProgramStart start;
  start.commandLine = command;
  start.workingDirectory = WorkingFolder(command);
  if (x >= 0 && y >= 0) start.position = platform::ScreenPosition{x, y};
  if (width > 0 && height > 0) start.size = platform::ScreenPosition{width, height};
  WindowIdTable& windows = WindowsOf(engine);
  auto started = windows.System().StartProgram(start);
  if (!started) return -1;
  platform::StartedProgram& program = *started.value();
  if (waitForExit) return WaitForExit(engine, program);

  const std::u16string programWord = ProgramWord(command);
  const std::u16string extension = ExtensionWord(command);
  const bool applet = extension == u".CPL" || extension == u".HLP";
  WaitUntilIdle(engine, program, applet ? 500 : 20000);
  WindowHandle window = kNoWindow;
  if (programWord == u"EXPLORER" || applet) {
    window = ForegroundWindowOfShell(engine, programWord, extension);
    if (extension == u".CPL") {
      engine.Sleep(20);
      engine.PumpMessages(20);
    }
  } else {
    window = WindowOfProgram(engine, program);
  }
  const bool move = x >= 0 && y >= 0;
  const bool size = width > 0 && height > 0;
  if (window != kNoWindow && (move || size)) {
    windows.System().Place(window, {x, y, x + width, y + height}, move, size);
  }
  return windows.HandleToId(window);
}

}  // namespace

void BuiltinExec(BuiltinCall& call) {
  TUScript& engine = call.engine;
  if (call.args.Texts[0].empty()) {
    call.result = ScriptValue::Number(-1);
    return;
  }
  const std::int64_t result = Execute(engine, call.args);
  engine.ActionSinceSearch = true;
  engine.PumpSlow(4);
  call.result = ScriptValue::Number(static_cast<double>(result));
}

}  // namespace kobu
