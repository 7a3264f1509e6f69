#pragma once
// The wall clock in the user's time zone, as the system reports it.

#include <cstdint>

namespace kobu::platform {

struct LocalDateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;  // 1-12
  std::int32_t day = 0;    // 1-31
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
};

LocalDateTime LocalNow();

}  // namespace kobu::platform
