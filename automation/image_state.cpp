/*
 * Creates the engine's image state on first request, and hides the stop window for a capture's
 * scope.
 */
#include "automation/image_state.h"

#include "engine/engine.h"

namespace kobu {

ImageState& ImageStateOf(TUScript& engine) {
  if (ImageState* state = engine.Extension<ImageState>()) return *state;
  auto created = std::make_unique<ImageState>(platform::MakeSystemScreenPixels());
  ImageState& state = *created;
  engine.AttachExtension(std::move(created));
  return state;
}

StopWindowAside::StopWindowAside(TUScript& engine, ImageState& state) : engine_(engine), state_(state) {
  if (state_.hooks.hideStopWindow) {
    state_.hooks.hideStopWindow(engine_);
    // aside_ is set only when a hide hook ran, so Restore calls the restore hook at most once, and
    // only after a hide.
    aside_ = true;
  }
}

void StopWindowAside::Restore() {
  if (!aside_) return;
  aside_ = false;
  if (state_.hooks.restoreStopWindow) state_.hooks.restoreStopWindow(engine_);
}

}  // namespace kobu
