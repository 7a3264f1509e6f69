// The native build has no controls: every item search finds nothing.

#include "platform/headless/fake_control_items.h"

namespace kobu::platform {

std::unique_ptr<ControlItems> CreateControlItems() { return std::make_unique<FakeControlItems>(); }

}  // namespace kobu::platform
