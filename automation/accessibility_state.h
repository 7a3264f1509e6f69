#pragma once
// The accessibility layer's part of the engine: the service that reads the
// trees and the hit that CLK_CONTINUE resumes after.

#include <cstdint>
#include <memory>

#include "automation/accessible_element.h"
#include "automation/accessible_walk.h"
#include "engine/engine_extension.h"
#include "platform/drawn_text.h"

namespace kobu {

class TUScript;
class StandardLibrary;

// Where the last successful search stopped: the window it was given, which
// of that window's targets, the element's path in it, and the kind word.
struct AccessibleContinuation {
  platform::WindowHandle window = platform::kNoWindow;
  std::size_t target = 0;
  ElementPath path;
  std::uint32_t kind = 0;
};

class AccessibilityState final : public EngineExtension {
 public:
  explicit AccessibilityState(std::unique_ptr<AccessibilityService> service)
      : service_(std::move(service)), drawnText_(platform::CreateDrawnTextCapture()) {}

  AccessibilityService& Service() { return *service_; }
  platform::DrawnTextCapture& DrawnText() { return *drawnText_; }
  AccessibleContinuation continuation;

  void OnLoad(TUScript&) override { continuation = {}; }
  void OnRunStart(TUScript&) override { continuation = {}; }

 private:
  std::unique_ptr<AccessibilityService> service_;
  std::unique_ptr<platform::DrawnTextCapture> drawnText_;
};

// The engine's accessibility state; attached by InstallAccessibility.
AccessibilityState& AccessibilityOf(TUScript& engine);

// Attaches the state over `service` (one that finds nothing when null) and
// provides POSACC to the library.
void InstallAccessibility(TUScript& engine, StandardLibrary& library, std::unique_ptr<AccessibilityService> service);

}  // namespace kobu
