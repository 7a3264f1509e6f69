/*
 * Shows a borderless, top-most speech balloon that never takes the focus, drawn from the last
 * BalloonRequest. Show creates the window on the first non-empty text, hides it on empty text, and
 * calls Rebuild only when the request differs from last_. Rebuild derives the font, label size,
 * polygon outline, layered style and window region that Paint later uses. A 500 ms timer and every
 * repaint call KeepOnTop, which pulls the window to the top again unless the shared stayBehind_
 * flag is set. WindowProcedure finds the object through GWLP_USERDATA, which is stored at
 * WM_NCCREATE.
 */
#include "forms/win32/balloon_window.h"

#include <algorithm>
#include <vector>

#include "forms/win32/dialog_window.h"

namespace kobu::forms {

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kMinPoints = 6;
constexpr int kOutlinePen = 2;
constexpr UINT_PTR kTopTimer = 1;
constexpr UINT kTopMilliseconds = 500;
// A transparency of exactly -2 paints no outline. Because the value is negative, the background is
// also keyed out.
constexpr int kNoOutline = -2;
// An alpha floor: transparency 250 would give alpha 5, which is raised to 8, so the balloon never
// becomes fully invisible.
constexpr int kMinOpacity = 8;

COLORREF Background(const BalloonRequest& request) {
  // Any backColor of 0 or below, RGB(0,0,0) included, falls back to yellow.
  return request.backColor > 0 ? static_cast<COLORREF>(request.backColor) : kYellow;
}

// With negative transparency the background is keyed out: yellow, or black
// when the background itself is yellow.
COLORREF ColorKey(const BalloonRequest& request) { return Background(request) == kYellow ? kBlack : kYellow; }

struct Shape {
  POINT label;
  std::vector<POINT> outline;
};

// The label's place and the outline for the pointer's direction.
Shape ShapeFor(int direction, int width, int height) {
  const int w = width;
  const int h = height;
  // The pointer's base runs from t to t+10 along its side. Example for direction 1 with w=100 and
  // h=40: t=13, and the tip is at (13,0) above a body that starts at y=10.
  const int t = h / 3;
  switch (direction) {
    case 1:
      // Direction 1 has the pointer up, 2 down, 3 to the left and 4 to the right. Any other value
      // gives a plain rectangle.
      return {{10, 15}, {{0, 10}, {t, 10}, {t, 0}, {t + 10, 10}, {w, 10}, {w, h}, {0, h}}};
    case 2:
      return {{10, 5}, {{0, 0}, {w, 0}, {w, h - 10}, {t + 10, h - 10}, {t, h}, {t, h - 10}, {0, h - 10}}};
    case 3:
      return {{15, 10}, {{10, 0}, {w, 0}, {w, h}, {10, h}, {10, t + 10}, {0, t}, {10, t}}};
    case 4:
      return {{5, 10}, {{0, 0}, {w - 10, 0}, {w - 10, t}, {w, t}, {w - 10, t + 10}, {w - 10, h}, {0, h}}};
    default:
      return {{10, 10}, {{0, 0}, {w, 0}, {w, h}, {0, h}}};
  }
}

}  // namespace

BalloonWindow::~BalloonWindow() {
  // The timer is stopped while the window still exists; window_ destroys the window after this
  // body runs.
  if (window_) KillTimer(window_.get(), kTopTimer);
}

bool BalloonWindow::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // The class is registered once per process, and later Create calls reuse it.
  if (!GetClassInfoExW(instance, L"TFfukidsi", &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &BalloonWindow::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"TFfukidsi";
    if (!RegisterClassExW(&windowClass)) return false;
  }
  // this is passed as the creation parameter for WM_NCCREATE. The 10x10 size is a placeholder that
  // Rebuild replaces.
  window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"TFfukidsi", L"", WS_POPUP, 0, 0,
                                10, 10, nullptr, nullptr, instance, this));
  return window_.valid();
}

void BalloonWindow::Show(const BalloonRequest& request) {
  if (!window_) {
    // Before the first non-empty text there is no window to hide, so an empty request creates
    // nothing.
    if (request.text.empty()) return;
    if (!Create()) return;
  }
  if (request.text.empty()) {
    KillTimer(window_.get(), kTopTimer);
    ShowWindow(window_.get(), SW_HIDE);
    // An empty request is remembered, so the next non-empty text always differs and forces a
    // Rebuild.
    last_ = request;
    return;
  }
  // Same parameters: the window keeps its shape and is only shown again.
  if (!last_ || !(*last_ == request)) {
    last_ = request;
    Rebuild();
  }
  // SWP_NOSIZE keeps the size that Rebuild set; only the position comes from this call.
  SetWindowPos(window_.get(), HWND_TOPMOST, request.x, request.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(window_.get(), nullptr, TRUE);
  // Setting the same timer id again restarts the existing timer rather than adding a second one.
  SetTimer(window_.get(), kTopTimer, kTopMilliseconds, nullptr);
}

void BalloonWindow::Rebuild() {
  const BalloonRequest& request = *last_;
  const std::u16string name = request.fontName.empty() ? request.look.fontName : request.fontName;
  int points = request.fontSize > 0 ? request.fontSize : request.look.fontSize;
  // A size from the request wins over the look's size. If neither is positive, 9 points is used,
  // and 106 then raises anything below 6 up to 6.
  if (points <= 0) points = 9;
  DialogLook look = request.look;
  look.fontName = name;
  look.fontSize = std::max(points, kMinPoints);
  font_ = DialogFont(look);
  labelSize_ = MeasureText(font_.get(), request.text);
  // A 10 px margin on each side holds both the pointer and the label inset.
  const int width = labelSize_.cx + 20;
  const int height = labelSize_.cy + 20;
  Shape shape = ShapeFor(request.direction, width, height);
  label_ = shape.label;
  outline_ = std::move(shape.outline);

  HWND window = window_.get();
  LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
  // A transparency of 0 drops the layered style. A negative value keys out the colour from
  // ColorKey. A positive value sets alpha to 255 minus the clamped value, so 100 gives an alpha of
  // 155.
  if (request.transparency == 0) {
    SetWindowLongW(window, GWL_EXSTYLE, extended & ~WS_EX_LAYERED);
  } else {
    SetWindowLongW(window, GWL_EXSTYLE, extended | WS_EX_LAYERED);
    if (request.transparency < 0) {
      SetLayeredWindowAttributes(window, ColorKey(request), 0, LWA_COLORKEY);
    } else {
      const int clipped = std::clamp(request.transparency, 0, 255);
      SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(std::max(255 - clipped, kMinOpacity)), LWA_ALPHA);
    }
  }
  // The window is resized before the region is set, because region coordinates are relative to the
  // window.
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The system owns the region once it is set.
  HRGN region = CreatePolygonRgn(outline_.data(), static_cast<int>(outline_.size()), WINDING);
  // The window is clipped to the polygon, and TRUE redraws it at once.
  SetWindowRgn(window, region, TRUE);
}

void BalloonWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_.get(), &paint);
  if (last_) {
    const BalloonRequest& request = *last_;
    const bool keyed = request.transparency < 0;
    // In keyed mode the client is filled with the key colour, so everything outside the text
    // drawing vanishes.
    const COLORREF background = keyed ? ColorKey(request) : Background(request);
    RECT client;
    GetClientRect(window_.get(), &client);
    platform::win32::UniqueBrush brush(CreateSolidBrush(background));
    FillRect(dc, &client, brush.get());
    HGDIOBJ previousFont = SelectObject(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(request.fontColor));
    // The label rectangle comes from Rebuild's measurement, offset by the shape's label point.
    RECT text{label_.x, label_.y, label_.x + labelSize_.cx, label_.y + labelSize_.cy};
    const std::wstring wide = Wide(request.text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text, DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previousFont);
    if (request.transparency != kNoOutline && !outline_.empty()) {
      platform::win32::UniqueResource<platform::win32::GdiObjectTraits<HPEN>> pen(
          CreatePen(PS_SOLID, kOutlinePen, keyed ? background : kBlack));
      HGDIOBJ previousPen = SelectObject(dc, pen.get());
      Polyline(dc, outline_.data(), static_cast<int>(outline_.size()));
      // Polyline does not close the shape, so this segment joins the last point back to the first.
      const POINT closing[] = {outline_.back(), outline_.front()};
      Polyline(dc, closing, 2);
      SelectObject(dc, previousPen);
    }
  }
  EndPaint(window_.get(), &paint);
  // Each repaint also re-asserts the top-most position.
  KeepOnTop();
}

void BalloonWindow::KeepOnTop() const {
  // stayBehind_ is a reference to a flag owned elsewhere, so it is read fresh on every call.
  if (stayBehind_ || !IsWindowVisible(window_.get())) return;
  SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK BalloonWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
  // DefWindowProc.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<BalloonWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // window_ only holds the handle after CreateWindowExW returns. Messages sent during creation
  // therefore skip this switch.
  if (self && self->window_.get() == window) {
    switch (message) {
      case WM_PAINT:
        self->Paint();
        return 0;
      case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing is skipped.
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_TIMER:
        if (wParam == kTopTimer) self->KeepOnTop();
        return 0;
      default:
        break;
    }
  }
  // The pointer is cleared so that no later message reaches the object through a destroyed window.
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kobu::forms
