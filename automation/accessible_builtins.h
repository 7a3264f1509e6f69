#pragma once
// The built-in operations of the accessibility layer.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinPositionAccessible(BuiltinCall& call);  // POSACC

}  // namespace kobu
