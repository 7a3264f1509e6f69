#pragma once
// Script recursion runs deep: every script call level costs a few KB of native
// stack (much more under AddressSanitizer). The threads that run scripts get a
// stack of their own size instead of the process default (1-2 MB on Windows,
// ulimit -s on Linux), which std::thread cannot ask for.

#include <cstddef>
#include <functional>
#include <memory>

namespace kobu::platform {

// What the thread of the main script reserves. Only touched pages are
// committed, so a large reservation costs address space, not memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kScriptStackBytes = std::size_t{512} << 20;
#else
inline constexpr std::size_t kScriptStackBytes = std::size_t{256} << 20;
#endif

// Script threads (up to 16 at once) reserve less: 16 of the main script's
// reservation would not fit the address space of a 32-bit process.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kScriptThreadStackBytes = std::size_t{64} << 20;
#else
inline constexpr std::size_t kScriptThreadStackBytes = std::size_t{16} << 20;
#endif

// A thread with a stack of the given size that runs one piece of work. The
// destructor waits for the work to end.
class NativeThread {
 public:
  NativeThread() = default;
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;
  virtual ~NativeThread() = default;
  virtual void Join() = 0;
};

// Script threads join the multi-threaded COM apartment for their lifetime (on
// Windows), so that script code on them may use COM objects.
enum class ComApartment { None, MultiThreaded };

// Nullptr (and work not run) when the system could not create the thread.
std::unique_ptr<NativeThread> StartNativeThread(std::size_t stackBytes, ComApartment apartment,
                                                std::function<void()> work);

// Runs work on a new thread whose stack reserves stackBytes and waits for it
// to end. False (and work not run) when the thread could not be created.
[[nodiscard]] bool RunWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace kobu::platform
