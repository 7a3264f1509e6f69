// kobu.exe: the GUI entry point. The main window comes with the shell.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
