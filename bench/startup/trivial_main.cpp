// The yardstick of the start-up benchmark: a Win32 GUI program that does
// nothing, so that what kobu.exe and kobuc.exe add to a process start shows.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
