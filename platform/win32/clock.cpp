/*
 * Win32 clock: a 64-bit millisecond tick count and a plain sleep.
 */
#include "platform/clock.h"

#include <windows.h>

namespace kobu::platform {

std::uint64_t TickCount() { return GetTickCount64(); }

void SleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace kobu::platform
