#pragma once
// kobu.exe: the GUI program from its command line to its exit status.

#include <windows.h>

namespace kobu::gui {

// Creates the main window (with the engine, the stop window and the log
// window), runs the message loop until it closes and answers the exit status.
int RunGuiProgram(HINSTANCE instance);

}  // namespace kobu::gui
