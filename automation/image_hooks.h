#pragma once
// The screen-image built-ins joined to the window and input layers of the
// engine: MOUSEORG's origin, window IDs, bringing a window to the front and
// the input lock. The stop window is the GUI's to add.

namespace kobu {

class TUScript;

// Needs the window table and the input state attached (InstallAutomation,
// InstallInput).
void ConnectImageHooks(TUScript& engine);

}  // namespace kobu
