#pragma once
// The pixels of the screen and of windows: what image search, pixel reads and
// screenshots work on. One object per engine, so that tests can put a screen
// of their own in its place.

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/failure.h"

namespace kobu::platform {

// Screen coordinates; right and bottom are one past the last pixel.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class ScreenPixels {
 public:
  virtual ~ScreenPixels() = default;

  // The virtual desktop: every monitor together (its left and top may be
  // negative when a monitor sits left of or above the primary one).
  virtual ScreenRect VirtualDesktop() = 0;
  // Bits per pixel of the screen.
  virtual int Depth() = 0;
  // The area at the screen's depth: 16 or 32 bits per pixel as the screen
  // has them, 24 bits for screens of 24 bits and fewer.
  virtual Result<Bitmap> Capture(ScreenRect area) = 0;
  // One pixel as 0x00BBGGRR.
  virtual Result<std::uint32_t> ReadPixel(int x, int y) = 0;

  // A window's outer rectangle, or its client area, in screen coordinates;
  // a failure when `window` is not a window.
  virtual Result<ScreenRect> WindowArea(std::uintptr_t window, bool client) = 0;
  // Whether windows can be asked to paint themselves into a bitmap.
  virtual bool CanPrintWindows() = 0;
  // The window painted by itself (the whole window or its client area) into
  // a bitmap of `width` x `height`, with the part that starts at (x, y)
  // cut out of it; 32 bits per pixel.
  virtual Result<Bitmap> PrintWindow(std::uintptr_t window, bool client_only, int x, int y, int width, int height) = 0;
};

// The system's screen; in the native build a still, black 1024 x 768 desktop
// of 32 bits per pixel.
std::unique_ptr<ScreenPixels> MakeSystemScreenPixels();

}  // namespace kobu::platform
