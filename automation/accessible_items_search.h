#pragma once
// The accessibility search as the control-item built-ins call it (CLK_ACC,
// the accessibility arguments of CHKBTN and GETSTR, ITM_ACCCLK / ITM_ACCTXT,
// the 64-bit fall-backs and the .NET buttons).

#include <memory>

#include "automation/accessible_items.h"

namespace kobu {

std::unique_ptr<AccessibleItems> CreateAccessibleItemsSearch();

}  // namespace kobu
