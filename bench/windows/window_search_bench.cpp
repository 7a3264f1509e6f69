// How long GETID takes to find an existing window by its exact title among
// about a hundred top-level windows, against the floor of any search: one
// bare enumeration of the top-level windows with their titles and classes.
// Also STATUS of a window's position. Medians of many calls, under Wine:
//
//   wine build/win32/bench/windows/window_search_bench.exe build/win32/tests/e2e/kobu_fixture.exe

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/host.h"
#include "shell/engine_setup.h"

namespace {

// Starts the fixture with a hundred extra top-level windows and waits until the last of them
// exists. It then times three things, each as a median of repeated calls: a bare EnumWindows pass
// reading titles and classes, GETID by exact title, and STATUS on the ID that was found. BenchHost
// drains the message queue and prints engine messages to stderr. The exit code is 1 when GETID
// found no window.
constexpr int kExtraWindows = 100;
constexpr int kRounds = 300;

class BenchHost final : public kobu::platform::Host {
 public:
  // Messages are dispatched without TranslateMessage, since nothing here depends on character
  // messages.
  void ProcessMessages() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  void WriteOutput(std::u16string_view) override {}
  void ShowMessage(std::u16string_view text, std::u16string_view) override {
    // The cast works because wchar_t is 16 bits wide on Windows, so the char16_t text prints
    // through %ls.
    std::fwprintf(stderr, L"%ls\n", reinterpret_cast<const wchar_t*>(std::u16string(text).c_str()));
  }
};

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  // Gives seconds; Median multiplies each difference by 1000 to get milliseconds.
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Median milliseconds of one call.
double Median(int rounds, const std::function<void()>& call) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const double start = Now();
    call();
    times.push_back((Now() - start) * 1000);
  }
  std::ranges::sort(times);
  // With 300 rounds this is the element at index 150, the upper of the two middle values.
  return times[times.size() / 2];
}

BOOL CALLBACK ReadWindow(HWND window, LPARAM count) {
  wchar_t title[256];
  wchar_t className[256];
  GetWindowTextW(window, title, 256);
  GetClassNameW(window, className, 256);
  // The title and class are read only so that each window costs what a search pays; the count is
  // the only result.
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int TopLevelCount() {
  int count = 0;
  EnumWindows(ReadWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: window_search_bench FIXTURE.EXE\n");
    return 2;
  }
  // The path is quoted so that a fixture path containing spaces stays one argument.
  std::wstring command =
      L"\"" + std::wstring(argv[1]) + L"\" --log NUL --windows main --extra " + std::to_wstring(kExtraWindows);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fwprintf(stderr, L"cannot start the fixture (%lu)\n", GetLastError());
    return 1;
  }
  const std::wstring last = L"Kobu Fixture Extra " + std::to_wstring(kExtraWindows);
  // Polls at most 300 times, 50 ms apart (about 15 seconds). If the window never appears, the run
  // goes on and GETID may answer 0.
  for (int wait = 0; wait < 300 && !FindWindowW(L"KobuFixtureExtra", last.c_str()); ++wait) Sleep(50);

  BenchHost host;
  kobu::TUScript engine(host, kobu::Language::English);
  kobu::EquipEngine(engine, {});
  engine.Load({});
  auto evaluate = [&](std::u16string_view text) { return engine.Evaluate(text, engine.GlobalFrame); };
  const std::u16string search = u"GETID(\"Kobu Fixture Extra 50\")";
  const double id = evaluate(search).NumberValue();
  // The ID found once here is written into the STATUS text, so that each timed STATUS call only
  // looks up the position.
  const std::u16string status = u"STATUS(" + kobu::NumberToText(id) + u", ST_X)";

  const int windows = TopLevelCount();
  const double enumeration = Median(kRounds, [] { TopLevelCount(); });
  const double getId = Median(kRounds, [&] { evaluate(search); });
  // This median is taken over 3000 calls rather than 300.
  const double position = Median(kRounds * 10, [&] { evaluate(status); });
  std::wprintf(L"top-level windows: %d (window ID %g)\n", windows, id);
  std::wprintf(L"bare enumeration with titles and classes: median %.3f ms\n", enumeration);
  std::wprintf(L"GETID by exact title: median %.3f ms (%.2f x the enumeration)\n", getId, getId / enumeration);
  std::wprintf(L"STATUS(ID, ST_X): median %.4f ms\n", position);

  // The fixture is terminated rather than asked to close.
  TerminateProcess(process.hProcess, 0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // An ID of 0 or below means GETID found nothing, and the run exits with 1.
  return id > 0 ? 0 : 1;
}
