#pragma once
// Connects the built-in library to an engine: the engine reads named
// constants, calls built-ins and checks built-in calls through the hooks
// installed here.

#include "engine/engine.h"

namespace kobu {

void InstallBuiltinLibrary(TUScript& engine);

}  // namespace kobu
