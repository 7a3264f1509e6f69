#include "builtins/random_builtin.h"

#include <chrono>

#include "platform/clock.h"

namespace kobu {

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

std::uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  const std::uint64_t seed = nanoseconds ^ (platform::TickCount() << 32);
  return seed == 0 ? kGoldenGamma : seed;  // 0 marks an unseeded generator
}

// SplitMix64's output function: a weak counter becomes well-mixed bits.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t NextRandom(TUScript& engine) {
  std::uint64_t state = engine.RandomState.load();
  if (state == 0) {
    // Losing this race to another thread is fine: its seed is as good.
    engine.RandomState.compare_exchange_strong(state, ClockSeed());
  }
  return Mix(engine.RandomState.fetch_add(kGoldenGamma) + kGoldenGamma);
}

void BuiltinRandom(BuiltinCall& call) {
  const std::uint64_t bits = NextRandom(call.engine);
  if (call.args.ArgCount == 0) {
    // 53 random bits fill a double's mantissa: 0 <= r < 1.
    call.result = ScriptValue::Number(static_cast<double>(bits >> 11) * 0x1.0p-53);
    return;
  }
  const std::int32_t range = Int32Argument(call.args, 0);
  if (range <= 0) {
    call.result = ScriptValue::Int32(0);
    return;
  }
  // The high 32 bits scaled to the range: below it, with a bias under 2^-32 * range.
  const std::uint64_t scaled = (bits >> 32) * static_cast<std::uint64_t>(range) >> 32;
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(scaled));
}

}  // namespace kobu
