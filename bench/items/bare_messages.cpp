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

#include "bare_peer.h"

int main() {
  HWND main = bare::FixtureWindow();
  if (!main) return 1;
  const std::vector<HWND> children = bare::Descendants(main);
  constexpr int kRounds = 20;
  for (const int pause : {0, 5, 20, 0}) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
      if (pause > 0) Sleep(pause);
      const double start = bare::Now();
      for (HWND child : children) {
        wchar_t text[256];
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &answer);
      }
      times.push_back(bare::Now() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("WM_GETTEXT to %zu controls, %d ms pause before each round: median %.2f ms, best %.2f\n",
                children.size(), pause, times[kRounds / 2], times.front());
  }
  return 0;
}
