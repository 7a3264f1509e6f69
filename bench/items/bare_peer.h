// What the bare peers of the control-item benchmark share: the fixture's main
// window's descendants and a millisecond clock on the performance counter.
#pragma once

#include <windows.h>

#include <vector>

namespace bare {

inline BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

inline double Now() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart * 1000.0 / frequency.QuadPart;
}

// The fixture's main window, or null when it is not open.
inline HWND FixtureWindow() { return FindWindowW(L"KobuFixture", L"Kobu Fixture"); }

inline std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace bare
