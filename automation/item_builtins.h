#pragma once
// The operations of the control-item built-ins (provided to the library by
// control_item_library.cpp).

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinClickItem(BuiltinCall& call);        // CLKITEM
void BuiltinCheckButton(BuiltinCall& call);      // CHKBTN
void BuiltinSetSlider(BuiltinCall& call);        // SETSLIDER
void BuiltinGetItem(BuiltinCall& call);          // GETITEM
void BuiltinGetString(BuiltinCall& call);        // GETSTR
void BuiltinGetSelectedItem(BuiltinCall& call);  // GETSLCTLST

}  // namespace kobu
