#include "platform/local_time.h"

#include <windows.h>

namespace kobu::platform {

LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LocalDateTime local;
  local.year = now.wYear;
  local.month = now.wMonth;
  local.day = now.wDay;
  local.hour = now.wHour;
  local.minute = now.wMinute;
  local.second = now.wSecond;
  local.millisecond = now.wMilliseconds;
  return local;
}

}  // namespace kobu::platform
