// KBD, GETKEYSTATE and LOCKHARD: one key, the state of keys and toggles, and
// the lock on the user's own input.

#include <algorithm>

#include "automation/input_builtins.h"
#include "automation/input_lock.h"
#include "automation/input_state.h"
#include "automation/keys.h"
#include "automation/send_input.h"
#include "automation/window_id_table.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr int kNumLockKey = 144;  // VK_NUMLOCK

struct ToggleRow {
  std::int64_t code;  // the TGL_ constant
  int key;
};

// GETKEYSTATE codes that read a lock key's toggled bit rather than whether the key is down.
constexpr ToggleRow kToggles[] = {
    {10000, kNumLockKey},  // TGL_NUMLOCK
    {10001, 20},           // TGL_CAPSLOCK
    {10002, 145},          // TGL_SCROLLLOCK
    {10003, 21},           // TGL_KANALOCK
};
constexpr std::int64_t kInputMethodToggle = 10004;  // TGL_IME

// A key code travels as a 16-bit virtual key; 901 is our keypad Enter.
int KeyCodeArgument(const BuiltinArgs& args, int index) {
  // Out-of-range codes throw a range error, so the 16-bit cast later cannot truncate; 901 is
  // within range.
  const std::int32_t code = Int32Argument(args, index);
  if (code < 0 || code > 0xFFFF) throw BuiltinFailure(MsgId::BuiltinRangeError);
  return code;
}

}  // namespace

// The action argument selects the steps: 0 presses and releases, 1 only presses, 2 only releases;
// any other value just waits.
void BuiltinKey(BuiltinCall& call) {
  TUScript& engine = call.engine;
  InputState& state = InputStateOf(engine);
  const int code = KeyCodeArgument(call.args, 0);
  const std::int64_t action = call.args.Integers[1];
  // The delay is at least 2 milliseconds and capped at 0x7FFFFFFF, so the unsigned cast keeps its
  // value.
  engine.Sleep(static_cast<unsigned>(std::min<std::int64_t>(KeyDelayMilliseconds(call.args.Integers[2]), 0x7FFFFFFF)));
  const WindowHandle target = DirectTarget(engine, state);
  if (action == 0 || action == 1) PressKey(engine, state, code, target);
  if (action == 0 || action == 2) ReleaseKey(engine, state, code, target);
}

// Checked in order: toggle codes, then the input method, then a plain key; a code outside
// 0..0xFFFF stays false.
void BuiltinGetKeyState(BuiltinCall& call) {
  InputState& state = InputStateOf(call.engine);
  platform::InputDevice& device = state.Device();
  const std::int64_t code = call.args.Integers[0];
  call.result = ScriptValue::Bool(false);
  for (const ToggleRow& toggle : kToggles) {
    if (toggle.code == code) {
      call.result = ScriptValue::Bool((device.ThreadKeyState(toggle.key) & platform::kKeyToggledBit) != 0);
      return;
    }
  }
  if (code == kInputMethodToggle) {
    call.result = ScriptValue::Bool(device.InputMethodOpen());
    return;
  }
  if (code < 0 || code > 0xFFFF) return;
  const int key = KeyStateCode(static_cast<int>(code), state.ButtonsSwapped);
  // Either the key is down now or the pressed-since bit is set.
  bool pressed = (device.AsyncKeyState(key) & (platform::kKeyDownBit | platform::kKeyPressedSinceBit)) != 0;
  // For codes above 7, a key that reads pressed but is not down in the thread state has its thread
  // state entry cleared.
  if (pressed && key > 7 && (device.ThreadKeyState(key) & platform::kKeyDownBit) == 0) {
    device.ClearThreadKeyState(key);
  }
  if (state.TakeButtonNoted(key)) pressed = true;
  call.result = ScriptValue::Bool(pressed);
}

// The flag is set before resuming and cleared after suspending, so both lock calls run while
// InputLocked is true.
void BuiltinLockHard(BuiltinCall& call) {
  InputState& state = InputStateOf(call.engine);
  if (call.args.Integers[0] != 0) {
    state.InputLocked = true;
    ResumeInputLock(call.engine, state, kNoWindow);
  } else {
    SuspendInputLock(call.engine, state, kNoWindow);
    state.InputLocked = false;
  }
}

}  // namespace kobu
