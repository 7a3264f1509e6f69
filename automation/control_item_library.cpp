/*
 * Wires the control-item layer into an engine. It uses the build's own control items when none are
 * given and attaches them, with an accessibility search, as an engine extension. It then registers
 * the six item built-ins by name. The built-ins reach that extension through ControlItemsOf, so it
 * must be attached before scripts call them.
 */
#include "automation/control_item_library.h"

#include <array>

#include "automation/control_item_state.h"
#include "automation/item_builtins.h"
#include "builtins/library.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::array<BuiltinProvision, 6> kProvisions = {{
    {u"CLKITEM", BuiltinClickItem},
    {u"CHKBTN", BuiltinCheckButton},
    {u"SETSLIDER", BuiltinSetSlider},
    {u"GETITEM", BuiltinGetItem},
    {u"GETSTR", BuiltinGetString},
    {u"GETSLCTLST", BuiltinGetSelectedItem},
}};

}  // namespace

void InstallControlItems(TUScript& engine, StandardLibrary& library, std::unique_ptr<platform::ControlItems> items) {
  if (!items) items = platform::CreateControlItems();
  engine.AttachExtension(std::make_unique<ControlItemState>(std::move(items)));
  library.Provide(kProvisions);
}

}  // namespace kobu
