/*
 * Resolves MOUSEORG's target to a window handle, then to the screen area whose top-left corner
 * shifts script coordinates. No target, a window that is gone or a minimised window gives no area,
 * so callers use plain screen coordinates.
 */
#include "automation/mouse_origin.h"

#include "automation/input_state.h"

namespace kobu {

WindowHandle MouseOriginWindow(TUScript& engine, const InputState& state) {
  if (state.MouseOrgTarget == 0) return kNoWindow;
  if (state.MouseOrgMode == 2) return static_cast<WindowHandle>(state.MouseOrgTarget);
  return WindowsOf(engine).IdToHandle(state.MouseOrgTarget);
}

std::optional<platform::WindowRect> MouseOriginArea(TUScript& engine, const InputState& state) {
  const WindowHandle window = MouseOriginWindow(engine, state);
  if (window == kNoWindow) return std::nullopt;
  platform::WindowSystem& system = WindowsOf(engine).System();
  if (!system.IsWindow(window) || system.IsMinimized(window)) return std::nullopt;
  // Any mode of 0 or below, not only 0, takes the whole window rectangle; a positive mode takes
  // the client area.
  return state.MouseOrgMode <= 0 ? system.Rect(window) : system.ClientRect(window);
}

}  // namespace kobu
