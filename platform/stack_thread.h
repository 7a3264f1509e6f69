#pragma once
// Script recursion runs deep: every script call level costs a few KB of native
// stack (much more under AddressSanitizer). The threads that run scripts get a
// stack of their own size instead of the process default (1-2 MB on Windows,
// ulimit -s on Linux), which std::thread cannot ask for.

#include <cstddef>
#include <functional>

namespace kobu::platform {

// What script-running threads reserve. Only touched pages are committed, so a
// large reservation costs address space, not memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kScriptStackBytes = std::size_t{512} << 20;
#else
inline constexpr std::size_t kScriptStackBytes = std::size_t{256} << 20;
#endif

// Runs work on a new thread whose stack reserves stackBytes and waits for it
// to end. False (and work not run) when the thread could not be created.
[[nodiscard]] bool RunWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace kobu::platform
