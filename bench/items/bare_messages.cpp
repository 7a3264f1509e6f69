// Cross-process message round trips under Wine, without kobu: WM_GETTEXT sent
// to each descendant of the fixture's main window, rounds back to back and
// rounds after a pause. Shows how much of a control-item call's time is the
// system's own cost of asking another program's windows, and whether that
// cost depends on the pause before a call.
//   bare_messages.exe  (the fixture's main window must be open)

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

double Now() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return now.QuadPart * 1000.0 / frequency.QuadPart;
}

}  // namespace

int main() {
  HWND main = FindWindowW(L"KobuFixture", L"Kobu Fixture");
  if (!main) return 1;
  std::vector<HWND> children;
  EnumChildWindows(main, Collect, reinterpret_cast<LPARAM>(&children));
  constexpr int kRounds = 20;
  for (const int pause : {0, 5, 20, 0}) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
      if (pause > 0) Sleep(pause);
      const double start = Now();
      for (HWND child : children) {
        wchar_t text[256];
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &answer);
      }
      times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("WM_GETTEXT to %zu controls, %d ms pause before each round: median %.2f ms, best %.2f\n",
                children.size(), pause, times[kRounds / 2], times.front());
  }
  return 0;
}
