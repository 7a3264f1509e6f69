#pragma once
// SLEEP(seconds): a wait that keeps the window messages flowing, ends early
// when the run stops and does not run out while the run is paused.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinSleep(BuiltinCall& call);

}  // namespace kobu
