// The native build reads the version and the processor times of Linux, so
// that the built-ins that report them give real figures in tests.
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace kobu::platform {

namespace {

// Tick counts from the aggregate cpu line of /proc/stat.
struct CpuTimes {
  unsigned long long busy = 0;
  unsigned long long total = 0;
};

// Reads only the first line, the sum over all processors, and adds up to its first eight counters;
// false when the line is missing or every counter is zero.
bool ReadCpuTimes(CpuTimes& times) {
  std::ifstream stat("/proc/stat");
  std::string label;
  if (!(stat >> label) || label != "cpu") return false;
  unsigned long long field = 0;
  times = {};
  for (int index = 0; index < 8 && stat >> field; ++index) {
    times.total += field;
    if (index != 3 && index != 4) times.busy += field;  // idle and iowait are not load
  }
  return times.total > 0;
}

class ProcStatMeter final : public CpuLoadMeter {
 public:
  explicit ProcStatMeter(CpuTimes first) : previous_(first) {}
  // The load since the previous sample (for the first call, since StartCpuLoadMeter): totals 1000
  // then 1400 and busy 200 then 300 give 100 × 100 / 400 = 25.
  Result<double> Sample() override {
    CpuTimes now;
    if (!ReadCpuTimes(now)) return KOBU_FAILURE("read /proc/stat", errno);
    const unsigned long long total = now.total - previous_.total;
    const unsigned long long busy = now.busy - previous_.busy;
    previous_ = now;
    // Two samples within one tick have no elapsed total and give 0 instead of dividing by zero.
    return total == 0 ? 0.0 : 100.0 * static_cast<double>(busy) / static_cast<double>(total);
  }

 private:
  CpuTimes previous_;
};

}  // namespace

OsVersion QueryOsVersion() {
  OsVersion version;
  version.platformId = 2;
  version.is64Bit = sizeof(void*) == 8;
  utsname names{};
  if (uname(&names) == 0) {
    unsigned major = 0, minor = 0, build = 0;
    // A release such as "6.8.0-generic" gives 6, 8 and 0; with only two numbers the build stays 0,
    // and with fewer every version number keeps its default.
    if (std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build) >= 2) {
      version.major = major;
      version.minor = minor;
      version.build = build;
    }
  }
  return version;
}

Result<std::unique_ptr<CpuLoadMeter>> StartCpuLoadMeter() {
  CpuTimes first;
  if (!ReadCpuTimes(first)) return KOBU_FAILURE("read /proc/stat", errno);
  return std::unique_ptr<CpuLoadMeter>(std::make_unique<ProcStatMeter>(first));
}

}  // namespace kobu::platform
