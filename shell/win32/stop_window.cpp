/*
 * Builds and drives the topmost STOP window. Create registers the class, makes a popup whose
 * client area is exactly the size of the one button, and picks the button's font. ShowFor and
 * HideIdle switch the window between a run state and idle, and MoveAside and MoveBack park it
 * above the desktop and put it back. Procedure finds the object through the pointer stored at
 * WM_NCCREATE and passes messages to Handle, which turns a button click or a close into the stop
 * callback. Create must run before the other methods.
 */
#include "shell/win32/stop_window.h"

#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

// The client area is exactly the button's size. AdjustWindowRectEx then grows it by the caption
// and frame to get the outer size.
constexpr int kClientWidth = 122;
constexpr int kClientHeight = 24;
// This timer id belongs only to the stop window, and WM_TIMER tells its ticks apart by this id.
constexpr UINT_PTR kKeepInFrontTimer = 1;
constexpr UINT kKeepInFrontMs = 1000;
constexpr int kStopButtonId = 100;
// Above any desktop's top edge.
constexpr int kAsideTop = -32000;

}  // namespace

bool StopWindow::Create(HINSTANCE instance, bool englishFont, Callbacks callbacks) {
  callbacks_ = std::move(callbacks);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // System colour brushes are given as the colour index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kStopWindowClass;
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  // The result is not checked. If the class already exists, CreateWindowExW still finds it by
  // name.
  RegisterClassExW(&windowClass);
  // A dialog frame without border icons; Alt+F4 still closes it (and stops).
  const DWORD style = WS_POPUP | WS_CAPTION | WS_DLGFRAME;
  const DWORD exStyle = WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  // this travels as lpCreateParams, so Procedure can store it at WM_NCCREATE. The window starts at
  // 0,0 because ShowFor places it.
  window_.reset(CreateWindowExW(exStyle, kStopWindowClass, L"", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, this));
  if (!window_) return false;
  // The button covers the whole client area. Its id is what Handle compares in WM_COMMAND.
  button_ = CreateWindowExW(0, L"BUTTON", L"STOP", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                            kClientWidth, kClientHeight, window_.get(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStopButtonId)), instance, nullptr);
  if (englishFont) {
    // A negative height asks for a character height of 13 logical units.
    font_.reset(CreateFontW(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Times New Roman"));
  }
  // Without englishFont, or when CreateFontW fails, the stock GUI font is used. font_ keeps a
  // created font alive as long as the button may use it.
  SendMessageW(button_, WM_SETFONT,
               reinterpret_cast<WPARAM>(font_ ? font_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
               FALSE);
  return true;
}

void StopWindow::ShowFor(RunState state, std::u16string_view caption, POINT place, bool keepInFront) {
  state_ = state;
  shownOnce_ = true;
  // The copy gives W a null-terminated buffer, which a string_view need not have.
  const std::u16string title(caption);
  SetWindowTextW(window_.get(), W(title));
  // The move and the topmost order are applied even when the window then stays hidden. Size and
  // activation are left alone.
  SetWindowPos(window_.get(), HWND_TOPMOST, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // Recording always shows the window. Other states hide it when HiddenInRuns is set.
  if (state == RunState::Recording || !HiddenInRuns) {
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window_.get());
  } else {
    ShowWindow(window_.get(), SW_HIDE);
  }
  // With keepInFront false, no timer is started here. A running timer stops on HideIdle or once
  // the window is hidden.
  if (keepInFront) SetTimer(window_.get(), kKeepInFrontTimer, kKeepInFrontMs, nullptr);
}

void StopWindow::HideIdle() {
  ShowWindow(window_.get(), SW_HIDE);
  KillTimer(window_.get(), kKeepInFrontTimer);
  state_ = RunState::Idle;
}

void StopWindow::MoveAside() {
  // A held top means the window is already aside, so a second call keeps the first top for
  // MoveBack. A saved top of 0 still counts as held.
  if (!window_ || asideFromTop_) return;
  RECT frame{};
  GetWindowRect(window_.get(), &frame);
  asideFromTop_ = frame.top;
  // Only the top changes. For example, a window at (300, 500) goes to (300, -32000), and MoveBack
  // returns it to (300, 500).
  SetWindowPos(window_.get(), nullptr, frame.left, kAsideTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StopWindow::MoveBack() {
  if (!window_ || !asideFromTop_) return;
  RECT frame{};
  // The left edge is read again, so any sideways move made while aside is kept.
  GetWindowRect(window_.get(), &frame);
  SetWindowPos(window_.get(), nullptr, frame.left, *asideFromTop_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  asideFromTop_.reset();
}

LRESULT CALLBACK StopWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no stored pointer and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<StopWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // window_ is set only after CreateWindowExW returns, so every message sent during creation gets
  // default handling.
  if (!self || !self->window_) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT StopWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.get();
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kStopButtonId && callbacks_.stop) callbacks_.stop();
      return 0;
    case WM_CLOSE:
      // Closing asks the run to stop; the window itself stays for the next run.
      if (callbacks_.stop) callbacks_.stop();
      // Returning without DefWindowProcW keeps the window from being destroyed.
      return 0;
    case WM_TIMER:
      // Timers other than the keep-in-front one get default handling.
      if (wParam != kKeepInFrontTimer) break;
      // The timer ends itself once the window is hidden. While it is visible but not in the
      // foreground, each tick lifts it back to the top of the topmost windows without moving or
      // activating it.
      if (!IsWindowVisible(window)) {
        KillTimer(window, kKeepInFrontTimer);
      } else if (GetForegroundWindow() != window) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kobu::gui
