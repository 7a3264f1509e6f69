#pragma once
// The two primitives that do all injection: SendKey (one key event or a
// click) and SendMouse (one mouse event). System-wide they go into the input
// stream; in direct mode they are posted to a window. One event per call, no
// pacing of their own.

#include <cstdint>

#include "automation/held_inputs.h"
#include "automation/input_state.h"
#include "automation/pointer.h"
#include "automation/window_id_table.h"
#include "platform/failure.h"

namespace kobu {

class TUScript;

enum class KeyAction { Click = 0, Down = 1, Up = 2 };

// target: kNoWindow system-wide, else the window the key message is posted to.
platform::Status SendKey(TUScript& engine, InputState& state, int code, KeyAction action, WindowHandle target);

// (x, y): the point in the target's client area in direct mode (a target);
// system-wide the cursor has been placed before and the point is unused.
platform::Status SendMouse(TUScript& engine, InputState& state, platform::MouseAction event, int x, int y,
                           WindowHandle target, int notches);

// MOUSEORG's window in direct mode while it is still a window, else kNoWindow.
WindowHandle DirectTarget(TUScript& engine, const InputState& state);
// The direct-mode holds as a mouse message's key-state word sees them.
DirectHeld DirectHeldOf(const InputState& state);

// KBD's press and release, also used by SCKEY: the NumLock rule, the held
// entry, and ActionSinceSearch after an Enter.
void PressKey(TUScript& engine, InputState& state, int code, WindowHandle target);
void ReleaseKey(TUScript& engine, InputState& state, int code, WindowHandle target);

// The button-up and button-down events of a button.
platform::MouseAction ButtonUp(MouseButton button);
platform::MouseAction ButtonDown(MouseButton button);

// A failed injection ends the built-in with a run-time error that says which
// call failed and why.
void ThrowIfFailed(const platform::Status& status);

}  // namespace kobu
