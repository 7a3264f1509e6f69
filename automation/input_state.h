#pragma once
// The run state of input emulation, attached to the engine: the coordinate
// origin of MOUSEORG and its direct-to-window mode, the keys and buttons the
// script holds down, and the input lock. When a run ends, however it ends (its
// last line, EXITEXIT, a run-time error, stop, an error in a script thread),
// every held key and button is released and the input lock is lifted.

#include <array>
#include <cstdint>
#include <memory>

#include "automation/held_inputs.h"
#include "engine/engine_extension.h"
#include "platform/input.h"

namespace kobu {

class TUScript;

class InputState final : public EngineExtension {
 public:
  explicit InputState(std::unique_ptr<platform::InputDevice> device);

  platform::InputDevice& Device() { return *device_; }

  // MOUSEORG: 0 = screen coordinates, else a window ID, or in direct mode
  // (MouseOrgMode 2) a window handle.
  std::int64_t MouseOrgTarget = 0;
  std::int64_t MouseOrgMode = 0;
  platform::ScreenPosition MouseOrigin;  // the last origin computed (ACW writes it too)

  // Direct mode: SHIFT, CTRL and ALT as the script holds them (the code it
  // pressed, 0 = not held) and the buttons it holds.
  struct DirectModeState {
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
  };
  DirectModeState Direct;

  HeldInputs Held;
  bool InputLocked = false;     // LOCKHARD(TRUE) until LOCKHARD(FALSE) or the run's end
  bool KbdNumLock = false;      // SET/KbdNumLock: NumLock off around navigation keys
  bool ButtonsSwapped = false;  // read when a script is loaded

  // The shell's message loop notes button presses on its own windows here, so
  // that GETKEYSTATE sees a click that happened between two queries.
  void NoteButtonPressed(int buttonKey);
  // Answers (and forgets) whether button 1, 2 or 4 was noted.
  bool TakeButtonNoted(int buttonKey);

  void OnLoad(TUScript& engine) override;
  void OnRunEnd(TUScript& engine) override;
  void OnErrorShown(TUScript& engine) override;

 private:
  std::unique_ptr<platform::InputDevice> device_;
  std::array<bool, 3> buttonsNoted_{};
};

// The engine's input state; every engine that runs input built-ins has one
// (shell/engine_setup attaches it).
InputState& InputStateOf(TUScript& engine);

}  // namespace kobu
