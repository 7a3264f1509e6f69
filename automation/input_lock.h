#pragma once
// LOCKHARD's input lock: the user's keyboard and mouse are blocked while the
// script drives input. Dialogs, error messages and SCKEY's ALT combinations
// suspend it around themselves; the end of the run always lifts it.

#include "automation/window_id_table.h"

namespace kobu {

class TUScript;
class InputState;

// Blocks the user's input again (nothing unless InputLocked) and releases,
// at real-time priority, every key that reads as held, so that a key the user
// held when the lock came does not stay down. With a window, waits first for
// its program to be idle.
void ResumeInputLock(TUScript& engine, InputState& state, WindowHandle window);
// Unblocks the user's input (nothing unless InputLocked); with a window,
// waits afterwards for its program to be idle.
void SuspendInputLock(TUScript& engine, InputState& state, WindowHandle window);

}  // namespace kobu
