// MOUSEORG, MMV and BTN: the cursor and the mouse buttons, in screen
// coordinates, relative to a window, or posted straight to a window (direct
// mode) without touching the real cursor.

#include "automation/input_builtins.h"
#include "automation/input_state.h"
#include "automation/mouse_origin.h"
#include "automation/pointer.h"
#include "automation/send_input.h"
#include "automation/window_id_table.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uint32_t kMouseMoveMessage = 0x0200;  // WM_MOUSEMOVE
constexpr int kWheelButton = 9;

// A point given relative to MOUSEORG's window, in screen coordinates. A window
// that is gone or minimised leaves the last origin in force.
Point64 PointOnScreen(TUScript& engine, InputState& state, std::int64_t x, std::int64_t y) {
  if (state.MouseOrgTarget == 0) return {x, y};
  if (const auto area = MouseOriginArea(engine, state)) state.MouseOrigin = {area->left, area->top};
  return {x + state.MouseOrigin.x, y + state.MouseOrigin.y};
}

MouseButton ButtonOf(std::int64_t button) {
  return button == 1 ? MouseButton::Right : (button == 2 ? MouseButton::Middle : MouseButton::Left);
}

int ButtonKey(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return 1;
    case MouseButton::Right:
      return 2;
    case MouseButton::Middle:
      return 4;
  }
  return 1;
}

}  // namespace

void BuiltinMouseOrigin(BuiltinCall& call) {
  InputState& state = InputStateOf(call.engine);
  const std::int64_t target = call.args.Integers[0];
  if (target == -1) return;
  state.MouseOrgTarget = target;
  state.MouseOrgMode = call.args.Integers[1];
  if (state.MouseOrgMode == 2) {
    state.Direct = InputState::DirectModeState();
    state.MouseOrgTarget = static_cast<std::int64_t>(WindowsOf(call.engine).IdOrHandleToHandle(target));
  }
}

void BuiltinMouseMove(BuiltinCall& call) {
  TUScript& engine = call.engine;
  InputState& state = InputStateOf(engine);
  CompensatedWait(engine, call.args.Integers[2]);
  const std::int64_t x = call.args.Integers[0];
  const std::int64_t y = call.args.Integers[1];
  if (const WindowHandle target = DirectTarget(engine, state); target != kNoWindow) {
    const std::uint32_t point = PackPoint(x, y);
    WindowsOf(engine).System().Post(target, kMouseMoveMessage, MouseKeyState(DirectHeldOf(state)), point);
    return;
  }
  const platform::ScreenPosition position =
      ClampToDesktop(PointOnScreen(engine, state, x, y), state.Device().VirtualDesktop());
  ThrowIfFailed(state.Device().MoveCursor(position.x, position.y));
}

void BuiltinButton(BuiltinCall& call) {
  TUScript& engine = call.engine;
  InputState& state = InputStateOf(engine);
  const BuiltinArgs& args = call.args;
  CompensatedWait(engine, args.Integers[4]);
  const WindowHandle target = DirectTarget(engine, state);
  const int x = Int32Argument(args, 2);
  const int y = Int32Argument(args, 3);
  if (target == kNoWindow && args.ArgCount >= 3) {
    const auto point = ButtonPoint(PointOnScreen(engine, state, x, y), state.Device().VirtualDesktop());
    if (!point) return;  // off the desktop: no click at all
    ThrowIfFailed(state.Device().MoveCursor(point->x, point->y));
  }
  std::int64_t button = args.Integers[0];
  const std::int64_t action = args.Integers[1];
  if (target == kNoWindow && state.ButtonsSwapped && (button == 0 || button == 1)) button = 1 - button;
  if (button == kWheelButton) {
    ThrowIfFailed(SendMouse(engine, state, platform::MouseAction::Wheel, x, y, target, Int32Argument(args, 1)));
    return;
  }
  if (button < 0 || button > 2) return;
  const MouseButton which = ButtonOf(button);
  const std::u16string entry = HeldInputs::ButtonEntry(which, target);
  platform::InputDevice& device = state.Device();
  if (action == 0 || action == 1) {
    const bool wasDown = (device.AsyncKeyState(ButtonKey(which)) & platform::kKeyDownBit) != 0;
    ThrowIfFailed(SendMouse(engine, state, ButtonDown(which), x, y, target, 0));
    // The script's own press must not show up in GETKEYSTATE.
    if (!wasDown) (void)device.AsyncKeyState(ButtonKey(which));
    state.Held.Add(entry);
  }
  if (action == 0) engine.Sleep(20);
  if (action == 0 || action == 2) {
    ThrowIfFailed(SendMouse(engine, state, ButtonUp(which), x, y, target, 0));
    state.Held.Remove(entry);
    // A left click may open a window that the next GETID should wait for.
    if (which == MouseButton::Left) engine.ActionSinceSearch = true;
    if (which == MouseButton::Right) engine.ActionSinceSearch = false;
  }
}

}  // namespace kobu
