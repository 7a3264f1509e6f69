/*
 * Lets a script thread hand an operation to the main thread and wait for it. Call queues a pointer
 * to a Request on its own stack and sleeps on done_; RunPending, on the main thread, runs each
 * request in order, stores any exception and sets done. Call must not return before done is set,
 * because the Request lives in its frame.
 */
#include "engine/main_calls.h"

namespace kobu {

void MainCallQueue::Call(const std::function<void()>& operation) {
  Request request;
  request.operation = &operation;
  std::unique_lock<std::mutex> guard(mutex_);
  pending_.push_back(&request);
  done_.wait(guard, [&] { return request.done; });
  if (request.failure) std::rethrow_exception(request.failure);
}

bool MainCallQueue::RunPending() {
  bool ran = false;
  for (;;) {
    Request* request = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (pending_.empty()) return ran;
      request = pending_.front();
      pending_.pop_front();
    }
    // The operation runs without the lock, so other threads can keep queuing while it runs.
    ran = true;
    std::exception_ptr failure;
    try {
      (*request->operation)();
    } catch (...) {
      failure = std::current_exception();
    }
    // failure and done are written under the lock, so the waiting caller's check sees both
    // together; notify_all wakes every waiter, and each one checks only its own request.
    std::lock_guard<std::mutex> guard(mutex_);
    request->failure = failure;
    request->done = true;
    done_.notify_all();
  }
}

bool MainCallQueue::HasPending() {
  std::lock_guard<std::mutex> guard(mutex_);
  return !pending_.empty();
}

}  // namespace kobu
