#include "automation/bring_to_front.h"

#include "engine/engine.h"

namespace kobu {

void ForceForeground(TUScript& engine, WindowHandle window) {
  platform::WindowSystem& system = WindowsOf(engine).System();
  if (system.Foreground() == window) return;
  system.ForceForeground(window);
}

void BringToFront(TUScript& engine, WindowHandle window) {
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  if (!system.IsWindow(window)) return;
  ForceForeground(engine, window);
  if (system.Foreground() != window) {
    // The lock time-out is system-wide: it is lifted for this attempt only.
    const unsigned saved = system.ForegroundLockTimeout();
    system.SetForegroundLockTimeout(0);
    engine.PumpMessages(1);
    ForceForeground(engine, window);
    if (system.Foreground() != window) {
      engine.PumpMessages(1);
      // The system lets the foreground program hand the foreground on.
      const WindowHandle main = windows.GetOwnWindow(OwnWindow::Main);
      if (main != kNoWindow) ForceForeground(engine, main);
      engine.PumpMessages(1);
      ForceForeground(engine, window);
    }
    system.SetForegroundLockTimeout(saved);
  }
  if (system.IsMdiChild(window)) {
    // The MDI child's parent is the client area; the frame is one or two up.
    WindowHandle frame = system.Parent(window);
    for (int step = 0; step < 2 && frame != kNoWindow && system.Parent(frame) != kNoWindow; ++step) {
      frame = system.Parent(frame);
    }
    if (frame != kNoWindow) ForceForeground(engine, frame);
  }
}

}  // namespace kobu
