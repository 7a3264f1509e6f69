#pragma once
// The screen as scripts see it: the whole desktop, its colour depth and the
// mouse cursor.

namespace kobu::platform {

struct ScreenPosition {
  int x = 0;
  int y = 0;
};

// Width and height of the whole desktop, all monitors together.
int DesktopWidth();
int DesktopHeight();
// Bits per pixel of the screen, all colour planes together.
int ScreenColorDepth();
// The mouse cursor in screen coordinates.
ScreenPosition CursorPosition();

}  // namespace kobu::platform
