/*
 * Implements the KINDOFOS, CPUUSERATE and POFF built-ins: reading the Windows version, measuring
 * processor load, and driving suspend, display, re-execution and system exit. CPUUSERATE keeps its
 * meter, last figure and sample tick in the engine's SystemState. Its first call in a run waits to
 * measure, and later calls reuse the stored figure or refresh it. POFF reads a bit set in a fixed
 * order: suspend returns first, then a display operation returns, and otherwise re-execution and
 * the exit flags can both act in one call.
 */
#include "builtins/system_builtins.h"

#include <cmath>

#include "builtins/system_state.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/host.h"

namespace kobu {

namespace {

// CPUUSERATE: the first figure is measured over this time; later calls
// refresh the stored figure at most once a second and never wait.
constexpr unsigned kFirstMeasureMilliseconds = 600;
constexpr std::uint64_t kRefreshMilliseconds = 1000;

// After asking for suspend, the system's answer arrives as messages.
constexpr int kSuspendRounds = 6;
constexpr unsigned kSuspendRoundMilliseconds = 20;

// KINDOFOS items.
enum OsItem : std::int64_t { kWin64 = 1, kMajor = 2, kMinor = 3, kBuild = 4, kPlatform = 5 };

// Takes one sample and stores it rounded, so 37.5 becomes 38. The tick is updated even when the
// sample fails, so a failing meter is tried again at most once a second, and cpuLoad keeps its
// last value (or -1).
void StoreSample(SystemState& state) {
  if (!state.cpuMeter) return;
  platform::Result<double> load = state.cpuMeter->Sample();
  state.cpuSampleTick = platform::TickCount();
  if (load) state.cpuLoad = static_cast<std::int32_t>(std::lround(load.value()));
}

// P_MONIPOWER .. P_SCREENSAVE: only the first one set is done.
bool DisplayOperation(platform::PowerControl& power, std::int64_t bits) {
  using namespace power_bits;
  // This chain is why only the first set bit acts: kMonitorPower wins over kScreenSave when both
  // are given. Returning false lets POFF go on to re-execution and exit.
  if (bits & kMonitorPower) {
    (void)power.SetMonitorPower(1);
  } else if (bits & kMonitorPower2) {
    (void)power.SetMonitorPower(2);
  } else if (bits & kMonitorPower3) {
    (void)power.SetMonitorPower(-1);
    (void)power.KeepDisplayOn();
  } else if (bits & kScreenSave) {
    (void)power.StartScreenSaver();
  } else {
    return false;
  }
  return true;
}

std::uint32_t ExitFlags(std::int64_t bits) {
  using namespace power_bits;
  // A zero bit set means power off.
  if (bits == 0) bits = kPowerOff;
  std::uint32_t flags = 0;
  if (bits & kForce) flags |= platform::kExitForce;
  if (bits & kPowerOff) flags |= platform::kExitShutdown | platform::kExitPowerOff;
  if (bits & kShutdown) flags |= platform::kExitShutdown;
  if (bits & kReboot) flags |= platform::kExitReboot;
  // P_LOGOFF adds the log-off value, which is 0: alone it asks for nothing.
  return flags;
}

}  // namespace

// Worked example for 6.1: the formula gives 1 + 60 - 40 = 21, and a workstation becomes 22.
// Version 10.0 gives 60, which neither adjustment touches.
std::int32_t WindowsVersionCode(const platform::OsVersion& version) {
  const auto major = static_cast<std::int32_t>(version.major);
  const auto minor = static_cast<std::int32_t>(version.minor);
  // For platform 1, 4.0 gives 1, minor 10 gives 2, and minor 90 gives 3.
  if (version.platformId == 1) {
    if (major == 4 && minor == 0) return 1;
    return minor <= 19 ? 2 : 3;
  }
  // 5.1 gives 12 + 1 = 13, while every 4.x gives 11 because the minor is only added from 12
  // upward.
  if (major <= 5) {
    const std::int32_t code = major + 7;
    return code >= 12 ? code + minor : code;
  }
  std::int32_t code = minor + major * 10 - 40;
  // A non-workstation 6.0 is moved to 21, so 6.0 and 6.1 servers share 21.
  if (code == 20 && !version.workstation) {
    code = 21;
  } else if (code == 21 && version.workstation) {
    code = 22;
  }
  return code;
}

void BuiltinKindOfOs(BuiltinCall& call) {
  const platform::OsVersion version = platform::QueryOsVersion();
  // Any item number other than 1 to 5, including 0, returns the version code.
  switch (call.args.Integers[0]) {
    case kWin64:
      call.result = ScriptValue::Bool(version.is64Bit);
      return;
    case kMajor:
      call.result = ScriptValue::Number(version.major);
      return;
    case kMinor:
      call.result = ScriptValue::Number(version.minor);
      return;
    case kBuild:
      call.result = ScriptValue::Number(version.build);
      return;
    case kPlatform:
      call.result = ScriptValue::Number(version.platformId);
      return;
    default:
      call.result = ScriptValue::Int32(WindowsVersionCode(version));
      return;
  }
}

void BuiltinCpuUseRate(BuiltinCall& call) {
  SystemState& state = SystemStateOf(call.engine);
  // cpuMeasuring is set before the meter starts, so a failed start is not retried. cpuMeter stays
  // null, StoreSample does nothing, and the result stays -1 until the run ends.
  if (!state.cpuMeasuring) {
    state.cpuMeasuring = true;
    platform::Result<std::unique_ptr<platform::CpuLoadMeter>> meter = platform::StartCpuLoadMeter();
    if (meter) {
      state.cpuMeter = std::move(meter.value());
      // The meter needs an interval before its first sample, so the first call blocks for about
      // 600 ms while still pumping messages.
      call.engine.Sleep(kFirstMeasureMilliseconds);
      call.engine.PumpMessages(1);
      StoreSample(state);
    }
  } else if (platform::TickCount() - state.cpuSampleTick >= kRefreshMilliseconds) {
    StoreSample(state);
  }
  call.result = ScriptValue::Int32(state.cpuLoad);
}

void BuiltinPoff(BuiltinCall& call) {
  using namespace power_bits;
  const std::int64_t bits = call.args.Integers[0];
  SystemState& state = SystemStateOf(call.engine);
  platform::PowerControl& power = state.Power();
  (void)power.EnableShutdownPrivilege();
  if (bits & (kSuspend | kSuspend2)) {
    (void)power.Suspend((bits & kSuspend) == 0, (bits & kForce) != 0);
    // Six rounds of 20 ms give the system about 120 ms of pumped messages.
    for (int round = 0; round < kSuspendRounds; ++round) {
      call.engine.Sleep(kSuspendRoundMilliseconds);
      call.engine.PumpMessages(1);
    }
    return;
  }
  if (DisplayOperation(power, bits)) return;
  if (bits & kReexecute) {
    // The shell's host re-executes the program (the console runner's ignores it).
    const bool runAgain = call.args.Integers[1] != 0;
    if (state.requestReexecute) {
      state.requestReexecute(runAgain);
    } else {
      call.engine.host().RequestReExecute(runAgain);
    }
  }
  // This is also reached after a re-execution request, so one bit set can ask for both.
  if (const std::uint32_t flags = ExitFlags(bits); flags > 0) (void)power.ExitSystem(flags);
}

}  // namespace kobu
