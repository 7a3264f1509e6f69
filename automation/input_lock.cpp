#include "automation/input_lock.h"

#include "automation/input_state.h"
#include "automation/send_input.h"
#include "automation/window_waits.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// The keys the release loop looks at: mouse buttons, the keyboard's keys and
// the lock keys (VK_SCROLL is 145).
constexpr int kLastReleasedKey = 145;

bool ReadsDown(platform::InputDevice& device, int key) {
  return (device.AsyncKeyState(key) & platform::kKeyDownBit) != 0;
}

}  // namespace

void ResumeInputLock(TUScript& engine, InputState& state, WindowHandle window) {
  if (!state.InputLocked) return;
  engine.PumpMessages(4);
  if (window != kNoWindow) WaitWindowIdle(engine, window, 8000);
  platform::InputDevice& device = state.Device();
  // Where blocking is not available (Wine) the user's input simply passes.
  (void)device.BlockUserInput(true);
  device.RealTimePriority(true);
  // One read of every key clears the pressed-since bits of earlier presses.
  for (int key = 0; key < 256; ++key) (void)device.AsyncKeyState(key);
  // A key the user held when the lock came would stay down for the whole
  // lock: release it (input must be unblocked for our own key to pass).
  for (int pass = 0; pass < 2; ++pass) {
    for (int key = 0; key <= kLastReleasedKey; ++key) {
      if (!ReadsDown(device, key)) continue;
      (void)device.BlockUserInput(false);
      (void)SendKey(engine, state, key, KeyAction::Click, kNoWindow);
      (void)device.BlockUserInput(true);
      (void)device.AsyncKeyState(key);
    }
  }
  device.RealTimePriority(false);
}

void SuspendInputLock(TUScript& engine, InputState& state, WindowHandle window) {
  if (!state.InputLocked) return;
  (void)state.Device().BlockUserInput(false);
  if (window != kNoWindow) WaitWindowIdle(engine, window, 8000);
}

}  // namespace kobu
