/*
 * Reentrant ticket lock: each new acquirer draws the next ticket and waits until serving_ reaches
 * it, so threads get the lock in arrival order. The owner taking it again only raises depth_;
 * releasing the last level advances serving_ and wakes every waiter.
 */
#include "engine/engine_lock.h"

namespace kobu {

void EngineLock::Acquire() {
  std::unique_lock<std::mutex> guard(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return;
  }
  const std::uint64_t ticket = nextTicket_++;
  turn_.wait(guard, [&] { return serving_ == ticket; });
  owner_ = self;
  depth_ = 1;
}

void EngineLock::Release() {
  std::lock_guard<std::mutex> guard(mutex_);
  // A thread that does not hold the lock changes nothing.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ > 0) return;
  owner_ = std::thread::id();
  ++serving_;
  turn_.notify_all();
}

bool EngineLock::HeldByCurrentThread() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return depth_ > 0 && owner_ == std::this_thread::get_id();
}

bool EngineLock::HasWaiters() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // The holder's own ticket is the one being served.
  return nextTicket_ - serving_ > (depth_ > 0 ? 1u : 0u);
}

int EngineLock::ReleaseAll() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
  const int depth = depth_;
  depth_ = 0;
  owner_ = std::thread::id();
  ++serving_;
  turn_.notify_all();
  return depth;
}

// Acquire draws a new ticket and sets depth 1, which is then overwritten with the saved count:
// ReleaseAll returning 3 and Restore(3) leaves depth 3.
void EngineLock::Restore(int depth) {
  if (depth <= 0) return;
  Acquire();
  std::lock_guard<std::mutex> guard(mutex_);
  depth_ = depth;
}

}  // namespace kobu
