/*
 * Wraps the system's wait for another program to become idle for input, and the engine's sleep
 * followed by message pumping. Only the idle wait releases the engine lock, so script threads can
 * run meanwhile.
 */
#include "automation/window_waits.h"

#include "engine/engine.h"

namespace kobu {

bool WaitWindowIdle(TUScript& engine, WindowHandle window, unsigned milliseconds) {
  WindowIdTable& windows = WindowsOf(engine);
  // The program's own windows answer false at once, as if they were idle.
  if (windows.IsOwnWindow(window)) return false;
  engine.PumpMessages(1);
  platform::IdleWait outcome;
  {
    // Script threads run while this thread waits on the other program.
    TUScript::Unlocked unlocked(engine);
    outcome = windows.System().WaitForInputIdle(window, milliseconds);
  }
  engine.PumpMessages(1);
  return outcome == platform::IdleWait::TimedOut;
}

void SleepAndPump(TUScript& engine, unsigned milliseconds, int rounds) {
  engine.Sleep(milliseconds);
  engine.PumpMessages(rounds);
}

}  // namespace kobu
