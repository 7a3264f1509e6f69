/*
 * Reads what a window says about itself through Win32 calls and converts HWND, RECT and text
 * buffers into the platform's types. Most readers pass the handle straight to the system and take
 * its zero or empty answer for a handle that is no window; Descendants, MenuBar and SystemMenu
 * check IsWindow first. Both enumerations share one callback that appends into a caller-owned
 * vector. The file also provides CreateWindowSystem, the factory for this implementation.
 */
#include <windows.h>

#include "platform/win32/win32_window_system.h"

namespace kobu::platform::win32 {

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  // LPARAM carries the address of the vector. The enumeration call is synchronous, so a stack
  // vector outlives every callback.
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(FromHwnd(window));
  // Returning TRUE keeps the enumeration going, so every window is collected.
  return TRUE;
}

// Texts and class names are read into 256-character buffers: at most 255
// characters take part in any comparison.
constexpr int kTextBuffer = 256;

std::u16string FromBuffer(const wchar_t* buffer, int length) {
  // The Win32 calls return 0 for no text and for failure; both give an empty string.
  if (length <= 0) return {};
  // Copies exactly length characters rather than relying on the terminator.
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length));
}

// right and bottom stay edges, not sizes; Width() and Height() subtract.
WindowRect FromRect(const RECT& rect) {
  return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
          static_cast<int>(rect.bottom)};
}

}  // namespace

// The reading calls answer "nothing" for a handle that is no window by
// themselves; an IsWindow first would double their cost under Wine, where
// each asks the server about another process's window.

std::vector<WindowHandle> Win32WindowSystem::TopLevelWindows() {
  std::vector<WindowHandle> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<WindowHandle> Win32WindowSystem::Descendants(WindowHandle parent) {
  std::vector<WindowHandle> windows;
  // EnumChildWindows of no window would list the top-level windows.
  if (!IsWindow(parent)) return windows;
  EnumChildWindows(ToHwnd(parent), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The zero handle is rejected without a system call.
bool Win32WindowSystem::IsWindow(WindowHandle window) { return window != kNoWindow && ::IsWindow(ToHwnd(window)); }

std::u16string Win32WindowSystem::Text(WindowHandle window) {
  wchar_t buffer[kTextBuffer] = {};
  // GetWindowTextW with 256 slots truncates to 255 characters plus the terminator and returns the
  // count copied.
  return FromBuffer(buffer, GetWindowTextW(ToHwnd(window), buffer, kTextBuffer));
}

std::u16string Win32WindowSystem::ClassName(WindowHandle window) {
  wchar_t buffer[kTextBuffer] = {};
  return FromBuffer(buffer, GetClassNameW(ToHwnd(window), buffer, kTextBuffer));
}

std::u16string Win32WindowSystem::RealClassName(WindowHandle window) {
  wchar_t buffer[kTextBuffer] = {};
  const UINT length = RealGetWindowClassW(ToHwnd(window), buffer, kTextBuffer);
  // A failed RealGetWindowClassW falls back to the registered name; for a non-window that also
  // ends empty.
  if (length == 0) return ClassName(window);
  return FromBuffer(buffer, static_cast<int>(length));
}

bool Win32WindowSystem::IsVisible(WindowHandle window) { return IsWindowVisible(ToHwnd(window)); }
bool Win32WindowSystem::HasVisibleStyle(WindowHandle window) {
  // Unlike IsVisible, a child that has WS_VISIBLE inside a hidden parent answers true here.
  return (GetWindowLongW(ToHwnd(window), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Win32WindowSystem::IsEnabled(WindowHandle window) { return IsWindowEnabled(ToHwnd(window)); }
bool Win32WindowSystem::IsMinimized(WindowHandle window) { return IsIconic(ToHwnd(window)); }

bool Win32WindowSystem::IsMdiChild(WindowHandle window) {
  return (GetWindowLongW(ToHwnd(window), GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
}

WindowHandle Win32WindowSystem::Parent(WindowHandle window) { return FromHwnd(GetParent(ToHwnd(window))); }

WindowHandle Win32WindowSystem::Owner(WindowHandle window) { return FromHwnd(GetWindow(ToHwnd(window), GW_OWNER)); }

// Only the existence of a first child is tested; its handle is dropped.
bool Win32WindowSystem::HasChildWindow(WindowHandle window) { return GetWindow(ToHwnd(window), GW_CHILD) != nullptr; }

WindowRect Win32WindowSystem::Rect(WindowHandle window) {
  RECT rect{};
  // A failed read gives the all-zero rectangle.
  if (!GetWindowRect(ToHwnd(window), &rect)) return {};
  return FromRect(rect);
}

WindowRect Win32WindowSystem::ClientRect(WindowHandle window) {
  RECT rect{};
  if (!GetClientRect(ToHwnd(window), &rect)) return {};
  // GetClientRect always has left and top at 0, so right and bottom are the client width and
  // height. Example: a client area of 0,0,800,600 whose origin maps to (100,50) gives
  // {100,50,900,650}.
  POINT origin{0, 0};
  ClientToScreen(ToHwnd(window), &origin);
  return {static_cast<int>(origin.x), static_cast<int>(origin.y), static_cast<int>(origin.x + rect.right),
          static_cast<int>(origin.y + rect.bottom)};
}

WindowHandle Win32WindowSystem::Foreground() { return FromHwnd(GetForegroundWindow()); }

std::uint32_t Win32WindowSystem::ProcessId(WindowHandle window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(ToHwnd(window), &processId);
  return processId;
}

WindowHandle Win32WindowSystem::WindowAt(ScreenPosition point) {
  return FromHwnd(WindowFromPoint(POINT{point.x, point.y}));
}

WindowHandle Win32WindowSystem::InnermostWindowAt(ScreenPosition point) {
  HWND window = WindowFromPoint(POINT{point.x, point.y});
  // WindowFromPoint skips disabled children; step down to the innermost one.
  for (int depth = 0; window && depth < 100; ++depth) {
    POINT client{point.x, point.y};
    ScreenToClient(window, &client);
    // CWP_SKIPINVISIBLE skips hidden children but not disabled ones, so disabled controls can be
    // returned here.
    HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    // A null result means the point lies outside the window; the window itself means no child is
    // there. Either case ends the descent.
    if (!child || child == window) break;
    window = child;
  }
  return FromHwnd(window);
}

ScreenPosition Win32WindowSystem::Cursor() {
  POINT point{};
  // If GetCursorPos fails, (0,0) is returned.
  if (!GetCursorPos(&point)) return {};
  return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

std::uintptr_t Win32WindowSystem::MenuBar(WindowHandle window) {
  return IsWindow(window) ? reinterpret_cast<std::uintptr_t>(GetMenu(ToHwnd(window))) : 0;
}

std::uintptr_t Win32WindowSystem::SystemMenu(WindowHandle window) {
  // With FALSE the current window menu is returned, not reset to the default.
  return IsWindow(window) ? reinterpret_cast<std::uintptr_t>(GetSystemMenu(ToHwnd(window), FALSE)) : 0;
}

}  // namespace kobu::platform::win32

namespace kobu::platform {

// The caller owns the returned object.
std::unique_ptr<WindowSystem> CreateWindowSystem() { return std::make_unique<win32::Win32WindowSystem>(); }

}  // namespace kobu::platform
