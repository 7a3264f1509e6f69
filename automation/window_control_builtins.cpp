// CTRLWIN, ACW and MUSCUR: what a script does to a window as a whole.

#include <array>
#include <limits>

#include "automation/bring_to_front.h"
#include "automation/get_id.h"
#include "automation/window_builtins.h"
#include "automation/window_waits.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uint32_t kSysCommandMessage = 0x0112;  // WM_SYSCOMMAND
constexpr std::uintptr_t kSysCommandClose = 61536;    // SC_CLOSE
constexpr std::uint32_t kQuitMessage = 0x0012;        // WM_QUIT

// A message number or parameter: anything that fits in 32 bits, signed or not.
std::uint32_t MessageWord(const BuiltinArgs& args, int index) {
  // Integers holds the argument as 64 bits, so the check admits -2147483648 through 4294967295.
  // For example, -1 passes and becomes 0xFFFFFFFF, while 4294967296 throws a range error.
  const std::int64_t value = args.Integers[static_cast<std::size_t>(index)];
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max()) {
    throw BuiltinFailure(MsgId::BuiltinRangeError);
  }
  return static_cast<std::uint32_t>(value);
}

// Pumps messages and waits up to 2000 ms for the window to go idle, then picks one of three ways
// to close it. The form path needs both conditions: the window is the registered form and a form
// closer is set. Without a closer, the form also gets a posted message.
void CloseWindow(TUScript& engine, WindowHandle window, bool endMessageLoop) {
  WindowIdTable& windows = WindowsOf(engine);
  engine.PumpMessages(20);
  WaitWindowIdle(engine, window, 2000);
  if (window == windows.GetOwnWindow(OwnWindow::Form) && windows.CloseForm()) {
    // The script's own HTML form is closed by its layer, without a message.
  } else if (endMessageLoop) {
    // The quit message ends the target's message loop instead of asking the window to close; this
    // is table entry 3.
    windows.System().Post(window, kQuitMessage, 0, 0);
  } else {
    windows.System().Post(window, kSysCommandMessage, kSysCommandClose, 0);
  }
  // Every path, including the form closer, ends with one slow pump and sets the engine's
  // ActionSinceSearch flag.
  engine.PumpSlow(1);
  engine.ActionSinceSearch = true;
}

using WindowCommand = void (*)(TUScript& engine, WindowHandle window);

// Index = CTRLWIN command - 1 (ACTIVATE ... NOTOPMOST).
const std::array<WindowCommand, 10> kCommands = {
    [](TUScript& e, WindowHandle w) { BringToFront(e, w); },
    [](TUScript& e, WindowHandle w) { CloseWindow(e, w, false); },
    [](TUScript& e, WindowHandle w) { CloseWindow(e, w, true); },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().Show(w, platform::ShowCommand::Hide); },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().Show(w, platform::ShowCommand::Show); },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().Show(w, platform::ShowCommand::Minimize); },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().Show(w, platform::ShowCommand::Maximize); },
    [](TUScript& e, WindowHandle w) {
      // Command 8 makes two show calls in this order: Show, then Restore.
      WindowsOf(e).System().Show(w, platform::ShowCommand::Show);
      WindowsOf(e).System().Show(w, platform::ShowCommand::Restore);
    },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().SetTopmost(w, true); },
    [](TUScript& e, WindowHandle w) { WindowsOf(e).System().SetTopmost(w, false); },
};

// An argument counts as omitted when fewer than index + 1 arguments were passed or its text is
// empty, so ACW(id, , 100) omits x.
bool Omitted(const BuiltinArgs& args, int index) {
  return args.ArgCount <= index || args.Texts[static_cast<std::size_t>(index)].empty();
}

}  // namespace

// Commands 1 to 10 run kCommands[command - 1]. Any other number, zero and negatives included, is
// posted as a raw message with arguments 2 and 3 as its parameters: command 16 posts message 16.
void BuiltinControlWindow(BuiltinCall& call) {
  TUScript& engine = call.engine;
  WindowIdTable& windows = WindowsOf(engine);
  const std::int64_t command = call.args.Integers[1];
  const bool isCommand = command >= 1 && command <= static_cast<std::int64_t>(kCommands.size());
  // A bad message is reported before anything happens to the window.
  std::uint32_t message = 0, wparam = 0, lparam = 0;
  if (!isCommand) {
    message = MessageWord(call.args, 1);
    wparam = MessageWord(call.args, 2);
    lparam = MessageWord(call.args, 3);
  }
  // An ID that names no window ends the call silently, but only after any message arguments have
  // passed their range checks.
  const WindowHandle window = windows.IdToHandle(call.args.Integers[0]);
  if (window == kNoWindow) return;
  // The target gets up to 1000 ms to go idle, then a slow pump and a message pump, before the
  // action runs.
  WaitWindowIdle(engine, window, 1000);
  engine.PumpSlow(1);
  engine.PumpMessages(20);
  if (isCommand) {
    kCommands[static_cast<std::size_t>(command - 1)](engine, window);
  } else {
    // lparam is read as signed 32 bits before it is widened, so an argument of -1 arrives as -1
    // rather than 4294967295.
    windows.System().Post(window, message, wparam, static_cast<std::intptr_t>(static_cast<std::int32_t>(lparam)));
  }
  engine.PumpMessages(20);
}

// Arguments: 0 is the window ID, 1 and 2 the position, 3 and 4 the size, 5 the wait. The wait runs
// before the ID is checked, so a negative ID still waits before it returns.
void BuiltinActivateWindow(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  const int x = Int32Argument(args, 1);
  const int y = Int32Argument(args, 2);
  const int width = Int32Argument(args, 3);
  const int height = Int32Argument(args, 4);
  // FIXME: x and y become the last mouse origin once the input layer keeps it.
  CompensatedWait(engine, args.Integers[5]);
  std::int64_t id = args.Integers[0];
  if (id < 0) return;
  // ID 0 would name the foreground window. When a GETID title is remembered, that search runs
  // again instead, and ACW(0) follows the window GETID last looked for.
  if (id == 0 && !engine.LastGetIdTitle.empty()) {
    GetIdRequest again;
    again.title = engine.LastGetIdTitle;
    id = GetWindowId(engine, again);
  }
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  const WindowHandle window = windows.IdToHandle(id);
  if (window == kNoWindow) return;
  const platform::WindowRect rect = system.Rect(window);
  // The position is kept when either coordinate is omitted or both already match. The size is kept
  // when it matches exactly or both width and height are 0 or less.
  const bool noMove = Omitted(args, 1) || Omitted(args, 2) || (rect.left == x && rect.top == y);
  const bool noSize = (rect.Width() == width && rect.Height() == height) || (width <= 0 && height <= 0);
  // A window that needs neither a move nor a resize is only brought to the front, never restored.
  if (!(noMove && noSize)) system.Show(window, platform::ShowCommand::Restore);
  BringToFront(engine, window);
  // A size of 0 or less in one direction keeps that direction as it is
  // rather than collapsing the window.
  const int newWidth = width > 0 ? width : rect.Width();
  const int newHeight = height > 0 ? height : rect.Height();
  // Example: width 0 and height 300 on a 640×480 window. noSize is false, so the rectangle is {x,
  // y, x + 640, y + 300}, and only the height changes.
  system.Place(window, {x, y, x + newWidth, y + newHeight}, !noMove, !noSize);
  const std::u16string className = system.ClassName(window);
  // Up to 41 slow pumps. The loop stops early once the window is visible or the engine's StopLevel
  // is above 0.
  if (className == u"RUNDLL" || className == u"#32770") {
    // Dialogs and control panel applets show themselves a little later.
    for (int round = 0; round < 41 && !system.IsVisible(window) && engine.StopLevel <= 0; ++round) engine.PumpSlow(1);
  }
}

// Compares the current cursor with the system cursor list and returns its 1-based index, so a
// match at index 2 gives 3. An unlisted cursor gives its handle value negated. A zero handle never
// matches.
void BuiltinMouseCursor(BuiltinCall& call) {
  platform::WindowSystem& system = WindowsOf(call.engine).System();
  const std::array<std::uintptr_t, platform::kSystemCursorCount> cursors = system.SystemCursors();
  const std::uintptr_t current = system.CurrentCursor();
  for (std::size_t i = 0; i < cursors.size(); ++i) {
    if (cursors[i] == current && current != 0) {
      call.result = ScriptValue::Number(static_cast<double>(i + 1));
      return;
    }
  }
  call.result = ScriptValue::Number(-static_cast<double>(current));
}

}  // namespace kobu
