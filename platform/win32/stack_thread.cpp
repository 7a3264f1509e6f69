/*
 * Runs a function on a new native thread with a chosen stack reservation, optionally inside COM's
 * multi-threaded apartment. StartNativeThread builds a Win32Thread and starts it, returning null
 * when the thread cannot be created. Entry joins the apartment on the new thread, runs the work,
 * and leaves the apartment again. Join, or the destructor, waits for the thread to end.
 */
#include "platform/stack_thread.h"

#include <objbase.h>
#include <process.h>
#include <windows.h>

#include <cstdint>

#include "platform/win32/unique_handle.h"

namespace kobu::platform {

namespace {

// The multi-threaded apartment for the thread's lifetime (when the system lets it join).
class ApartmentScope {
 public:
  // joined_ is true only when the multi-threaded apartment was requested and CoInitializeEx
  // succeeded, so CoUninitialize balances exactly the successful joins.
  explicit ApartmentScope(ComApartment apartment)
      : joined_(apartment == ComApartment::MultiThreaded && SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ApartmentScope() {
    if (joined_) CoUninitialize();
  }
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;

 private:
  bool joined_;
};

class Win32Thread : public NativeThread {
 public:
  Win32Thread(ComApartment apartment, std::function<void()> work) : apartment_(apartment), work_(std::move(work)) {}
  // Waiting here keeps the thread from running work_ after this object is gone.
  ~Win32Thread() override { Join(); }

  bool Start(std::size_t stackBytes) {
    // _beginthreadex rather than CreateThread: the C runtime sets up its per-thread state.
    // STACK_SIZE_PARAM_IS_A_RESERVATION: reserve the size, commit pages as they are touched.
    const std::uintptr_t raw = _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &Win32Thread::Entry, this,
                                              STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    handle_.reset(reinterpret_cast<HANDLE>(raw));
    return handle_.valid();
  }

  void Join() override {
    // Repeated calls wait only once; after a failed Start there is no handle, so nothing is waited
    // for.
    if (handle_ && !joined_) WaitForSingleObject(handle_.get(), INFINITE);
    joined_ = true;
  }

 private:
  static unsigned __stdcall Entry(void* self) {
    auto* thread = static_cast<Win32Thread*>(self);
    ApartmentScope apartment(thread->apartment_);
    thread->work_();
    return 0;
  }

  ComApartment apartment_;
  std::function<void()> work_;
  win32::UniqueHandle handle_;
  bool joined_ = false;
};

}  // namespace

std::unique_ptr<NativeThread> StartNativeThread(std::size_t stackBytes, ComApartment apartment,
                                                std::function<void()> work) {
  auto thread = std::make_unique<Win32Thread>(apartment, std::move(work));
  if (!thread->Start(stackBytes)) return nullptr;
  return thread;
}

}  // namespace kobu::platform
