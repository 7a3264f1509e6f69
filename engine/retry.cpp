/*
 * Runs an attempt up to policy.attempts times, waiting between tries with the policy's sleep (or
 * the platform sleep when it is empty) and then running its pump; the bool overload maps false to
 * Again, so it never gives up early.
 */
#include "engine/retry.h"

#include "platform/clock.h"

namespace kobu {

bool Retry(const RetryPolicy& policy, const std::function<Attempt()>& attempt) {
  for (int n = 0; n < policy.attempts; ++n) {
    // Only later tries wait: 10 attempts mean at most 9 waits, and zero attempts fail at once.
    if (n > 0) {
      if (policy.sleep) {
        policy.sleep(policy.waitMilliseconds);
      } else {
        platform::SleepMilliseconds(policy.waitMilliseconds);
      }
      if (policy.pump) policy.pump();
    }
    switch (attempt()) {
      case Attempt::Done:
        return true;
      case Attempt::GiveUp:
        return false;
      case Attempt::Again:
        break;
    }
  }
  return false;
}

bool Retry(const RetryPolicy& policy, const std::function<bool()>& attempt) {
  return Retry(policy, [&attempt] { return attempt() ? Attempt::Done : Attempt::Again; });
}

}  // namespace kobu
