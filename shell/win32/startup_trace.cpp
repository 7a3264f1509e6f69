/*
 * Records timed start-up phases when the KOBU_STARTUP_TRACE environment variable names a file, and
 * writes them there once. Times come from the performance counter. The constructor converts the
 * process creation time onto that counter so the first line shows when the process began.
 */
#include "shell/win32/startup_trace.h"

#include <cstdio>

#include "platform/win32/unique_handle.h"

namespace kobu::gui {

namespace {

constexpr wchar_t kTraceVariable[] = L"KOBU_STARTUP_TRACE";

LONGLONG Counter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

LONGLONG FileTimeValue(const FILETIME& time) {
  return (static_cast<LONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

StartupTrace::StartupTrace() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(kTraceVariable, buffer, MAX_PATH);
  // If the variable is unset or empty, or its value has MAX_PATH or more characters (the call then
  // returns the size needed), path_ stays empty.
  if (length == 0 || length >= MAX_PATH) return;
  path_.assign(buffer, length);
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  // The creation time is on the system clock: carried over to the counter by
  // how long ago it was.
  FILETIME created{};
  FILETIME unused{};
  FILETIME now{};
  const LONGLONG counterNow = Counter();
  GetSystemTimeAsFileTime(&now);
  if (GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused)) {
    const LONGLONG ago = FileTimeValue(now) - FileTimeValue(created);  // 100 ns units
    // Example: with frequency 10,000,000 and the process created 0.5 s ago (5,000,000 units),
    // created_ lies 5,000,000 counts before now.
    created_ = counterNow - ago * frequency_ / 10000000;
  }
  marks_.reserve(16);
}

void StartupTrace::Mark(const char* phase) {
  if (Enabled()) marks_.push_back({phase, Counter()});
}

void StartupTrace::Write() {
  // Only the first call writes. Each line gives the counter in milliseconds and then the phase,
  // starting with the creation line.
  if (!Enabled() || written_) return;
  written_ = true;
  std::string text;
  const auto line = [&](const char* phase, LONGLONG counter) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%.3f %s\r\n", static_cast<double>(counter) * 1000.0 / frequency_, phase);
    text += buffer;
  };
  line("process created", created_);
  for (const Entry& entry : marks_) line(entry.phase, entry.counter);
  platform::win32::UniqueHandle file(
      CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return;
  DWORD written = 0;
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace kobu::gui
