#pragma once
// The windows of the desktop as the automation layer sees them: enumeration,
// what a window says about itself, what can be done to it as a whole, and the
// programs behind windows. The Win32 build implements it with the system's
// calls; the native build with a scripted window list (FakeWindowSystem) on
// which the search logic is tested.
//
// A window handle is a plain number (0 for none), as scripts see it. Every
// call accepts a handle that is not (or no longer) a window and answers
// "nothing": an empty text, false, 0, an empty rectangle.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"

namespace kobu::platform {

using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const WindowRect&) const = default;
};

enum class ShowCommand { Hide, Show, Minimize, Maximize, Restore };

// The outcome of waiting for a process to become idle for input.
enum class IdleWait { Idle, TimedOut, Failed };

// The system cursors in the order MUSCUR numbers them (its result - 1).
inline constexpr int kSystemCursorCount = 16;

struct ProgramStart {
  std::u16string commandLine;
  std::u16string workingDirectory;  // empty: the caller's
  std::optional<ScreenPosition> position;
  std::optional<ScreenPosition> size;  // x = width, y = height
};

// A program this process started; the handles are released with it.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
  virtual std::uint32_t ProcessId() const = 0;
  virtual IdleWait WaitForInputIdle(unsigned milliseconds) = 0;
  // The exit code once the program has ended; nothing while it runs.
  virtual std::optional<std::uint32_t> ExitCode() = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // ---- enumeration
  // Top-level windows in Z order, topmost first.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  // Every descendant of parent (children, their children...), parents before
  // their children, siblings in Z order.
  virtual std::vector<WindowHandle> Descendants(WindowHandle parent) = 0;

  // ---- reading
  virtual bool IsWindow(WindowHandle window) = 0;
  // The window text as the system gives it, at most 255 characters.
  virtual std::u16string Text(WindowHandle window) = 0;
  // The class name as registered, in the case the system returns.
  virtual std::u16string ClassName(WindowHandle window) = 0;
  // The base class of superclassed standard controls where the system knows
  // it (else the registered class).
  virtual std::u16string RealClassName(WindowHandle window) = 0;
  // Visible on screen: the window and all its ancestors have the visible style.
  virtual bool IsVisible(WindowHandle window) = 0;
  // The window's own visible style bit, whatever its ancestors say.
  virtual bool HasVisibleStyle(WindowHandle window) = 0;
  virtual bool IsEnabled(WindowHandle window) = 0;
  virtual bool IsMinimized(WindowHandle window) = 0;
  virtual bool IsMdiChild(WindowHandle window) = 0;
  // The parent of a child window, the owner of an owned top-level one.
  virtual WindowHandle Parent(WindowHandle window) = 0;
  virtual WindowHandle Owner(WindowHandle window) = 0;
  virtual bool HasChildWindow(WindowHandle window) = 0;
  // The window rectangle in screen coordinates.
  virtual WindowRect Rect(WindowHandle window) = 0;
  // The client area in screen coordinates.
  virtual WindowRect ClientRect(WindowHandle window) = 0;
  virtual WindowHandle Foreground() = 0;
  virtual std::uint32_t ProcessId(WindowHandle window) = 0;
  // The window at a screen point, and the innermost (child) window there.
  virtual WindowHandle WindowAt(ScreenPosition point) = 0;
  virtual WindowHandle InnermostWindowAt(ScreenPosition point) = 0;
  virtual ScreenPosition Cursor() = 0;
  // Menu handles as numbers, 0 when the window has none.
  virtual std::uintptr_t MenuBar(WindowHandle window) = 0;
  virtual std::uintptr_t SystemMenu(WindowHandle window) = 0;

  // ---- acting
  virtual void Show(WindowHandle window, ShowCommand command) = 0;
  virtual void SetTopmost(WindowHandle window, bool topmost) = 0;
  // Moves (when move) and sizes (when size) the window and puts it at the top
  // of the Z order.
  virtual void Place(WindowHandle window, WindowRect rect, bool move, bool size) = 0;
  virtual bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // One attempt to make the window the foreground window: attach to the input
  // of the foreground window's thread, set it, detach, raise it.
  virtual void ForceForeground(WindowHandle window) = 0;
  // The system's foreground-lock time-out (milliseconds).
  virtual unsigned ForegroundLockTimeout() = 0;
  virtual void SetForegroundLockTimeout(unsigned milliseconds) = 0;

  // ---- the programs behind windows
  // Waits up to `milliseconds` for the window's process to become idle for
  // input (opened with full access).
  virtual IdleWait WaitForInputIdle(WindowHandle window, unsigned milliseconds) = 0;
  // The executable of a process, empty when it cannot be read.
  virtual std::u16string ProcessPath(std::uint32_t processId) = 0;
  // True when the system is 64-bit and the process is a 64-bit one.
  virtual bool IsProcess64Bit(std::uint32_t processId) = 0;
  virtual Result<std::unique_ptr<StartedProgram>> StartProgram(const ProgramStart& start) = 0;

  // ---- cursor shapes (MUSCUR)
  virtual std::array<std::uintptr_t, kSystemCursorCount> SystemCursors() = 0;
  // The cursor shown by the thread of the window under the mouse pointer.
  virtual std::uintptr_t CurrentCursor() = 0;
};

// The window system of this build: the real one on Windows, an empty scripted
// list in the native build.
std::unique_ptr<WindowSystem> CreateWindowSystem();

}  // namespace kobu::platform
