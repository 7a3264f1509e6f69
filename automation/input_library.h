#pragma once
// The input layer's part of a complete engine: its run state (held keys and
// buttons, the coordinate origin, the input lock) over the build's input
// device, and the operations of the input built-ins.

#include <memory>

#include "platform/input.h"

namespace kobu {

class TUScript;
class StandardLibrary;

// Attaches the input state (over `device`, the build's own when null) and
// provides the input built-ins to the library. The window layer must be
// installed too: input built-ins name their windows by window ID.
void InstallInput(TUScript& engine, StandardLibrary& library, std::unique_ptr<platform::InputDevice> device = nullptr);

}  // namespace kobu
