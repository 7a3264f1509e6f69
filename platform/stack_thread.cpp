/*
 * Runs one piece of work on a new native thread with the requested stack size and blocks until it
 * ends.
 */
#include "platform/stack_thread.h"

namespace kobu::platform {

bool RunWithStack(std::size_t stackBytes, const std::function<void()>& work) {
  std::unique_ptr<NativeThread> thread = StartNativeThread(stackBytes, ComApartment::None, work);
  if (!thread) return false;
  thread->Join();
  return true;
}

}  // namespace kobu::platform
