#pragma once
// Script threads: what each thread that runs script code keeps of its own,
// and CreThread, the thread a THREAD statement starts.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/frame.h"
#include "engine/frame_pool.h"
#include "platform/stack_thread.h"

namespace kobu {

class TUScript;

inline constexpr int kThreadSlotCount = 16;

// The engine's bookkeeping of the thread that holds the engine lock: call
// nesting, the native stack budget and the time slice belong to a thread,
// not to the engine.
struct ExecutionContext {
  int callDepth = 0;               // user function frames alive on this thread
  int executeDepth = 0;            // ExecuteStatement nesting
  std::uintptr_t stackLimit = 0;   // lowest stack address allowed
  std::size_t stackBudget = 0;     // 0: the engine's StackBudget (the main script)
  std::uint64_t lastPumpTick = 0;  // end of the last time slice
  int slot = -1;                   // thread slot, -1 on the main thread
  FramePool frames;                // frames of returned calls, for the next calls
};

// One THREAD: it owns the frame that the call dispatcher prepared (parameters
// bound, body copied) and runs the body on a thread of its own with the same
// statement machinery as the main script, holding the engine lock while it
// executes. It is not freed when it ends: the engine frees finished threads
// when it needs the slot and at the end of the run.
class CreThread {
 public:
  CreThread(TUScript& engine, std::unique_ptr<THensuFmt> frame, int slot);
  ~CreThread();  // waits for the native thread to end
  CreThread(const CreThread&) = delete;
  CreThread& operator=(const CreThread&) = delete;

  // Creates the native thread; false when the system refused.
  bool Start();
  bool Started() const { return started_; }
  bool Finished() const { return finished_; }
  // Only read while holding the engine lock (the thread sets it under the lock).
  std::thread::id Id() const { return id_; }

 private:
  void Body();

  TUScript& engine_;
  std::unique_ptr<THensuFmt> frame_;
  ExecutionContext context_;
  std::thread::id id_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::unique_ptr<platform::NativeThread> thread_;
};

}  // namespace kobu
