#pragma once
// The GUI's own windows made known to the engine: window searches skip them,
// GETID's special titles name them, and screen captures move the stop window
// out of the picture.

#include <windows.h>

namespace kobu {
class TUScript;
}

namespace kobu::gui {

class StopWindow;

// The stop window must outlive the engine's runs (both live as long as the
// main window).
void ConnectOwnWindows(TUScript& engine, HWND main, HWND log, StopWindow& stop);

}  // namespace kobu::gui
