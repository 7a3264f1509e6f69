/*
 * An accessibility service that finds nothing: element lookups return null, role and state texts
 * are empty, and no window counts as a Java window. CreateNoAccessibility hands it to the caller
 * as an owned unique_ptr.
 */
#include <memory>

#include "automation/accessible_element.h"

namespace kobu {

namespace {

class NoAccessibility final : public AccessibilityService {
 public:
  std::unique_ptr<AccessibleElement> ClientObject(platform::WindowHandle) override { return nullptr; }
  std::unique_ptr<AccessibleElement> ElementAt(platform::ScreenPosition) override { return nullptr; }
  std::u16string RoleText(std::int32_t) override { return {}; }
  std::u16string StateText(std::uint32_t) override { return {}; }
  bool IsJavaWindow(platform::WindowHandle) override { return false; }
};

}  // namespace

std::unique_ptr<AccessibilityService> CreateNoAccessibility() { return std::make_unique<NoAccessibility>(); }

}  // namespace kobu
