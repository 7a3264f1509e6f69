/*
 * Runs a function on a POSIX thread with a chosen stack size. StartNativeThread creates a
 * PosixThread and starts it, Entry calls the stored work on the new thread, and joining (explicit
 * or in the destructor) waits for it to end.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

namespace kobu::platform {

namespace {

class PosixThread : public NativeThread {
 public:
  explicit PosixThread(std::function<void()> work) : work_(std::move(work)) {}
  // Joining here keeps the object, and so work_, alive for as long as Entry still uses it.
  ~PosixThread() override { Join(); }

  bool Start(std::size_t stackBytes) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // started_ becomes true only when the stack size is accepted and the thread was created; a
    // size below the system minimum makes the start fail.
    started_ = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
               pthread_create(&thread_, &attributes, &PosixThread::Entry, this) == 0;
    pthread_attr_destroy(&attributes);
    return started_;
  }

  void Join() override {
    if (!started_) return;
    pthread_join(thread_, nullptr);
    started_ = false;
  }

 private:
  static void* Entry(void* self) {
    static_cast<PosixThread*>(self)->work_();
    return nullptr;
  }

  std::function<void()> work_;
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace

// There is no COM without Windows.
std::unique_ptr<NativeThread> StartNativeThread(std::size_t stackBytes, ComApartment /*apartment*/,
                                                std::function<void()> work) {
  auto thread = std::make_unique<PosixThread>(std::move(work));
  if (!thread->Start(stackBytes)) return nullptr;
  return thread;
}

}  // namespace kobu::platform
