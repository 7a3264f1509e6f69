#include "platform/stack_thread.h"

#include <process.h>
#include <windows.h>

#include <cstdint>

namespace kobu::platform {

namespace {

unsigned __stdcall RunWork(void* argument) {
  (*static_cast<const std::function<void()>*>(argument))();
  return 0;
}

// Closes the thread handle on every path.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle) CloseHandle(handle);
  }
};

}  // namespace

bool RunWithStack(std::size_t stackBytes, const std::function<void()>& work) {
  // _beginthreadex rather than CreateThread: the C runtime sets up its per-thread state.
  // STACK_SIZE_PARAM_IS_A_RESERVATION: reserve the size, commit pages as they are touched.
  const std::uintptr_t raw =
      _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), RunWork, const_cast<std::function<void()>*>(&work),
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (raw == 0) return false;
  HandleCloser thread{reinterpret_cast<HANDLE>(raw)};
  WaitForSingleObject(thread.handle, INFINITE);
  return true;
}

}  // namespace kobu::platform
