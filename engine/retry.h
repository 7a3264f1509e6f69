#pragma once
// A file that another program holds for a moment is tried again: so many
// times, so far apart, with the caller's windows kept alive in between.

#include <functional>

namespace kobu {

// What one attempt found: done, worth another try, or hopeless (the file is gone).
enum class Attempt { Done, Again, GiveUp };

struct RetryPolicy {
  int attempts = 10;
  unsigned waitMilliseconds = 80;
  // Runs after each wait: the caller's message pump. May be empty.
  std::function<void()> pump;
  // The wait itself; empty is the real sleep. Tests keep their own clock here.
  std::function<void(unsigned milliseconds)> sleep;
};

// Runs the attempt until it is done (true), gives up or runs out of attempts (false).
[[nodiscard]] bool Retry(const RetryPolicy& policy, const std::function<Attempt()>& attempt);
// The same for attempts that either succeed or may be tried again.
[[nodiscard]] bool Retry(const RetryPolicy& policy, const std::function<bool()>& attempt);

}  // namespace kobu
