#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace kobu::platform {

std::uint64_t TickCount() {
  // The coarse clock (a few milliseconds of resolution, like the Windows tick
  // count) costs a fraction of the precise one, and every statement reads it.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void SleepMilliseconds(unsigned milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal must not cut the wait short.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace kobu::platform
