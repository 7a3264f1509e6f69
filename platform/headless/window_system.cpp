// The native build has no desktop: scripts see an empty window list, and
// searches find nothing.

#include "platform/headless/fake_window_system.h"

namespace kobu::platform {

std::unique_ptr<WindowSystem> CreateWindowSystem() { return std::make_unique<FakeWindowSystem>(); }

}  // namespace kobu::platform
