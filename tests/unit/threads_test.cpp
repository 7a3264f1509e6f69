/*
 * Tests that scripts running several THREAD procedures are stopped and failed as a whole, report
 * only through the main thread and lose no shared updates. It also tests the reentrant EngineLock
 * and the MainCallQueue that hands work from callers to a serving thread. The ThreadsTest fixture
 * installs the builtin library into a TUScript bound to MainOnlyHost, loads a script with
 * testing::LoadScript, runs __MAIN__ and then EndRun. MainOnlyHost counts every output or message
 * call made from a thread other than the one that built it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/main_calls.h"
#include "engine/program_text.h"
#include "platform/codepage.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// Whatever reaches the host must arrive on the thread that runs the script.
class MainOnlyHost : public testing::TestHost {
 public:
  // The count goes up before the call is forwarded, so a write from a worker is recorded even
  // though the base host still stores the text.
  void WriteOutput(std::u16string_view text) override {
    if (std::this_thread::get_id() != main) ++offMain;
    TestHost::WriteOutput(text);
  }
  void ShowMessage(std::u16string_view text, std::u16string_view caption) override {
    if (std::this_thread::get_id() != main) ++offMain;
    TestHost::ShowMessage(text, caption);
  }
  // Captured when the host is constructed. The fixture builds it as a member on the test's own
  // thread, which is also the thread that calls Play and runs the script.
  std::thread::id main = std::this_thread::get_id();
  int offMain = 0;
};

class ThreadsTest : public ::testing::Test {
 protected:
  // The builtins are installed once per test, before any script is loaded.
  ThreadsTest() { InstallBuiltinLibrary(engine); }

  // ASSERT_ in a void helper only returns from Play, so the test body goes on after a load
  // failure. EndRun follows Run so the checks see the state after the run has been wound up.
  void Play(const std::vector<std::string>& source) {
    ASSERT_TRUE(testing::LoadScript(engine, host, source));
    ASSERT_FALSE(engine.RunFailed);
    engine.Run(u"__MAIN__", {});
    engine.EndRun();
  }

  // True only when every entry of ThreadSlots is empty, meaning no thread started by the script is
  // left once the run has ended.
  bool SlotsEmpty() const {
    for (const auto& thread : engine.ThreadSlots) {
      if (thread) return false;
    }
    return true;
  }

  MainOnlyHost host;
  // Declared after host, which it takes by reference, so it is constructed after the host and
  // destroyed before it.
  TUScript engine{host, Language::English};
};

TEST_F(ThreadsTest, StopEndsEveryThreadAndTheRun) {
  // The stop button: pressed once the threads have been busy for a while.
  host.onPump = [this] {
    // StopLevel 1 is set once more than 40 pumps have passed. The main WHILE TRUE loop and the
    // SPIN loops can only end through it.
    if (host.pumpCount > 40) engine.StopLevel = 1;
  };
  Play({"PUBLIC A = 0", "THREAD SPIN()", "THREAD SPIN()", "THREAD SPIN()", "WHILE TRUE", "  SLEEP(0.01)", "WEND",
        "PROCEDURE SPIN()", "  WHILE TRUE", "    A = A + 1", "  WEND", "FEND"});
  // The three SPIN threads never finish on their own, so empty slots show that the stop reached
  // them too. No message means a stop is not reported as an error.
  EXPECT_TRUE(SlotsEmpty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.offMain, 0);
}

TEST_F(ThreadsTest, AnErrorInAThreadIsShownOnTheMainThreadAndEndsTheRun) {
  Play({"PUBLIC N = 0", "THREAD FAIL()", "WHILE TRUE", "  N = N + 1", "  SLEEP(0.001)", "WEND", "PROCEDURE FAIL()",
        "  SLEEP(0.02)", "  X = 1 / \"A\"", "FEND"});
  EXPECT_TRUE(engine.RunFailed);
  // There is exactly one message: the worker's error is shown once, and offMain confirms it was
  // not shown from the worker thread.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("at line 9"), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(host.offMain, 0);
  EXPECT_TRUE(SlotsEmpty());
}

TEST_F(ThreadsTest, ThreadsThatSynchroniseLoseNoUpdate) {
  // Each thread adds under a turn protocol of its own slot; the totals add up.
  Play({"PUBLIC TOTAL = 0",
        "PUBLIC DONE = 0",
        "PUBLIC CELLS[3]",
        "PUBLIC HASHTBL H",
        "FOR I = 0 TO 3",
        "  THREAD ADD(I)",
        "NEXT",
        "WHILE DONE < 4",
        "  SLEEP(0.005)",
        "WEND",
        "PRINT TOTAL",
        "PRINT CELLS[0] + CELLS[1] + CELLS[2] + CELLS[3]",
        "PRINT LENGTH(H)",
        "PROCEDURE ADD(K)",
        "  FOR J = 1 TO 500",
        "    TOTAL = TOTAL + 1",
        "    CELLS[K] = CELLS[K] + 1",
        "    H[K * 1000 + J] = J",
        "  NEXT",
        "  DONE = DONE + 1",
        "FEND"});
  // Four threads of 500 iterations each give 2000 for the shared total, 2000 for the sum of the
  // per-thread cells and 2000 hash entries. The hash keys K * 1000 + J never collide across
  // threads, so a lost update would print less.
  EXPECT_EQ(host.output, (Strings{"2000", "2000", "2000"}));
  EXPECT_TRUE(host.messages.empty());
}

// ReleaseAll returns the number of levels it gave up: 0 when the lock is not held, 2 after two
// Acquires. Once it returns, the lock is free for another thread, and Restore(depth) takes back
// every level.
TEST(EngineLock, IsReentrantAndGivesUpEveryLevelForAWait) {
  EngineLock lock;
  EXPECT_FALSE(lock.HeldByCurrentThread());
  EXPECT_EQ(lock.ReleaseAll(), 0);  // nothing held: nothing to give up
  lock.Acquire();
  lock.Acquire();
  EXPECT_TRUE(lock.HeldByCurrentThread());
  const int depth = lock.ReleaseAll();
  EXPECT_EQ(depth, 2);
  EXPECT_FALSE(lock.HeldByCurrentThread());

  std::atomic<bool> otherHad{false};
  // Joined before Restore, so the other thread finishes its turn while this thread holds nothing.
  std::thread other([&] {
    lock.Acquire();
    otherHad = true;
    lock.Release();
  });
  other.join();
  EXPECT_TRUE(otherHad);

  lock.Restore(depth);
  // After Restore(2), one Release still leaves a level held, which proves both levels came back.
  lock.Release();
  EXPECT_TRUE(lock.HeldByCurrentThread());
  lock.Release();
  EXPECT_FALSE(lock.HeldByCurrentThread());
}

// HasWaiters becomes true only once another thread blocks in Acquire. Giving up every level with
// ReleaseAll and taking them back with Restore is what lets the waiter in.
TEST(EngineLock, AWaiterIsSeenAndServedWhenTheHolderGivesUp) {
  EngineLock lock;
  lock.Acquire();
  EXPECT_FALSE(lock.HasWaiters());
  std::atomic<bool> served{false};
  std::thread waiter([&] {
    lock.Acquire();
    served = true;
    lock.Release();
  });
  while (!lock.HasWaiters()) std::this_thread::yield();
  EXPECT_FALSE(served);
  const int depth = lock.ReleaseAll();
  lock.Restore(depth);  // queued behind the waiter: it has run by now
  EXPECT_TRUE(served);
  lock.Release();
  waiter.join();
}

// Call blocks its caller until the serving thread runs the work inside RunPending. Callers are
// started and served one at a time, so the recorded order 0, 1, 2 reflects arrival order.
TEST(MainCallQueue, RunsHandedOverWorkOnTheServingThreadInOrder) {
  MainCallQueue queue;
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  std::atomic<int> finished{0};
  std::vector<std::thread> callers;
  // order and ranOn are written only inside the handed-over work. That work runs on this thread
  // within RunPending, so no two writes overlap.
  for (int i = 0; i < 3; ++i) {
    callers.emplace_back([&, i] {
      queue.Call([&, i] {
        order.push_back(i);
        ranOn.push_back(std::this_thread::get_id());
      });
      ++finished;
    });
    // One at a time, so that the order of arrival is known.
    while (order.size() < static_cast<std::size_t>(i) + 1) queue.RunPending();
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // Every piece of work ran on the thread that called RunPending, not on its caller.
  for (const std::thread::id id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(finished, 3);

  // An exception thrown by the work comes back out of Call on the calling thread. The loop waits
  // until RunPending reports that it ran something.
  std::thread failing([&] { EXPECT_THROW(queue.Call([] { throw std::runtime_error("x"); }), std::runtime_error); });
  while (!queue.RunPending()) std::this_thread::yield();
  failing.join();
}

}  // namespace
}  // namespace kobu
