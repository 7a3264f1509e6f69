#pragma once
// SOUND and CHKSND: playing files, event sounds and beeps, and telling whether
// a sound was played since the last look.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinSound(BuiltinCall& call);
void BuiltinChkSnd(BuiltinCall& call);

}  // namespace kobu
