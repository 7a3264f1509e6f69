/*
 * Moves the real cursor to a screen point, then presses and releases buttons through SendMouse at
 * the current cursor position. Any failure of the move or of a button event is thrown by
 * ThrowIfFailed.
 */
#include "automation/real_mouse_click.h"

#include "automation/control_kinds.h"
#include "automation/input_state.h"
#include "automation/send_input.h"
#include "engine/engine.h"

namespace kobu {

namespace {

void Click(TUScript& engine, InputState& input, MouseButton button) {
  ThrowIfFailed(SendMouse(engine, input, ButtonDown(button), 0, 0, kNoWindow, 0));
  ThrowIfFailed(SendMouse(engine, input, ButtonUp(button), 0, 0, kNoWindow, 0));
}

}  // namespace

void ClickWithRealMouse(TUScript& engine, std::uint32_t kind, platform::ScreenPosition point) {
  InputState& input = InputStateOf(engine);
  ThrowIfFailed(input.Device().MoveCursor(point.x, point.y));
  // A right click returns at once, so a kind word with both the right and double flags gives a
  // single right click.
  if (kind & kind::kRightClick) {
    Click(engine, input, MouseButton::Right);
    return;
  }
  Click(engine, input, MouseButton::Left);
  if (kind & kind::kDoubleClick) {
    engine.Sleep(100);
    Click(engine, input, MouseButton::Left);
  }
}

}  // namespace kobu
