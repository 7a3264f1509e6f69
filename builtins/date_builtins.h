#pragma once
// GETTIME(offset days, date text): seconds since 2000-01-01 of the moment, which
// the calling frame keeps for its G_TIME_ values.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinGetTime(BuiltinCall& call);

}  // namespace kobu
