/*
 * Keeps an engine's control items and accessibility search. The constructor and UseAccessibleItems
 * both put a default AccessibleItems in place of a missing one, so Accessible() always has an
 * object to return.
 */
#include "automation/control_item_state.h"

#include "engine/engine.h"
#include "platform/verify.h"

namespace kobu {

ControlItemState::ControlItemState(std::unique_ptr<platform::ControlItems> items)
    : items_(std::move(items)), accessible_(std::make_unique<AccessibleItems>()) {}

void ControlItemState::UseAccessibleItems(std::unique_ptr<AccessibleItems> accessible) {
  accessible_ = accessible ? std::move(accessible) : std::make_unique<AccessibleItems>();
}

ControlItemState& ControlItemsOf(TUScript& engine) {
  ControlItemState* state = engine.Extension<ControlItemState>();
  // Fails verification on an engine where InstallControlItems was never run.
  KOBU_VERIFY(state != nullptr);
  return *state;
}

}  // namespace kobu
