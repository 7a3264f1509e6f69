#pragma once
// A failed call into the operating system, and the result type of every
// fallible platform operation. The record says which call failed, with which
// system code (GetLastError, an HRESULT, errno) and where in our code, so that
// a run-time error or the log can say more than "failed".

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kobu::platform {

struct Failure {
  const char* call = "";   // the system call, e.g. "GetWindowTextW"
  std::uint32_t code = 0;  // GetLastError, an HRESULT or errno; 0 when the call sets none
  const char* file = "";   // our source file, as __FILE__ gives it
  int line = 0;

  // "GetWindowTextW: Invalid window handle. (1400, window_system.cpp:120)"
  std::u16string Describe() const;
};

// The system's own text for an error code ("" when it has none).
std::u16string SystemErrorText(std::uint32_t code);

// The value of an operation that worked, or the failure of one that did not.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}   // NOLINT(google-explicit-constructor): returned directly
  Result(Failure failure) : failure_(failure) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only after ok() said so.
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
  const Failure& failure() const { return failure_; }

 private:
  std::optional<T> value_;
  Failure failure_{};
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), failure_(failure) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return failure_; }

 private:
  bool failed_ = false;
  Failure failure_{};
};

using Status = Result<void>;

}  // namespace kobu::platform

// The failure of `call` with `code`, recorded at the point of the macro.
#define KOBU_FAILURE(call, code) \
  (::kobu::platform::Failure{(call), static_cast<std::uint32_t>(code), __FILE__, __LINE__})
