#pragma once
// The engine lock: script threads share the engine, its caches and the
// globals, so exactly one thread executes script code at a time. The running
// thread gives the lock up around every wait (sleeps, message pumping, the
// hand-over to the main thread) and, when others are waiting, at its time
// slice. Waiters are served in arrival order, so a busy thread cannot starve
// the others.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kobu {

class EngineLock {
 public:
  // Takes the lock; the thread that holds it may take it again (depth count).
  void Acquire();
  // Gives up one level; the last one hands the lock to the next waiter.
  void Release();
  bool HeldByCurrentThread() const;
  bool HasWaiters() const;

  // Gives up every level the current thread holds and answers how many there
  // were (0 when it holds none); Restore takes them back.
  int ReleaseAll();
  void Restore(int depth);

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t serving_ = 0;
  std::thread::id owner_;
  int depth_ = 0;
};

}  // namespace kobu
