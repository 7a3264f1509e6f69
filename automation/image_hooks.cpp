/*
 * Fills the image state's hooks with lambdas that look up the window table and the input state
 * through the engine on each call, so image built-ins can use MOUSEORG's area, window IDs,
 * bringing to front and lock suspension.
 */
#include "automation/image_hooks.h"

#include "automation/bring_to_front.h"
#include "automation/image_state.h"
#include "automation/input_lock.h"
#include "automation/input_state.h"
#include "automation/mouse_origin.h"

namespace kobu {

void ConnectImageHooks(TUScript& engine) {
  ImageHooks& hooks = ImageStateOf(engine).hooks;
  hooks.mouseOriginArea = [](TUScript& e) -> std::optional<platform::ScreenRect> {
    const auto area = MouseOriginArea(e, InputStateOf(e));
    if (!area) return std::nullopt;
    return platform::ScreenRect{area->left, area->top, area->right, area->bottom};
  };
  hooks.windowOfId = [](TUScript& e, std::int64_t id) -> std::uintptr_t { return WindowsOf(e).IdToHandle(id); };
  hooks.bringToFront = [](TUScript& e, std::uintptr_t window) { BringToFront(e, window); };
  // Suspends with no window, so no idle wait follows the unblocking.
  hooks.suspendInputLock = [](TUScript& e) { SuspendInputLock(e, InputStateOf(e), kNoWindow); };
}

}  // namespace kobu
