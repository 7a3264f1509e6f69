#pragma once
// What every built-in operation receives: the argument vector of one call, the
// engine, the calling frame and the result slot.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/frame.h"
#include "engine/messages.h"
#include "engine/value.h"

namespace kobu {

// The argument vector of one built-in call, zero-filled for every call. A call
// has at most kMaxBuiltinArguments arguments; the arrays keep one spare entry
// so that an operation may read the entry after the last argument.
inline constexpr int kMaxBuiltinArguments = 34;

struct BuiltinArgs {
  std::array<std::u16string, kMaxBuiltinArguments + 1> Texts;     // text form; empty when absent
  std::array<double, kMaxBuiltinArguments + 1> Numbers{};         // value of numeric text, else 0
  std::array<std::int64_t, kMaxBuiltinArguments + 1> Integers{};  // Numbers truncated toward zero
  std::array<ScriptValue, 2> Values;  // the first two arguments as evaluated (Empty when raw or absent)
  int ArgCount = 0;                   // arguments written in the call
};

// Argument vectors for reuse. Every built-in call needs one, and building the
// 35-entry record afresh (and tearing it down) cost more than many built-ins'
// own work; a vector taken from the pool is zero-filled like a new one, and its
// texts keep their storage for the next call. Nested calls (a built-in in the
// argument of another) and script threads each take their own.
class BuiltinArgsPool {
 public:
  // Hands a vector back to the pool when it goes out of scope.
  class Lease {
   public:
    Lease(BuiltinArgsPool& pool, std::unique_ptr<BuiltinArgs> args) : pool_(pool), args_(std::move(args)) {}
    ~Lease() { pool_.Return(std::move(args_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    BuiltinArgs& operator*() const { return *args_; }

   private:
    BuiltinArgsPool& pool_;
    std::unique_ptr<BuiltinArgs> args_;
  };

  Lease Take();

 private:
  void Return(std::unique_ptr<BuiltinArgs> args);

  std::mutex mutex_;
  std::vector<std::unique_ptr<BuiltinArgs>> idle_;
};

// One running call. The frame is the statement context: its pc names the
// statement, and it holds the locals and the G_TIME_/G_IMG_ values.
struct BuiltinCall {
  TUScript& engine;
  THensuFmt& frame;
  const BuiltinArgs& args;
  ScriptValue& result;
  int number;  // the built-in's number
  // For an operation that a script thread handed to the main thread: that
  // thread's slot. -1 for the main script and for calls run where they are made.
  int callerSlot = -1;
};

using BuiltinHandler = void (*)(BuiltinCall& call);

// A failure inside a built-in's operation. The dispatcher reports its message
// as a run-time error and ends the call; operations throw it instead of
// threading failure flags through their helpers.
class BuiltinFailure : public std::runtime_error {
 public:
  explicit BuiltinFailure(MsgId id) : std::runtime_error("built-in failure"), id_(id) {}
  MsgId id() const { return id_; }

 private:
  MsgId id_;
};

// A message whose text goes between a prefix and a suffix row (the two
// languages put it in different places).
inline std::u16string FramedMessage(const TUScript& engine, MsgId prefix, std::u16string_view text, MsgId suffix) {
  std::u16string message(engine.Msg(prefix));
  message += text;
  message += engine.Msg(suffix);
  return message;
}

// Integers[index] for an operation that passes it on as a 32-bit integer: a
// value outside 32 bits is the range-check failure.
std::int32_t Int32Argument(const BuiltinArgs& args, int index);

}  // namespace kobu
