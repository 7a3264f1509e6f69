// Without a display the screen is the still desktop of screen.cpp: black, so
// that searches and pixel reads give stable answers.

#include "platform/screen_pixels.h"

#include "platform/screen.h"

namespace kobu::platform {
namespace {

class StillScreen final : public ScreenPixels {
 public:
  ScreenRect VirtualDesktop() override { return {0, 0, DesktopWidth(), DesktopHeight()}; }
  int Depth() override { return ScreenColorDepth(); }
  Result<Bitmap> Capture(ScreenRect area) override {
    if (area.Width() <= 0 || area.Height() <= 0) return KOBU_FAILURE("Capture", 0);
    return MakeBitmap(area.Width(), area.Height(), 32);
  }
  Result<std::uint32_t> ReadPixel(int, int) override { return std::uint32_t{0}; }
  Result<ScreenRect> WindowArea(std::uintptr_t, bool) override { return KOBU_FAILURE("WindowArea", 0); }
  bool CanPrintWindows() override { return false; }
  Result<Bitmap> PrintWindow(std::uintptr_t, bool, int, int, int, int) override {
    return KOBU_FAILURE("PrintWindow", 0);
  }
};

}  // namespace

std::unique_ptr<ScreenPixels> MakeSystemScreenPixels() { return std::make_unique<StillScreen>(); }

}  // namespace kobu::platform
