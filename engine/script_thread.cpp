#include "engine/script_thread.h"

#include "engine/engine.h"
#include "platform/clock.h"

namespace kobu {

CreThread::CreThread(TUScript& engine, std::unique_ptr<THensuFmt> frame, int slot)
    : engine_(engine), frame_(std::move(frame)) {
  context_.slot = slot;
  // A little of the reservation stays free for what runs below the budget check.
  context_.stackBudget = platform::kScriptThreadStackBytes - platform::kScriptThreadStackBytes / 8;
}

CreThread::~CreThread() {
  if (thread_) thread_->Join();
}

bool CreThread::Start() {
  thread_ = platform::StartNativeThread(platform::kScriptThreadStackBytes, platform::ComApartment::MultiThreaded,
                                        [this] { Body(); });
  return thread_ != nullptr;
}

void CreThread::Body() {
  engine_.EnterEngine(context_);
  id_ = std::this_thread::get_id();
  context_.lastPumpTick = platform::TickCount();
  started_ = true;
  engine_.LastBuiltinEnd = platform::TickCount();
  ++context_.callDepth;
  engine_.RunFrame(*frame_);
  --context_.callDepth;
  // The frame's values may hold objects shared with other threads: it goes
  // while the engine is still held.
  frame_.reset();
  finished_ = true;
  engine_.LeaveEngine();
}

}  // namespace kobu
