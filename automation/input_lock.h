#pragma once
// LOCKHARD's input lock: the user's keyboard and mouse are blocked while the
// script drives input. Dialogs, error messages and SCKEY's ALT combinations
// suspend it around themselves; the end of the run always lifts it.

namespace kobu {

class TUScript;
class InputState;

// Blocks the user's input again (nothing unless InputLocked) and releases,
// at real-time priority, every key that reads as held, so that a key the user
// held when the lock came does not stay down.
void ResumeInputLock(TUScript& engine, InputState& state);
// Unblocks the user's input (nothing unless InputLocked).
void SuspendInputLock(TUScript& engine, InputState& state);

}  // namespace kobu
