/*
 * Turns the platform's window actions into Win32 calls. Show, SetTopmost, Place, Post and
 * ForceForeground first check the handle with IsWindow and do nothing for a handle that is no
 * window; Post returns false in that case. ForceForeground and CurrentCursor both attach to
 * another thread's input state for a single call and detach right after. The foreground-lock
 * time-out is read and set through SystemParametersInfoW.
 */
#include <windows.h>

#include "platform/win32/win32_window_system.h"

namespace kobu::platform::win32 {

namespace {

// Maximize maps to SW_SHOWMAXIMIZED, so the window is also shown and activated, not only enlarged.
int ShowCode(ShowCommand command) {
  switch (command) {
    case ShowCommand::Hide:
      return SW_HIDE;
    case ShowCommand::Show:
      return SW_SHOW;
    case ShowCommand::Minimize:
      return SW_MINIMIZE;
    case ShowCommand::Maximize:
      return SW_SHOWMAXIMIZED;
    case ShowCommand::Restore:
      return SW_RESTORE;
  }
  // Reached only for a value outside the five enumerators; such a value falls back to a plain
  // show.
  return SW_SHOW;
}

}  // namespace

void Win32WindowSystem::Show(WindowHandle window, ShowCommand command) {
  if (IsWindow(window)) ShowWindow(ToHwnd(window), ShowCode(command));
}

void Win32WindowSystem::SetTopmost(WindowHandle window, bool topmost) {
  if (!IsWindow(window)) return;
  // SWP_NOMOVE and SWP_NOSIZE make the zero position and size ignored, so only the Z order
  // changes.
  SetWindowPos(ToHwnd(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Win32WindowSystem::Place(WindowHandle window, WindowRect rect, bool move, bool size) {
  if (!IsWindow(window)) return;
  UINT flags = 0;
  if (!move) flags |= SWP_NOMOVE;
  if (!size) flags |= SWP_NOSIZE;
  // No SWP_NOZORDER is set, so every call raises the window. Example: move true, size false, rect
  // {10,20,110,220} puts the window at (10,20) and ignores the width 100 and height 200.
  SetWindowPos(ToHwnd(window), HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

bool Win32WindowSystem::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!IsWindow(window)) return false;
  // The message is only queued and not waited for; true means PostMessageW accepted it.
  return PostMessageW(ToHwnd(window), message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)) != 0;
}

void Win32WindowSystem::ForceForeground(WindowHandle window) {
  HWND target = ToHwnd(window);
  HWND foreground = GetForegroundWindow();
  // The window that is already in the foreground is left alone.
  if (!IsWindow(window) || foreground == target) return;
  // A thread that shares the foreground thread's input state may take the
  // foreground even where the foreground lock would refuse it.
  const DWORD targetThread = GetWindowThreadProcessId(target, nullptr);
  const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  // With no foreground window (thread 0), or one on the target's own thread, the input state is
  // already right and nothing is attached.
  const bool attach = foregroundThread != 0 && foregroundThread != targetThread;
  if (attach) AttachThreadInput(targetThread, foregroundThread, TRUE);
  SetForegroundWindow(target);
  // Detaching at once keeps the two threads from sharing input state after the switch.
  if (attach) AttachThreadInput(targetThread, foregroundThread, FALSE);
  // Runs whatever SetForegroundWindow answered, so the window is at least raised.
  BringWindowToTop(target);
}

unsigned Win32WindowSystem::ForegroundLockTimeout() {
  DWORD timeout = 0;
  // A failed query answers 0, which callers cannot tell apart from a zero time-out.
  if (!SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0)) return 0;
  return timeout;
}

// The SET form takes the milliseconds in the pointer argument itself, hence the casts; a failure
// is not reported.
void Win32WindowSystem::SetForegroundLockTimeout(unsigned milliseconds) {
  // Not written to the user profile: the setting lasts for this session only.
  SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(milliseconds)), 0);
}

std::array<std::uintptr_t, kSystemCursorCount> Win32WindowSystem::SystemCursors() {
  // The order is the numbering scripts see: index i is cursor number i + 1.
  static const wchar_t* const kCursors[kSystemCursorCount] = {
      IDC_APPSTARTING, IDC_ARROW,   IDC_CROSS,    IDC_HAND,   IDC_HELP,     IDC_IBEAM,  IDC_ICON,    IDC_NO,
      IDC_SIZE,        IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT};
  std::array<std::uintptr_t, kSystemCursorCount> cursors{};
  for (std::size_t i = 0; i < cursors.size(); ++i) {
    // A null instance loads the shared system cursor, so the handles are the same ones GetCursor
    // reports.
    cursors[i] = reinterpret_cast<std::uintptr_t>(LoadCursorW(nullptr, kCursors[i]));
  }
  return cursors;
}

std::uintptr_t Win32WindowSystem::CurrentCursor() {
  POINT point{};
  // If GetCursorPos fails, the point stays at (0,0).
  GetCursorPos(&point);
  HWND window = WindowFromPoint(point);
  // The cursor belongs to the input state of the window's thread: share it
  // for the moment of the query.
  const DWORD ownThread = GetCurrentThreadId();
  const DWORD windowThread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
  // With no window under the pointer, or one on this thread, no attach happens and GetCursor
  // reports this thread's own cursor.
  const bool attach = windowThread != 0 && windowThread != ownThread;
  if (attach) AttachThreadInput(ownThread, windowThread, TRUE);
  HCURSOR cursor = GetCursor();
  if (attach) AttachThreadInput(ownThread, windowThread, FALSE);
  return reinterpret_cast<std::uintptr_t>(cursor);
}

}  // namespace kobu::platform::win32
