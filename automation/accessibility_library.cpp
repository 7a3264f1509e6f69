#include <array>

#include "automation/accessibility_state.h"
#include "automation/accessible_builtins.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "platform/verify.h"

namespace kobu {

namespace {

constexpr std::array<BuiltinProvision, 1> kProvisions = {{
    {u"POSACC", BuiltinPositionAccessible},
}};

}  // namespace

AccessibilityState& AccessibilityOf(TUScript& engine) {
  auto* state = engine.Extension<AccessibilityState>();
  KOBU_VERIFY(state != nullptr);
  return *state;
}

void InstallAccessibility(TUScript& engine, StandardLibrary& library, std::unique_ptr<AccessibilityService> service) {
  if (!service) service = CreateNoAccessibility();
  engine.AttachExtension(std::make_unique<AccessibilityState>(std::move(service)));
  library.Provide(kProvisions);
}

}  // namespace kobu
