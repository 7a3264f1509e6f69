// The pool of argument vectors that the dispatcher reuses between calls.

#include "builtins/builtin_args.h"

namespace kobu {

namespace {

// Idle vectors kept: deeper nesting than this is rare, and each one holds the
// storage of its texts.
constexpr std::size_t kMaxIdle = 32;
// A text that grew beyond this gives its storage back rather than keep a large
// buffer alive between calls.
constexpr std::size_t kMaxKeptCapacity = 4096;

// Back to the state of a fresh, zero-filled vector. Only the dispatcher writes
// to a vector, and only at the positions below ArgCount.
void Reset(BuiltinArgs& args) {
  const auto used = static_cast<std::size_t>(args.ArgCount);
  for (std::size_t i = 0; i < used && i < args.Texts.size(); ++i) {
    std::u16string& text = args.Texts[i];
    if (text.capacity() > kMaxKeptCapacity) {
      std::u16string().swap(text);
    } else {
      text.clear();
    }
    args.Numbers[i] = 0;
    args.Integers[i] = 0;
  }
  args.Values[0] = ScriptValue();
  args.Values[1] = ScriptValue();
  args.ArgCount = 0;
}

}  // namespace

BuiltinArgsPool::Lease BuiltinArgsPool::Take() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<BuiltinArgs> args = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(args));
    }
  }
  return Lease(*this, std::make_unique<BuiltinArgs>());
}

void BuiltinArgsPool::Return(std::unique_ptr<BuiltinArgs> args) {
  Reset(*args);
  const std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(args));
}

}  // namespace kobu
