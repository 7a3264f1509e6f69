#pragma once
// The accessibility trees of other programs' windows through the system's
// accessibility library (loaded on first use and kept) and, for Java windows,
// the Java accessibility bridge.

#include <memory>

#include "automation/accessible_element.h"

namespace kobu {
class TUScript;
}

namespace kobu::com {

// The engine pumps its messages while the Java bridge starts up.
std::unique_ptr<AccessibilityService> CreateAccessibilityService(TUScript& engine);

}  // namespace kobu::com
