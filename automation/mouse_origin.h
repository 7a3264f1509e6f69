#pragma once
// MOUSEORG's window and the area whose corner is the origin of the script's
// coordinates: shared by the mouse built-ins and the screen-image built-ins.

#include <optional>

#include "automation/window_id_table.h"

namespace kobu {

class TUScript;
class InputState;

// MOUSEORG's window as a handle: an ID, or in direct mode the handle itself
// (none without a target).
WindowHandle MouseOriginWindow(TUScript& engine, const InputState& state);
// The window's rectangle (mode 0) or its client area (mode > 0) on screen,
// while MOUSEORG names a live window that is not minimised.
std::optional<platform::WindowRect> MouseOriginArea(TUScript& engine, const InputState& state);

}  // namespace kobu
