// Waits shared by the built-ins: the compensated wait and the input lock.

#include <algorithm>

#include "builtins/dispatch.h"
#include "platform/clock.h"

namespace kobu {

namespace {

// Long waits are sliced so that the stop button is heard within this time.
constexpr std::int64_t kWaitSlice = 50;

}  // namespace

std::int64_t CompensatedMilliseconds(std::int64_t requested, std::int64_t gap) {
  const std::int64_t remaining = requested - gap;
  if (remaining > 0) return remaining;
  return remaining >= -9 ? 1 : 0;
}

void CompensatedWait(TUScript& engine, std::int64_t requested) {
  std::int64_t remaining = CompensatedMilliseconds(requested, engine.BuiltinGap);
  while (remaining > 0) {
    const std::int64_t slice = std::min(remaining, kWaitSlice);
    engine.Sleep(static_cast<unsigned>(slice));
    remaining -= slice;
    if (remaining <= 0) break;
    engine.PumpMessages(1);
    if (engine.StopLevel > 0 || engine.RunFailed) break;
  }
}

InputBusyGuard::InputBusyGuard(TUScript& engine) : engine_(engine) {
  while (engine_.InputBusy.exchange(true)) {
    engine_.Sleep(2);
    engine_.PumpMessages(1);
  }
}

InputBusyGuard::~InputBusyGuard() { engine_.InputBusy = false; }

}  // namespace kobu
