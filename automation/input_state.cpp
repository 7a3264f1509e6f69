/*
 * Keeps the input run state: the shell notes button clicks until GETKEYSTATE takes them, and each
 * run's end releases held inputs, resets direct mode and lifts the lock.
 */
#include "automation/input_state.h"

#include <utility>

#include "automation/input_lock.h"
#include "automation/send_input.h"
#include "engine/engine.h"
#include "platform/verify.h"

namespace kobu {

namespace {

// Buttons 1 (left), 2 (right) and 4 (middle) as slots 0..2; -1 for others.
int ButtonSlot(int buttonKey) {
  // Only codes 1, 2 and 4 get slots; any other code is never noted and always reads as not noted.
  switch (buttonKey) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

InputState::InputState(std::unique_ptr<platform::InputDevice> device) : device_(std::move(device)) {
  KOBU_VERIFY(device_ != nullptr);
}

void InputState::NoteButtonPressed(int buttonKey) {
  if (const int slot = ButtonSlot(buttonKey); slot >= 0) buttonsNoted_[static_cast<std::size_t>(slot)] = true;
}

bool InputState::TakeButtonNoted(int buttonKey) {
  const int slot = ButtonSlot(buttonKey);
  // exchange returns the flag and clears it in one step, so a second query about the same click
  // answers false.
  return slot >= 0 && std::exchange(buttonsNoted_[static_cast<std::size_t>(slot)], false);
}

void InputState::OnLoad(TUScript& engine) { ButtonsSwapped = device_->ButtonsSwapped(); }

void InputState::OnRunEnd(TUScript& engine) {
  // Failures are ignored here: the run is over and nobody could act on them;
  // every other entry still gets its release.
  for (const HeldInputs::Release& release : Held.TakeAll()) {
    // Buttons get a button-up and keys a key-up at the entry's target, in the order they were
    // pressed.
    if (release.isButton) {
      (void)SendMouse(engine, *this, ButtonUp(release.button), 0, 0, release.target, 0);
    } else {
      (void)SendKey(engine, *this, release.keyCode, KeyAction::Up, release.target);
    }
  }
  Direct = DirectModeState();
  if (InputLocked) {
    // InputLocked is cleared only after the suspend, because SuspendInputLock does nothing unless
    // the flag is set.
    SuspendInputLock(engine, *this, kNoWindow);
    InputLocked = false;
  }
}

void InputState::OnErrorShown(TUScript& engine) { SuspendInputLock(engine, *this, kNoWindow); }

InputState& InputStateOf(TUScript& engine) {
  InputState* state = engine.Extension<InputState>();
  KOBU_VERIFY(state != nullptr);
  return *state;
}

}  // namespace kobu
