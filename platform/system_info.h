#pragma once
// What the system says about itself: its version and the processor load.

#include <cstdint>
#include <memory>

#include "platform/failure.h"

namespace kobu::platform {

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 0;  // 1: the 9x family, 2: the NT family
  bool workstation = true;       // a client system rather than a server
  bool is64Bit = false;          // the system (not this 32-bit program) is 64-bit
};

// The true version: not the one a compatibility shim would make up for a
// program without a manifest.
OsVersion QueryOsVersion();

// The total processor load, measured between two samples.
class CpuLoadMeter {
 public:
  virtual ~CpuLoadMeter() = default;
  // Takes a sample; the load between this one and the previous one, in percent
  // (a failure before two samples exist or when the counter cannot be read).
  virtual Result<double> Sample() = 0;
};

[[nodiscard]] Result<std::unique_ptr<CpuLoadMeter>> StartCpuLoadMeter();

}  // namespace kobu::platform
