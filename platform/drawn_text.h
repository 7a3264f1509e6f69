#pragma once
// The text a program draws at a point of its window, caught as it draws it:
// kobu attaches to the program as a debugger, puts breakpoints on the
// system's text-drawing functions, makes the window redraw the point and
// reads the text argument of the first call. For controls that tell nothing
// through accessibility. The program runs on afterwards as before.

#include <memory>
#include <string>

#include "platform/screen.h"
#include "platform/window_system.h"

namespace kobu::platform {

class DrawnTextCapture {
 public:
  virtual ~DrawnTextCapture() = default;
  // The first text drawn at the point of elementWindow (screen coordinates)
  // that differs from ignoredTitle, empty when none came within the time.
  virtual std::u16string Capture(WindowHandle elementWindow, ScreenPosition point, std::u16string_view ignoredTitle,
                                 unsigned timeoutMs) = 0;
};

// The capture of this build; one that catches nothing without Win32.
std::unique_ptr<DrawnTextCapture> CreateDrawnTextCapture();

}  // namespace kobu::platform
