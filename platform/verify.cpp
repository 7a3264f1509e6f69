/*
 * Reports a failed internal check on standard error with its condition, file and line, then aborts
 * the process.
 */
#include "platform/verify.h"

#include <cstdio>
#include <cstdlib>

namespace kobu::platform {

void VerificationFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "kobu: internal check failed: %s (%s:%d)\n", condition, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kobu::platform
