#include "platform/screen.h"

#include <windows.h>

namespace kobu::platform {

int DesktopWidth() { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }

int DesktopHeight() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

int ScreenColorDepth() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return depth;
}

ScreenPosition CursorPosition() {
  POINT point{};
  if (!GetCursorPos(&point)) return {};
  return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

}  // namespace kobu::platform
