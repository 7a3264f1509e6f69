// Script threads as the engine sees them: the engine lock and its waits, the
// hand-over to the main thread, the thread slots, THREAD start and the wait
// for every thread at the end of the run.

#include <string>
#include <thread>

#include "engine/engine.h"
#include "platform/clock.h"

namespace kobu {

namespace {

constexpr int kSlotAttempts = 21;
constexpr unsigned kSlotRetryMilliseconds = 20;
constexpr int kStartPolls = 11;
constexpr unsigned kStartPollMilliseconds = 10;
constexpr unsigned kEndPollMilliseconds = 40;
constexpr int kBusyRounds = 2;
constexpr int kBusyPumps = 25;
constexpr unsigned kBusySleepMilliseconds = 250;

}  // namespace

void TUScript::EnterEngine(ExecutionContext& context) {
  Lock.Acquire();
  context_ = &context;
}

void TUScript::LeaveEngine() { Lock.Release(); }

TUScript::Unlocked::Unlocked(TUScript& engine)
    : engine_(engine), context_(engine.context_), depth_(engine.Lock.ReleaseAll()) {}

TUScript::Unlocked::~Unlocked() {
  if (depth_ == 0) return;
  engine_.Lock.Restore(depth_);
  engine_.context_ = context_;
  // A fresh time slice: a thread that waited long would otherwise give the
  // engine up again after a single statement.
  context_->lastPumpTick = platform::TickCount();
}

void TUScript::Sleep(unsigned milliseconds) {
  Unlocked wait(*this);
  platform::SleepMilliseconds(milliseconds);
}

bool TUScript::OnMainThread() const {
  return MainThreadId == std::thread::id{} || MainThreadId == std::this_thread::get_id();
}

void TUScript::ProcessMainMessages() {
  if (!servingInForeignLoop_) host_.ProcessMessages();
  mainCalls_.RunPending();
}

void TUScript::ServeHandOvers() {
  const bool outer = servingInForeignLoop_;
  servingInForeignLoop_ = true;
  mainCalls_.RunPending();
  servingInForeignLoop_ = outer;
}

int TUScript::ThreadSlotOfCurrent(bool report) {
  if (OnMainThread()) return -1;
  const std::thread::id self = std::this_thread::get_id();
  for (int attempt = 0; attempt < kSlotAttempts; ++attempt) {
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
      const auto& thread = ThreadSlots[static_cast<std::size_t>(slot)];
      if (thread && thread->Id() == self) return slot;
    }
    Sleep(kSlotRetryMilliseconds);
    PumpMessages(1);
  }
  if (report) ReportError(Msg(MsgId::ThreadSlotMissing), nullptr);
  return -1;
}

void TUScript::RunOnMain(const std::function<void()>& operation) {
  if (OnMainThread()) {
    operation();
    return;
  }
  // While the main thread waits inside a COM call or a form operation it does
  // not serve hand-overs: give it a moment, then do the work here rather than
  // block both threads.
  for (int round = 0; round < kBusyRounds && MainBusy; ++round) {
    PumpMessages(kBusyPumps);
    Sleep(kBusySleepMilliseconds);
  }
  if (MainBusy) {
    operation();
    return;
  }
  Unlocked wait(*this);
  mainCalls_.Call(operation);
}

void TUScript::StartThread(std::unique_ptr<THensuFmt> frame, THensuFmt& caller) {
  // Script threads need the starting thread to hold the engine (the main
  // script does from Run on; a harness that executes statements directly
  // takes it here and keeps it until EndRun).
  if (!Lock.HeldByCurrentThread()) {
    EnterEngine(*context_);
    harnessHoldsLock_ = true;
  }
  ThreadsUsed = true;
  // A new thread may open windows that the next GETID has to wait for.
  ActionSinceSearch = true;
  int free = -1;
  for (int slot = 0; slot < kThreadSlotCount; ++slot) {
    auto& thread = ThreadSlots[static_cast<std::size_t>(slot)];
    if (thread && thread->Finished()) thread.reset();
    if (!thread && free < 0) free = slot;
  }
  if (free < 0) {
    std::u16string message(Msg(MsgId::ThreadLimitPrefix));
    message += std::u16string(u"16");
    message += Msg(MsgId::ThreadLimitSuffix);
    ReportError(message, &caller);
    return;
  }
  auto& thread = ThreadSlots[static_cast<std::size_t>(free)];
  thread = std::make_unique<CreThread>(*this, std::move(frame), free);
  if (!thread->Start()) {
    thread.reset();
    ReportError(Msg(MsgId::ThreadStartFailed), &caller);
    return;
  }
  for (int poll = 0; poll < kStartPolls && !thread->Started(); ++poll) Sleep(kStartPollMilliseconds);
}

void TUScript::StopThreads() {
  if (StopLevel < 1) StopLevel = 1;
  if (!ThreadsUsed) return;
  const bool entered = !Lock.HeldByCurrentThread();
  if (entered) EnterEngine(mainContext_);
  for (;;) {
    bool running = false;
    for (auto& thread : ThreadSlots) {
      if (thread && thread->Finished()) thread.reset();
      if (thread) running = true;
    }
    if (!running) break;
    Sleep(kEndPollMilliseconds);
    ProcessMainMessages();
  }
  ThreadsUsed = false;
  if (entered) LeaveEngine();
  if (harnessHoldsLock_) {
    harnessHoldsLock_ = false;
    LeaveEngine();
  }
}

}  // namespace kobu
