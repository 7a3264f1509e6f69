#pragma once
// A scripted desktop for the native build and the tests: windows are records
// that a test adds, changes and closes; everything done to a window is
// recorded as a line of text, so that a test can see what an operation did.

#include <map>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kobu::platform {

struct FakeWindow {
  std::u16string title;
  std::u16string className;
  std::u16string realClassName;  // empty: the class name
  WindowHandle parent = kNoWindow;
  WindowHandle owner = kNoWindow;
  bool visible = true;
  bool enabled = true;
  bool minimized = false;
  bool mdiChild = false;
  bool topmost = false;
  WindowRect rect{0, 0, 100, 100};
  std::uint32_t processId = 1;
  std::uintptr_t menuBar = 0;
};

class FakeWindowSystem final : public WindowSystem {
 public:
  // Adds a window at the bottom of its siblings' Z order; answers its handle.
  WindowHandle Add(FakeWindow window);
  // Adds a window at the top of the Z order.
  WindowHandle AddOnTop(FakeWindow window);
  // Closes the window and its descendants; their handles stop being windows.
  void Close(WindowHandle window);
  FakeWindow& Get(WindowHandle window) { return windows_.at(window); }
  void SetForeground(WindowHandle window) { foreground_ = window; }
  void SetCursor(ScreenPosition position) { cursor_ = position; }
  // Windows that ForceForeground leaves alone (the foreground lock in force).
  std::vector<WindowHandle> refusesForeground;
  // What was done: "show 3 restore", "place 3 10 20 300 200 move size", ...
  std::vector<std::string> actions;
  unsigned lockTimeout = 200000;
  int enumerations = 0;  // TopLevelWindows calls: one per search try

  std::vector<WindowHandle> TopLevelWindows() override;
  std::vector<WindowHandle> Descendants(WindowHandle parent) override;
  bool IsWindow(WindowHandle window) override { return windows_.contains(window); }
  std::u16string Text(WindowHandle window) override;
  std::u16string ClassName(WindowHandle window) override;
  std::u16string RealClassName(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool HasVisibleStyle(WindowHandle window) override { return IsWindow(window) && windows_[window].visible; }
  bool IsEnabled(WindowHandle window) override;
  bool IsMinimized(WindowHandle window) override;
  bool IsMdiChild(WindowHandle window) override;
  WindowHandle Parent(WindowHandle window) override;
  WindowHandle Owner(WindowHandle window) override;
  bool HasChildWindow(WindowHandle window) override;
  WindowRect Rect(WindowHandle window) override;
  WindowRect ClientRect(WindowHandle window) override;
  WindowHandle Foreground() override { return IsWindow(foreground_) ? foreground_ : kNoWindow; }
  std::uint32_t ProcessId(WindowHandle window) override;
  WindowHandle WindowAt(ScreenPosition point) override;
  WindowHandle InnermostWindowAt(ScreenPosition point) override;
  ScreenPosition Cursor() override { return cursor_; }
  std::uintptr_t MenuBar(WindowHandle window) override;
  std::uintptr_t SystemMenu(WindowHandle window) override { return IsWindow(window) ? window + 0x10000 : 0; }

  void Show(WindowHandle window, ShowCommand command) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void Place(WindowHandle window, WindowRect rect, bool move, bool size) override;
  bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void ForceForeground(WindowHandle window) override;
  unsigned ForegroundLockTimeout() override { return lockTimeout; }
  void SetForegroundLockTimeout(unsigned milliseconds) override;

  IdleWait WaitForInputIdle(WindowHandle window, unsigned milliseconds) override;
  std::u16string ProcessPath(std::uint32_t processId) override { return {}; }
  bool IsProcess64Bit(std::uint32_t processId) override { return false; }
  Result<std::unique_ptr<StartedProgram>> StartProgram(const ProgramStart& start) override;

  std::array<std::uintptr_t, kSystemCursorCount> SystemCursors() override;
  std::uintptr_t CurrentCursor() override { return cursorShape; }
  std::uintptr_t cursorShape = 0;

 private:
  void Record(const std::string& action) { actions.push_back(action); }
  std::vector<WindowHandle> ChildrenOf(WindowHandle parent) const;

  std::map<WindowHandle, FakeWindow> windows_;
  std::vector<WindowHandle> zOrder_;  // all windows, topmost first within each parent
  WindowHandle next_ = 0x100;
  WindowHandle foreground_ = kNoWindow;
  ScreenPosition cursor_;
};

}  // namespace kobu::platform
