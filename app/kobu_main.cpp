// kobu.exe: the GUI entry point. The program itself is the shell's.

#include <windows.h>

#include "shell/win32/gui_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return kobu::gui::RunGuiProgram(instance); }
