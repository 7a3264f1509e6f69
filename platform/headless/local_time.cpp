#include "platform/local_time.h"

#include <chrono>
#include <ctime>

namespace kobu::platform {

LocalDateTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const auto sinceEpoch = now.time_since_epoch();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  // localtime_r: script threads may read the clock at the same time.
  localtime_r(&seconds, &parts);
  LocalDateTime local;
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  // A leap second is shown as the last second of its minute.
  local.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  local.millisecond =
      static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
  if (local.millisecond < 0) local.millisecond += 1000;
  return local;
}

}  // namespace kobu::platform
