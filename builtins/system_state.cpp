/*
 * Holds the engine's SystemState: it creates it with the system power control, resets CPUUSERATE's
 * measurement when a run ends, and fetches it from the engine.
 */
#include "builtins/system_state.h"

#include "engine/engine.h"
#include "platform/verify.h"

namespace kobu {

SystemState::SystemState() : power_(platform::SystemPowerControl()) {}

// Resetting makes the next run start a fresh meter and wait for its first sample again.
void SystemState::OnRunEnd(TUScript&) {
  cpuMeter.reset();
  cpuMeasuring = false;
  cpuLoad = -1;
  cpuSampleTick = 0;
}

SystemState& SystemStateOf(const TUScript& engine) {
  SystemState* state = engine.Extension<SystemState>();
  // The extension must already be attached; a missing one fails verification.
  KOBU_VERIFY(state != nullptr);
  return *state;
}

}  // namespace kobu
