#pragma once
// The operations of the input built-ins (provided to the library by
// input_library.cpp).

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinMouseOrigin(BuiltinCall& call);  // MOUSEORG
void BuiltinMouseMove(BuiltinCall& call);    // MMV
void BuiltinButton(BuiltinCall& call);       // BTN
void BuiltinKey(BuiltinCall& call);          // KBD
void BuiltinShortcutKey(BuiltinCall& call);  // SCKEY
void BuiltinSendString(BuiltinCall& call);   // SENDSTR
void BuiltinDropFile(BuiltinCall& call);     // DROPFILE
void BuiltinGetKeyState(BuiltinCall& call);  // GETKEYSTATE
void BuiltinLockHard(BuiltinCall& call);     // LOCKHARD

}  // namespace kobu
