#pragma once
// The engine's state for the screen-image built-ins: the screen they read, the
// cache of image files, the PEEKCOLOR busy flag, and the hooks through which
// the window, input and stop-window layers take part.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "automation/image_cache.h"
#include "engine/engine_extension.h"
#include "platform/screen_pixels.h"

namespace kobu {

class TUScript;

// What the image built-ins need from other layers. Each hook may be empty:
// then there is no MOUSEORG window, no window IDs, no stop window and no
// input lock to take care of.
struct ImageHooks {
  // The MOUSEORG origin when its target is a live, non-minimised window: the
  // window's rectangle (mode 0) or its client area (mode > 0), on screen.
  std::function<std::optional<platform::ScreenRect>(TUScript&)> mouseOriginArea;
  // The window of a window ID (0 when there is none).
  std::function<std::uintptr_t(TUScript&, std::int64_t id)> windowOfId;
  std::function<void(TUScript&, std::uintptr_t window)> bringToFront;
  // Moves the stop window out of sight while a capture is taken, and back.
  std::function<void(TUScript&)> hideStopWindow;
  std::function<void(TUScript&)> restoreStopWindow;
  // Lets the user's input through before an error is shown.
  std::function<void(TUScript&)> suspendInputLock;
};

class ImageState final : public EngineExtension {
 public:
  explicit ImageState(std::unique_ptr<platform::ScreenPixels> screen) : screen_(std::move(screen)) {}

  platform::ScreenPixels& screen() { return *screen_; }
  ImageCache& cache() { return cache_; }
  ImageHooks hooks;
  bool peekBusy = false;

 private:
  std::unique_ptr<platform::ScreenPixels> screen_;
  ImageCache cache_;  // lives as long as the engine, across runs
};

// The engine's image state (created with the system screen on first use).
ImageState& ImageStateOf(TUScript& engine);

// The stop window out of sight for a scope (a capture), back at its end or
// when Restore is called earlier.
class StopWindowAside {
 public:
  StopWindowAside(TUScript& engine, ImageState& state);
  ~StopWindowAside() { Restore(); }
  StopWindowAside(const StopWindowAside&) = delete;
  StopWindowAside& operator=(const StopWindowAside&) = delete;
  void Restore();

 private:
  TUScript& engine_;
  ImageState& state_;
  bool aside_ = false;
};

}  // namespace kobu
