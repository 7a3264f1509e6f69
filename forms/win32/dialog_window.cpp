/*
 * Collects what the script dialogs share: UTF-16 conversion, fonts sized from the screen's DPI,
 * text measurement and placement inside the work area. DialogWindow::Create registers one class
 * per class name with WindowProcedure, which routes every message after WM_NCCREATE to the virtual
 * OnMessage. Subclasses call Create, SetClientSize and AddControl, then RunModal. RunModal pumps
 * messages until Finish sets finished_, the ModalWait is abandoned, or WM_QUIT arrives. Commands
 * reach the subclass through OnCommand; Esc and the close box both arrive as IDCANCEL.
 */
#include "forms/win32/dialog_window.h"

#include <algorithm>

namespace kobu::forms {

namespace {

using platform::win32::UniqueFont;

// This size is used whenever the look gives no positive font size.
constexpr int kFormPoints = 9;
// The designed form font, and the one the English interface uses instead.
constexpr char16_t kJapaneseFormFont[] = u"MS UI Gothic";
constexpr char16_t kEnglishFormFont[] = u"Times New Roman";

}  // namespace

// Each code unit is copied as it is; wchar_t is 16 bits on Windows, so UTF-16 passes through
// unchanged.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra element leaves room for the terminator that GetWindowTextW writes.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // A failed or shorter copy shrinks the result, and a negative count is treated as 0, giving an
  // empty string.
  return std::u16string(text.begin(), text.begin() + std::max(copied, 0));
}

UniqueFont FontOf(const std::u16string& name, int points, bool underline) {
  HDC screen = GetDC(nullptr);
  // A negative height asks for character height. Example: 9 points at 96 dpi gives
  // MulDiv(9,96,72)=12, so the height is -12.
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = Wide(name);
  // At most 31 characters are copied, and the zeroed last slot stays as the terminator. Longer
  // names are cut short.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return UniqueFont(CreateFontIndirectW(&font));
}

UniqueFont DialogFont(const DialogLook& look) {
  std::u16string name = look.fontName;
  // An empty name picks the form font for the interface language.
  if (name.empty()) name = look.language == Language::Japanese ? kJapaneseFormFont : kEnglishFormFont;
  return FontOf(name, look.fontSize > 0 ? look.fontSize : kFormPoints);
}

SIZE MeasureText(HFONT font, std::u16string_view text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  RECT bounds{0, 0, 0, 0};
  // Empty text is measured as a single space, so the result still has the height of one line.
  const std::wstring wide = Wide(text.empty() ? std::u16string_view(u" ") : text);
  // DT_CALCRECT only measures. The rectangle grows to the widest line and to the total height of
  // all lines.
  DrawTextW(screen, wide.c_str(), static_cast<int>(wide.size()), &bounds, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

POINT PlaceOnDesktop(const std::optional<ScreenPoint>& at, SIZE size) {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (!at) {
    // With no point given, the window is centred in the work area.
    return POINT{area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
  }
  // Kept on the desktop: a window pushed past an edge comes back inside it.
  const LONG x = std::max<LONG>(area.left, std::min<LONG>(at->x, area.right - size.cx));
  const LONG y = std::max<LONG>(area.top, std::min<LONG>(at->y, area.bottom - size.cy));
  return POINT{x, y};
}

bool DialogWindow::Create(const wchar_t* className, const std::u16string& title, int clientWidth, int clientHeight,
                          DWORD style, DWORD extendedStyle) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The first window of a class name registers it, and later ones reuse the registration. The
  // procedure is always DialogWindow's, so any subclass can share it.
  if (!GetClassInfoExW(instance, className, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DialogWindow::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // This is the system-colour brush convention: the colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass)) return false;
  }
  RECT frame{0, 0, clientWidth, clientHeight};
  // The client size is turned into the outer frame size for these styles.
  AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
  window_.reset(CreateWindowExW(extendedStyle, className, Wide(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this));
  // handle_ was set at WM_NCCREATE and may name a window whose creation then failed, so it is
  // cleared.
  if (!window_.valid()) handle_ = nullptr;
  return window_.valid();
}

void DialogWindow::SetClientSize(int width, int height) {
  RECT frame{0, 0, width, height};
  // The window's current styles are used, so the same client size maps to the right frame.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND DialogWindow::AddControl(const wchar_t* controlClass, std::u16string_view text, DWORD style, int x, int y,
                              int width, int height, int id, HFONT font) {
  HWND control =
      CreateWindowExW(0, controlClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, Handle(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // FALSE skips a redraw, since the window is not shown yet.
  if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void DialogWindow::RunModal(ModalWait& wait, const std::optional<ScreenPoint>& at) {
  RECT frame{};
  GetWindowRect(Handle(), &frame);
  const POINT place = PlaceOnDesktop(at, SIZE{frame.right - frame.left, frame.bottom - frame.top});
  // SWP_NOSIZE keeps the size set by Create or SetClientSize.
  SetWindowPos(Handle(), HWND_TOPMOST, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(Handle());
  HWND focus = InitialFocus();
  // When the subclass names no control, focus goes to the first tab stop.
  if (!focus) focus = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  if (focus) SetFocus(focus);
  while (!finished_) {
    MSG message;
    // finished_ is checked before each message, so once a command finishes the box, no further
    // queued message is dispatched here.
    while (!finished_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Not ours to take: the application's loop must see it too.
        PostQuitMessage(static_cast<int>(message.wParam));
        finished_ = true;
        break;
      }
      // IsDialogMessageW handles Tab, Esc as IDCANCEL, and Enter on the button that DM_GETDEFID
      // reports.
      if (!IsDialogMessageW(Handle(), &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (finished_) break;
    // An abandoned wait is routed through OnCommand(IDCANCEL) so the subclass records its cancel
    // answer.
    if (wait.Abandoned()) {
      OnCommand(IDCANCEL, 0, nullptr);
      finished_ = true;
      break;
    }
    // Idle runs once per round, after the queue has been emptied.
    wait.Idle();
  }
  // The window is only hidden here; it is destroyed later, when window_ goes out of scope.
  ShowWindow(Handle(), SW_HIDE);
}

LRESULT DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // LOWORD holds the id, HIWORD the notification, and lParam the sending control, which is
      // null for Esc sent by IsDialogMessage.
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CLOSE:
      // DefWindowProc is not called, so the close box never destroys the window; it only cancels.
      OnCommand(IDCANCEL, 0, nullptr);
      return 0;
    case DM_GETDEFID:
      // An id of 0 reports no default, so Enter presses nothing.
      if (const int id = DefaultButton(); id != 0) return MAKELRESULT(id, DC_HASDEFID);
      return 0;
    default:
      return DefWindowProcW(Handle(), message, wParam, lParam);
  }
}

LRESULT CALLBACK DialogWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<DialogWindow*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // handle_ is set here so Handle() works for messages sent during creation, before window_ owns
    // the window.
    self->handle_ = window;
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // A null self means the message came before WM_NCCREATE. At WM_NCDESTROY the link is cut so
  // later messages cannot reach the object.
  if (!self || message == WM_NCDESTROY) {
    if (self) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->handle_ = nullptr;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->OnMessage(message, wParam, lParam);
}

}  // namespace kobu::forms
