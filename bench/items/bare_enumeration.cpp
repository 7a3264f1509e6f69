// The floor of control enumeration under Wine: the fixture's main window's
// descendants listed, and the cost of each question an enumeration can ask
// about them, one call per descendant. Each question about a window of
// another process is a round trip to the window server, so these figures
// bound what EnumControls can reach. Prints one line per question: the time
// for all descendants in milliseconds, the median and the best of the rounds
// (the best shows the floor on a busy machine).
//   bare_enumeration.exe  (the fixture's main window must be open)

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bare_peer.h"

namespace {

struct Times {
  double median;
  double best;
};

template <typename Question>
Times Measure(const std::vector<HWND>& children, Question question) {
  constexpr int kRounds = 15;
  std::vector<double> times;
  volatile long long sink = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double start = bare::Now();
    for (HWND child : children) sink = sink + static_cast<long long>(question(child));
    times.push_back(bare::Now() - start);
  }
  std::sort(times.begin(), times.end());
  return {times[kRounds / 2], times.front()};
}

template <typename Question>
void Report(const char* what, const std::vector<HWND>& windows, Question question) {
  const Times times = Measure(windows, question);
  std::printf("%s: %.2f ms (best %.2f)\n", what, times.median, times.best);
}

}  // namespace

int main() {
  HWND main = bare::FixtureWindow();
  if (!main) return 1;
  const std::vector<HWND> children = bare::Descendants(main);
  std::printf("descendants: %zu\n", children.size());
  const std::vector<HWND> one = {main};
  Report("listing (EnumChildWindows)", one, [](HWND window) { return bare::Descendants(window).size(); });
  Report("IsWindowVisible", children, [](HWND w) { return IsWindowVisible(w); });
  Report("IsWindowEnabled", children, [](HWND w) { return IsWindowEnabled(w); });
  Report("GetWindowLongW (style)", children, [](HWND w) { return GetWindowLongW(w, GWL_STYLE); });
  Report("GetAncestor (parent)", children,
         [](HWND w) { return reinterpret_cast<LONG_PTR>(GetAncestor(w, GA_PARENT)); });
  Report("GetClassLongW (atom)", children, [](HWND w) { return GetClassLongW(w, GCW_ATOM); });
  Report("RealGetWindowClassW", children, [](HWND w) {
    wchar_t name[256];
    return RealGetWindowClassW(w, name, 256);
  });
  Report("GetWindowRect", children, [](HWND w) {
    RECT rect;
    return GetWindowRect(w, &rect);
  });
  Report("GetWindowTextW", children, [](HWND w) {
    wchar_t text[256];
    return GetWindowTextW(w, text, 256);
  });
  Report("InternalGetWindowText", children, [](HWND w) {
    wchar_t text[256];
    return InternalGetWindowText(w, text, 256);
  });
  Report("GetWindowInfo", children, [](HWND w) {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    return GetWindowInfo(w, &info);
  });
  return 0;
}
