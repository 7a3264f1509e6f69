// SCKEY: a shortcut key combination sent to a window. A minimised or hidden
// window is brought back off-screen for the keys and put back afterwards, so
// the user sees nothing of it.

#include <exception>
#include <vector>

#include "automation/bring_to_front.h"
#include "automation/input_builtins.h"
#include "automation/input_lock.h"
#include "automation/input_state.h"
#include "automation/keys.h"
#include "automation/send_input.h"
#include "automation/window_waits.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// Far outside every monitor.
constexpr int kOffScreen = 999999;

enum class Hidden { No, Minimized, Invisible };

int KeyCode(const BuiltinArgs& args, int index) {
  const std::int32_t code = Int32Argument(args, index);
  if (code < 0 || code > 0xFFFF) throw BuiltinFailure(MsgId::BuiltinRangeError);
  return code;
}

}  // namespace

void BuiltinShortcutKey(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  std::vector<int> keys;
  for (int i = 1; i < args.ArgCount && !args.Texts[static_cast<std::size_t>(i)].empty(); ++i) {
    keys.push_back(KeyCode(args, i));
  }
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  const WindowHandle window = windows.IdToHandle(args.Integers[0]);
  if (keys.empty() || window == kNoWindow) return;
  InputState& state = InputStateOf(engine);
  InputBusyGuard busy(engine);
  WaitWindowIdle(engine, window, 1600);
  const Hidden hidden = system.IsMinimized(window) ? Hidden::Minimized
                                                   : (system.HasVisibleStyle(window) ? Hidden::No : Hidden::Invisible);
  const bool alt = std::any_of(keys.begin(), keys.end(), IsAltKey);
  bool temporaryLock = false;
  if (alt) {
    // The user must be able to release ALT if the combination opens a menu.
    SuspendInputLock(engine, state, kNoWindow);
  } else if (hidden != Hidden::No && !state.InputLocked) {
    temporaryLock = true;
    state.InputLocked = true;
    ResumeInputLock(engine, state, kNoWindow);
    engine.Sleep(180);
    engine.PumpMessages(20);
  }
  WindowHandle previousForeground = kNoWindow;
  platform::WindowRect placement;
  if (hidden != Hidden::No) {
    previousForeground = system.Foreground();
    system.Show(window, hidden == Hidden::Minimized ? platform::ShowCommand::Restore : platform::ShowCommand::Show);
    placement = system.Rect(window);
    system.Place(window, {kOffScreen, kOffScreen, kOffScreen + placement.Width(), kOffScreen + placement.Height()},
                 true, false);
  }
  BringToFront(engine, window);
  // Whatever happens to the keys, the kept keys come up, the window goes
  // back and the lock is restored before the failure is reported.
  std::exception_ptr failure;
  std::vector<int> kept;
  try {
    for (const int code : keys) {
      WaitWindowIdle(engine, window, 1000);
      engine.Sleep(4);
      engine.PumpMessages(20);
      PressKey(engine, state, code, kNoWindow);
      if (IsKeptDownInShortcut(code)) {
        kept.push_back(code);
      } else {
        ReleaseKey(engine, state, code, kNoWindow);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    try {
      ReleaseKey(engine, state, *it, kNoWindow);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  engine.Sleep(4);
  engine.PumpMessages(20);
  if (hidden != Hidden::No) {
    system.Place(window, placement, true, false);
    system.Show(window, hidden == Hidden::Minimized ? platform::ShowCommand::Minimize : platform::ShowCommand::Hide);
    BringToFront(engine, previousForeground);
  }
  if (alt) {
    ResumeInputLock(engine, state, kNoWindow);
  } else if (temporaryLock) {
    SuspendInputLock(engine, state, kNoWindow);
    state.InputLocked = false;
  }
  engine.ActionSinceSearch = true;
  engine.Sleep(4);
  engine.PumpMessages(20);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kobu
