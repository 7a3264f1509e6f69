#include "builtins/sleep.h"

#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace kobu {

namespace {

// One pass of the wait; the stop button is heard within this time.
constexpr std::int64_t kPassMilliseconds = 50;

}  // namespace

void BuiltinSleep(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const double seconds = call.args.Numbers[0];
  if (seconds < 0) throw BuiltinFailure(MsgId::BuiltinRangeError);
  // The wait is handed to the system in milliseconds as a 32-bit count.
  const double requested = std::trunc(seconds * 1000);
  if (!(requested <= 2147483647.0)) throw BuiltinFailure(MsgId::BuiltinRangeError);
  const auto milliseconds = static_cast<std::int64_t>(requested);
  if (milliseconds == 0) {
    engine.PumpMessages(1);
    return;
  }
  const std::uint64_t start = platform::TickCount();
  engine.Sleep(static_cast<unsigned>(milliseconds % 100));
  // Twice as many 50 ms passes as the wait needs: the elapsed time decides,
  // the count only bounds the loop.
  std::int64_t passes = 2 * (milliseconds / 100);
  while (passes > 0) {
    if (engine.StopLevel > 0 || engine.RunFailed) return;
    engine.Sleep(static_cast<unsigned>(kPassMilliseconds));
    engine.PumpMessages(1);
    if (engine.Paused) continue;  // a paused run keeps the sleep from running out
    --passes;
    if (static_cast<std::int64_t>(platform::TickCount() - start) > milliseconds) break;
  }
  engine.PumpMessages(1);
}

}  // namespace kobu
