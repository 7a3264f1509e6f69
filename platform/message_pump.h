#pragma once
// The window messages of the calling thread: dialogs, COM objects and the
// windows a script opens live on the thread that runs the script.

namespace kobu::platform {

// Dispatches every message pending for the calling thread and returns; never
// waits. Expensive under Wine (an empty check costs ~45 us): time-slice it.
void ProcessThreadMessages();

}  // namespace kobu::platform
