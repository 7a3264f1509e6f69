#pragma once
// The run state of the process and system built-ins: the power control that
// POFF drives (tests put a recording one in), the processor-load measurement
// that CPUUSERATE keeps running until the run ends, and the shell's hook for
// the re-execution request.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/engine_extension.h"
#include "platform/power.h"
#include "platform/system_info.h"

namespace kobu {

class SystemState final : public EngineExtension {
 public:
  SystemState();

  platform::PowerControl& Power() { return *power_; }
  void UsePowerControl(std::unique_ptr<platform::PowerControl> power) { power_ = std::move(power); }
  // POFF(P_KOBU_REEXEC) goes to the engine's host (the GUI shell re-executes
  // the program; argument: run the script again); tests put a hook here instead.
  std::function<void(bool)> requestReexecute;

  // CPUUSERATE's measurement.
  std::unique_ptr<platform::CpuLoadMeter> cpuMeter;
  bool cpuMeasuring = false;  // started (the first sample may still be pending)
  std::int32_t cpuLoad = -1;  // the stored value; -1 until the first sample
  std::uint64_t cpuSampleTick = 0;

  void OnRunEnd(TUScript& engine) override;

 private:
  std::unique_ptr<platform::PowerControl> power_;
};

// The engine's SystemState (InstallBuiltinLibrary attaches one).
SystemState& SystemStateOf(const TUScript& engine);

}  // namespace kobu
