/*
 * Declares Win32WindowSystem, the Win32 implementation of WindowSystem, along with the conversions
 * between the platform's WindowHandle and HWND. Its overrides cover window queries, actions on
 * windows, calls about the processes and programs behind windows, and the system cursors. The
 * class has no fields, so no state carries over between calls.
 */
#pragma once
// The window system of the Win32 build (platform/window_system.h). Reading
// and enumeration are in window_reading.cpp, what acts on windows in
// window_actions.cpp, the programs behind windows in window_programs.cpp.

#include <windows.h>

#include "platform/window_system.h"

namespace kobu::platform::win32 {

// Reinterprets the platform handle as an HWND without any lookup; FromHwnd is the reverse cast.
inline HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// Marked final; every member declared here overrides a WindowSystem member.
class Win32WindowSystem final : public WindowSystem {
 public:
  std::vector<WindowHandle> TopLevelWindows() override;
  std::vector<WindowHandle> Descendants(WindowHandle parent) override;
  bool IsWindow(WindowHandle window) override;
  std::u16string Text(WindowHandle window) override;
  std::u16string ClassName(WindowHandle window) override;
  std::u16string RealClassName(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool HasVisibleStyle(WindowHandle window) override;
  bool IsEnabled(WindowHandle window) override;
  bool IsMinimized(WindowHandle window) override;
  bool IsMdiChild(WindowHandle window) override;
  WindowHandle Parent(WindowHandle window) override;
  WindowHandle Owner(WindowHandle window) override;
  bool HasChildWindow(WindowHandle window) override;
  WindowRect Rect(WindowHandle window) override;
  WindowRect ClientRect(WindowHandle window) override;
  WindowHandle Foreground() override;
  std::uint32_t ProcessId(WindowHandle window) override;
  WindowHandle WindowAt(ScreenPosition point) override;
  WindowHandle InnermostWindowAt(ScreenPosition point) override;
  ScreenPosition Cursor() override;
  std::uintptr_t MenuBar(WindowHandle window) override;
  std::uintptr_t SystemMenu(WindowHandle window) override;

  void Show(WindowHandle window, ShowCommand command) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void Place(WindowHandle window, WindowRect rect, bool move, bool size) override;
  bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void ForceForeground(WindowHandle window) override;
  unsigned ForegroundLockTimeout() override;
  void SetForegroundLockTimeout(unsigned milliseconds) override;

  IdleWait WaitForInputIdle(WindowHandle window, unsigned milliseconds) override;
  std::u16string ProcessPath(std::uint32_t processId) override;
  bool IsProcess64Bit(std::uint32_t processId) override;
  // Returns either the started program or a failure record.
  Result<std::unique_ptr<StartedProgram>> StartProgram(const ProgramStart& start) override;

  // One entry per system cursor, kSystemCursorCount in all.
  std::array<std::uintptr_t, kSystemCursorCount> SystemCursors() override;
  std::uintptr_t CurrentCursor() override;
};

}  // namespace kobu::platform::win32
