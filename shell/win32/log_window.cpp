/*
 * Keeps the PRINT lines in a deque and mirrors them in a read-only multiline edit that fills the
 * window. Append adds a shortened line and trims the oldest lines to the limit. It then either
 * appends to the edit or rebuilds the edit whole. The first time it shows the window, it places it
 * beside an anchor unless PlaceAt already set a place.
 */
#include "shell/win32/log_window.h"

#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

constexpr int kDefaultWidth = 360;
constexpr int kDefaultHeight = 240;
// The display shows at most this much of one PRINT.
constexpr std::size_t kDisplayLength = 1024;

// A line longer than 1024 characters keeps its first 1024 and gains "...", 1027 characters in all;
// shorter lines pass unchanged.
std::u16string DisplayForm(std::u16string_view line) {
  std::u16string text(line.substr(0, kDisplayLength));
  if (line.size() > kDisplayLength) text += u"...";
  return text;
}

}  // namespace

bool LogWindow::Create(HINSTANCE instance, std::u16string_view caption) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kLogWindowClass;
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  RegisterClassExW(&windowClass);
  const std::u16string title(caption);
  // this is passed as the creation parameter, so that Procedure can store it at WM_NCCREATE.
  window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kLogWindowClass, W(title), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, kDefaultWidth, kDefaultHeight, nullptr, nullptr, instance, this));
  if (!window_) return false;
  // The edit is created with no size; it is stretched to the client area below and again on every
  // WM_SIZE.
  edit_ = CreateWindowExW(
      0, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0,
      0, 0, 0, window_.get(), nullptr, instance, nullptr);
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // The edit control's own limit (32K) would drop lines silently.
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
  RECT client{};
  GetClientRect(window_.get(), &client);
  MoveWindow(edit_, 0, 0, client.right, client.bottom, FALSE);
  return true;
}

void LogWindow::Append(std::u16string_view line, std::size_t lineLimit, HWND anchor) {
  if (!window_) return;
  lines_.emplace_back(DisplayForm(line));
  bool rebuild = false;
  // With a limit of 0, even the new line is removed and the edit ends up empty. Once any line is
  // dropped, appending is not enough, and the edit's text is rebuilt from the deque.
  while (lines_.size() > lineLimit && !lines_.empty()) {
    lines_.pop_front();
    rebuild = true;
  }
  if (rebuild) {
    Rebuild();
  } else {
    std::u16string text;
    // The separator goes before the line, matching Rebuild's joining, so the edit's text never
    // ends in CR LF.
    if (lines_.size() > 1) text = u"\r\n";
    text += lines_.back();
    const int end = GetWindowTextLengthW(edit_);
    SendMessageW(edit_, EM_SETSEL, end, end);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(W(text)));
  }
  if (!IsWindowVisible(window_.get())) {
    if (!placed_ && anchor) {
      RECT anchorRect{};
      GetWindowRect(anchor, &anchorRect);
      RECT own{};
      GetWindowRect(window_.get(), &own);
      // Above the main window when there is room, else below it; on the desktop either way.
      int top = anchorRect.top - (own.bottom - own.top);
      // Example: with the anchor's top at 100 and this window 240 tall, top is -140, which is
      // above a virtual-screen top of 0, so the window goes below the anchor. Right edges are
      // aligned, at least 60 pixels stay on the desktop at the right and bottom, and a window more
      // than half off the left edge snaps to it.
      if (top < GetSystemMetrics(SM_YVIRTUALSCREEN)) top = anchorRect.bottom;
      int left = anchorRect.right - (own.right - own.left);
      const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
      const int desktopRight = desktopLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
      const int desktopBottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
      if (left > desktopRight - 60) left = desktopRight - 60;
      if (left < desktopLeft - (own.right - own.left) / 2) left = desktopLeft;
      if (top > desktopBottom - 60) top = desktopBottom - 60;
      SetWindowPos(window_.get(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      placed_ = true;
    }
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
  }
}

void LogWindow::SetLines(const std::deque<std::u16string>& lines) {
  // The lines are taken as given, without the shortening or the limit that Append applies.
  lines_ = lines;
  Rebuild();
}

void LogWindow::ScrollToEnd() {
  if (edit_) SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void LogWindow::SetFont(std::u16string_view name, int pointSize) {
  if (!edit_ || name.empty()) return;
  HDC screen = GetDC(nullptr);
  // A negative height asks GDI for that character height. A non-positive pointSize falls back to 9
  // points, which is -12 at 96 dots per inch.
  const int height = -MulDiv(pointSize > 0 ? pointSize : 9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  const std::u16string face(name);
  font_.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, W(face)));
  if (font_) SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void LogWindow::PlaceAt(int left, int top, int width, int height) {
  if (!window_) return;
  // Non-positive sizes fall back to 360 by 240, and placed_ then keeps Append from moving the
  // window.
  if (width <= 0) width = kDefaultWidth;
  if (height <= 0) height = kDefaultHeight;
  SetWindowPos(window_.get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  placed_ = true;
}

void LogWindow::Rebuild() {
  std::u16string text;
  for (const std::u16string& line : lines_) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  SetWindowTextW(edit_, W(text));
  const int end = GetWindowTextLengthW(edit_);
  SendMessageW(edit_, EM_SETSEL, end, end);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK LogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Messages that arrive before WM_NCCREATE find no stored pointer, so self can be null.
  auto* self = reinterpret_cast<LogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (self && self->edit_) MoveWindow(self->edit_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_CLOSE:
      // Closing hides it: the lines stay for the next PRINT.
      ShowWindow(window, SW_HIDE);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace kobu::gui
