#include "automation/send_input.h"

#include <stdexcept>

#include "automation/keys.h"
#include "engine/engine.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

// The key whose asynchronous state a press reads: the code as the script
// wrote it where the system knows it, else the key it is sent as.
int StateKeyOf(int code, const KeyStroke& stroke) { return code >= 0 && code < 256 ? code : stroke.virtualKey; }

platform::Status PressSystemWide(platform::InputDevice& device, int code, const KeyStroke& stroke,
                                 std::uint16_t scanCode) {
  const int stateKey = StateKeyOf(code, stroke);
  const bool wasDown = (device.AsyncKeyState(stateKey) & platform::kKeyDownBit) != 0;
  platform::Status status = device.InjectKey(stroke.virtualKey, scanCode, stroke.extended, false);
  // Read once more so that the script's own press does not show up as
  // "pressed since the last query" in GETKEYSTATE.
  if (!wasDown) (void)device.AsyncKeyState(stateKey);
  return status;
}

}  // namespace

void ThrowIfFailed(const platform::Status& status) {
  if (!status) throw std::runtime_error(platform::WideToUtf8(status.failure().Describe()));
}

platform::MouseAction ButtonUp(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return platform::MouseAction::LeftUp;
    case MouseButton::Right:
      return platform::MouseAction::RightUp;
    case MouseButton::Middle:
      return platform::MouseAction::MiddleUp;
  }
  return platform::MouseAction::LeftUp;
}

platform::MouseAction ButtonDown(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return platform::MouseAction::LeftDown;
    case MouseButton::Right:
      return platform::MouseAction::RightDown;
    case MouseButton::Middle:
      return platform::MouseAction::MiddleDown;
  }
  return platform::MouseAction::LeftDown;
}

platform::Status SendKey(TUScript& engine, InputState& state, int code, KeyAction action, std::uintptr_t target) {
  platform::InputDevice& device = state.Device();
  const KeyStroke stroke = KeyStrokeFor(code);
  const std::uint16_t scanCode = device.ScanCodeOf(stroke.virtualKey);
  // FIXME: direct mode (posting to the target window) comes with the window
  // layer; until then a press for a target goes system-wide.
  (void)target;
  (void)engine;
  if (action != KeyAction::Up) {
    if (platform::Status status = PressSystemWide(device, code, stroke, scanCode); !status) return status;
  }
  if (action != KeyAction::Down) return device.InjectKey(stroke.virtualKey, scanCode, stroke.extended, true);
  return {};
}

platform::Status SendMouse(TUScript& engine, InputState& state, platform::MouseAction event, int x, int y,
                           std::uintptr_t target, int notches) {
  (void)engine;
  (void)x;
  (void)y;
  (void)target;
  return state.Device().InjectMouse(event, event == platform::MouseAction::Wheel ? notches * 120 : 0);
}

}  // namespace kobu
