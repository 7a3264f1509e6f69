#pragma once
// Cheap clocks and sleeping.

#include <cstdint>

namespace kobu::platform {

// Milliseconds from an arbitrary start; cheap enough to read every statement.
std::uint64_t TickCount();

void SleepMilliseconds(unsigned milliseconds);

}  // namespace kobu::platform
