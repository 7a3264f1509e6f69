#pragma once
// Making a window the foreground window, as every input and item operation
// does before it acts, even where the system's foreground lock would refuse.

#include "automation/window_id_table.h"

namespace kobu {

class TUScript;

// One attempt, through the window system (attach to the foreground thread's
// input, set, detach, raise).
void ForceForeground(TUScript& engine, WindowHandle window);
// Tries harder: with the foreground-lock time-out lifted for the moment,
// through the program's main window, and for an MDI child its frame.
void BringToFront(TUScript& engine, WindowHandle window);

}  // namespace kobu
