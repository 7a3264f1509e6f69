#pragma once
// Built-ins that run commands and ask or tell the system: DOSCMD, KINDOFOS,
// CPUUSERATE, POFF.

#include <cstdint>

#include "builtins/builtin_args.h"
#include "platform/system_info.h"

namespace kobu {

void BuiltinDoscmd(BuiltinCall& call);
void BuiltinKindOfOs(BuiltinCall& call);
void BuiltinCpuUseRate(BuiltinCall& call);
void BuiltinPoff(BuiltinCall& call);

// KINDOFOS's code for a Windows version (95 = 1 ... Windows 7 = 22, later
// versions continue the formula).
std::int32_t WindowsVersionCode(const platform::OsVersion& version);

// The P_ operation bits of POFF.
namespace power_bits {
inline constexpr std::int64_t kForce = 8;
inline constexpr std::int64_t kPowerOff = 16;
inline constexpr std::int64_t kShutdown = 32;
inline constexpr std::int64_t kReboot = 64;
inline constexpr std::int64_t kLogoff = 128;
inline constexpr std::int64_t kSuspend = 256;
inline constexpr std::int64_t kSuspend2 = 512;
inline constexpr std::int64_t kMonitorPower = 1024;
inline constexpr std::int64_t kMonitorPower2 = 2048;
inline constexpr std::int64_t kMonitorPower3 = 4096;
inline constexpr std::int64_t kScreenSave = 8192;
inline constexpr std::int64_t kReexecute = 16384;
}  // namespace power_bits

}  // namespace kobu
