#pragma once
// Internal invariants: a condition that only a programming error can break.
// A failed check ends the process with the file and line at once; it is never
// a script error (those are reported through the engine and caught by TRY).

namespace kobu::platform {

[[noreturn]] void VerificationFailed(const char* condition, const char* file, int line);

}  // namespace kobu::platform

#define KOBU_VERIFY(condition) \
  ((condition) ? static_cast<void>(0) : ::kobu::platform::VerificationFailed(#condition, __FILE__, __LINE__))
