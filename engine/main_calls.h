#pragma once
// The synchronous hand-over from a script thread to the main thread: the
// thread queues an operation and blocks until the main thread, at its next
// message processing, has run it. Operations run in the order they arrive,
// which keeps PRINT output from several threads in the order of the calls.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace kobu {

class MainCallQueue {
 public:
  // Script thread: queues the operation and waits until it has run. An
  // exception thrown by the operation is thrown again here. The caller must
  // not hold the engine lock (the main thread needs it to run the operation).
  void Call(const std::function<void()>& operation);
  // Main thread: runs what is queued; answers whether there was anything.
  bool RunPending();
  // Whether an operation waits (any thread may ask).
  bool HasPending();

 private:
  struct Request {
    const std::function<void()>* operation = nullptr;
    std::exception_ptr failure;
    bool done = false;
  };
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Request*> pending_;
};

}  // namespace kobu
