#include "platform/screen_pixels.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {
namespace {

using win32::SelectedObject;
using win32::UniqueBitmap;
using win32::UniqueMemoryDc;
using win32::WindowDc;

// A top-down DIB section of the given depth selected into a memory DC, and
// its pixels.
struct DibCanvas {
  UniqueMemoryDc dc;
  UniqueBitmap bitmap;
  void* bits = nullptr;
};

Result<DibCanvas> MakeCanvas(HDC like, int width, int height, int bits_per_pixel) {
  DibCanvas canvas;
  canvas.dc.reset(CreateCompatibleDC(like));
  if (!canvas.dc) return KOBU_WIN32_FAILURE("CreateCompatibleDC");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits_per_pixel);
  info.bmiHeader.biCompression = BI_RGB;
  canvas.bitmap.reset(CreateDIBSection(like, &info, DIB_RGB_COLORS, &canvas.bits, nullptr, 0));
  if (!canvas.bitmap || !canvas.bits) return KOBU_WIN32_FAILURE("CreateDIBSection");
  return canvas;
}

Bitmap CopyOut(const DibCanvas& canvas, int width, int height, int bits_per_pixel, int x = 0, int y = 0,
               int canvas_width = 0) {
  Bitmap bitmap = MakeBitmap(width, height, bits_per_pixel);
  const int bytes_per_pixel = bits_per_pixel / 8;
  const int canvas_stride = (((canvas_width ? canvas_width : width) * bits_per_pixel + 31) / 32) * 4;
  const auto* source = static_cast<const std::uint8_t*>(canvas.bits);
  for (int row = 0; row < height; ++row) {
    std::memcpy(bitmap.Row(row), source + static_cast<std::size_t>(row + y) * canvas_stride + x * bytes_per_pixel,
                static_cast<std::size_t>(width) * bytes_per_pixel);
  }
  return bitmap;
}

int CaptureDepth(int screen_depth) {
  if (screen_depth == 15 || screen_depth == 16) return 16;
  return screen_depth > 24 ? 32 : 24;
}

class SystemScreen final : public ScreenPixels {
 public:
  ScreenRect VirtualDesktop() override {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }

  int Depth() override {
    WindowDc screen(nullptr);
    if (!screen) return 32;
    return GetDeviceCaps(screen.get(), PLANES) * GetDeviceCaps(screen.get(), BITSPIXEL);
  }

  Result<Bitmap> Capture(ScreenRect area) override { return CaptureAt(area, CaptureDepth(Depth())); }

  Result<std::uint32_t> ReadPixel(int x, int y) override {
    Result<Bitmap> pixel = CaptureAt({x, y, x + 1, y + 1}, 24);
    if (!pixel) return pixel.failure();
    const std::uint8_t* bgr = pixel.value().Row(0);
    return static_cast<std::uint32_t>(bgr[2] | (bgr[1] << 8) | (bgr[0] << 16));
  }

  Result<ScreenRect> WindowArea(std::uintptr_t window, bool client) override {
    const HWND handle = reinterpret_cast<HWND>(window);
    if (!IsWindow(handle)) return KOBU_FAILURE("IsWindow", ERROR_INVALID_WINDOW_HANDLE);
    RECT rect{};
    if (client) {
      POINT origin{0, 0};
      if (!GetClientRect(handle, &rect) || !ClientToScreen(handle, &origin)) {
        return KOBU_WIN32_FAILURE("GetClientRect");
      }
      return ScreenRect{origin.x, origin.y, origin.x + rect.right, origin.y + rect.bottom};
    }
    if (!GetWindowRect(handle, &rect)) return KOBU_WIN32_FAILURE("GetWindowRect");
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
  }

  bool CanPrintWindows() override { return PrintFunction() != nullptr; }

  Result<Bitmap> PrintWindow(std::uintptr_t window, bool client_only, int x, int y, int width, int height) override {
    const auto print = PrintFunction();
    if (!print) return KOBU_FAILURE("PrintWindow", ERROR_PROC_NOT_FOUND);
    if (width <= 0 || height <= 0 || x < 0 || y < 0) return KOBU_FAILURE("PrintWindow", ERROR_INVALID_PARAMETER);
    WindowDc screen(nullptr);
    if (!screen) return KOBU_WIN32_FAILURE("GetDC");
    Result<DibCanvas> canvas = MakeCanvas(screen.get(), width + x, height + y, 32);
    if (!canvas) return canvas.failure();
    SelectedObject selected(canvas.value().dc.get(), canvas.value().bitmap.get());
    constexpr UINT kClientOnly = 1;  // PW_CLIENTONLY
    if (!print(reinterpret_cast<HWND>(window), canvas.value().dc.get(), client_only ? kClientOnly : 0)) {
      return KOBU_WIN32_FAILURE("PrintWindow");
    }
    GdiFlush();
    return CopyOut(canvas.value(), width, height, 32, x, y, width + x);
  }

 private:
  using PrintWindowFunction = BOOL(WINAPI*)(HWND, HDC, UINT);

  // Looked up, not linked: systems before XP have no PrintWindow.
  static PrintWindowFunction PrintFunction() {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<PrintWindowFunction>(GetProcAddress(user32, "PrintWindow")) : nullptr;
  }

  static Result<Bitmap> CaptureAt(ScreenRect area, int bits_per_pixel) {
    if (area.Width() <= 0 || area.Height() <= 0) return KOBU_FAILURE("BitBlt", ERROR_INVALID_PARAMETER);
    WindowDc screen(nullptr);
    if (!screen) return KOBU_WIN32_FAILURE("GetDC");
    Result<DibCanvas> canvas = MakeCanvas(screen.get(), area.Width(), area.Height(), bits_per_pixel);
    if (!canvas) return canvas.failure();
    {
      SelectedObject selected(canvas.value().dc.get(), canvas.value().bitmap.get());
      if (!BitBlt(canvas.value().dc.get(), 0, 0, area.Width(), area.Height(), screen.get(), area.left, area.top,
                  SRCCOPY | CAPTUREBLT)) {
        return KOBU_WIN32_FAILURE("BitBlt");
      }
      GdiFlush();
    }
    Bitmap bitmap = CopyOut(canvas.value(), area.Width(), area.Height(), bits_per_pixel);
    return bitmap;
  }
};

}  // namespace

std::unique_ptr<ScreenPixels> MakeSystemScreenPixels() { return std::make_unique<SystemScreen>(); }

}  // namespace kobu::platform
