#pragma once
// Calls a stdcall function with a block of stack arguments, guarded: the
// caller learns whether the function removed exactly the bytes it was given,
// and a structured exception raised inside the function (and not handled
// there) comes back as a fault code instead of ending the process.

#include <cstddef>
#include <cstdint>

namespace kobu::com {

struct StdcallResult {
  std::uint64_t integer = 0;  // EDX:EAX
  long double real = 0;       // ST(0), read only when asked for
  std::int32_t stackMismatch = 0;
  bool faulted = false;
  std::uint32_t faultCode = 0;
};

StdcallResult CallStdcall(void* function, const std::uint8_t* arguments, std::size_t bytes, bool realResult);

}  // namespace kobu::com
