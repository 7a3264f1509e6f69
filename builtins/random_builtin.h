#pragma once
// RANDOM(range): an integer 0 <= r < range, or a real number 0 <= r < 1
// without an argument.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinRandom(BuiltinCall& call);

// The next 64 random bits of the engine's generator.
std::uint64_t NextRandom(TUScript& engine);

}  // namespace kobu
