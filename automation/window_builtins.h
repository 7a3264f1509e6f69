#pragma once
// The operations of the window built-ins (provided to the library by
// automation_library.cpp).

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinGetId(BuiltinCall& call);
void BuiltinIdToHandle(BuiltinCall& call);
void BuiltinHandleToId(BuiltinCall& call);
void BuiltinGetAllWindows(BuiltinCall& call);
void BuiltinGetControlHandle(BuiltinCall& call);
void BuiltinExec(BuiltinCall& call);
void BuiltinStatus(BuiltinCall& call);
void BuiltinControlWindow(BuiltinCall& call);
void BuiltinActivateWindow(BuiltinCall& call);
void BuiltinMouseCursor(BuiltinCall& call);

}  // namespace kobu
