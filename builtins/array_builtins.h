#pragma once
// The array helpers: SETCLEAR, RESIZE, SHIFTARRAY, CALCARRAY (their first
// argument is the raw array name) and SAFEARRAY (a new array value).

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinSetClear(BuiltinCall& call);
void BuiltinResize(BuiltinCall& call);
void BuiltinShiftArray(BuiltinCall& call);
void BuiltinCalcArray(BuiltinCall& call);
void BuiltinSafeArray(BuiltinCall& call);

}  // namespace kobu
