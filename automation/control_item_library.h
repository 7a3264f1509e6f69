#pragma once
// The control-item layer's part of a complete engine: its run state (the
// build's control items and the accessibility search) and the operations of
// CLKITEM, CHKBTN, SETSLIDER, GETITEM, GETSTR and GETSLCTLST.

#include <memory>

#include "platform/control_items.h"

namespace kobu {

class TUScript;
class StandardLibrary;

// Attaches the control-item state (over `items`, the build's own when null)
// and provides the item built-ins. Needs the window and input layers.
void InstallControlItems(TUScript& engine, StandardLibrary& library,
                         std::unique_ptr<platform::ControlItems> items = nullptr);

}  // namespace kobu
