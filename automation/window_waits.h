#pragma once
// The waits of the window built-ins: a program becoming idle for input, and
// the short sleep with message processing that every window step takes.

#include "automation/window_id_table.h"

namespace kobu {

class TUScript;

// Waits up to `milliseconds` for the process of the window to become idle for
// input (not for the program's own windows); messages are processed before
// and after. True when the wait timed out.
bool WaitWindowIdle(TUScript& engine, WindowHandle window, unsigned milliseconds);

// Sleeps, letting script threads run, then PumpMessages(rounds).
void SleepAndPump(TUScript& engine, unsigned milliseconds, int rounds);

}  // namespace kobu
