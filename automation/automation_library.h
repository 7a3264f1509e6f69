#pragma once
// The window layer's part of a complete engine: its run state (the window ID
// table over the build's window system) and the operations of its built-ins.

#include <memory>

#include "platform/window_system.h"

namespace kobu {

class TUScript;
class StandardLibrary;

// Attaches the window table (over `system`, the build's own when null) and
// provides the window built-ins to the library.
void InstallAutomation(TUScript& engine, StandardLibrary& library,
                       std::unique_ptr<platform::WindowSystem> system = nullptr);

}  // namespace kobu
