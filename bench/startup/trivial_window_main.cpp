// The second yardstick of the start-up benchmark: a Win32 program that shows
// one window, lets it paint and ends. Under Wine the first window of a process
// costs the connection to the X display and the theme; kobu.exe pays that too.

#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"KobuTrivialWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"KobuTrivialWindow", L"trivial", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, instance, nullptr);
  UpdateWindow(window);
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  DestroyWindow(window);
  return 0;
}
