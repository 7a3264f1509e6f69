#pragma once
// THensuFmt: the frame of one running user function, and (as GlobalFrame) of
// the globals.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/hash_table.h"
#include "engine/name_list.h"
#include "engine/value.h"

namespace kobu {

struct THensuFmt;
class StatementForms;

// The statements of a running function. Every call of a function shares one
// list taken from the program, and the decoded forms of its statements
// (exec_form.h); a frame that appends statements of its own (the syntax
// check, tests) gets its own copy first, without forms.
class FrameBody {
 public:
  using Lines = std::vector<std::u16string>;
  FrameBody() = default;
  explicit FrameBody(std::shared_ptr<const Lines> lines, std::shared_ptr<StatementForms> forms = nullptr)
      : lines_(std::move(lines)), forms_(std::move(forms)) {}

  std::size_t size() const { return lines_ ? lines_->size() : 0; }
  bool empty() const { return size() == 0; }
  const std::u16string& operator[](std::size_t index) const { return (*lines_)[index]; }
  // The stored forms of these statements, or null.
  StatementForms* Forms() const { return forms_.get(); }
  void push_back(std::u16string line) { Own().push_back(std::move(line)); }
  template <typename... Args>
  void emplace_back(Args&&... args) {
    Own().emplace_back(std::forward<Args>(args)...);
  }

 private:
  // The list to append to: this frame's own copy, made unless the frame made
  // the list itself and shares it with no other frame.
  Lines& Own() {
    forms_.reset();
    if (!owned_ || owned_ != lines_.get() || lines_.use_count() != 1) {
      auto copy = lines_ ? std::make_shared<Lines>(*lines_) : std::make_shared<Lines>();
      owned_ = copy.get();
      lines_ = std::move(copy);
    }
    return *owned_;
  }

  std::shared_ptr<const Lines> lines_;
  std::shared_ptr<StatementForms> forms_;
  Lines* owned_ = nullptr;  // the list this frame made, when it made one
};

// A variable found once by name and then read or written by position: slots
// are stable because a frame only ever appends variables (see variables.h).
struct VariableRef {
  THensuFmt* frame = nullptr;
  int slot = -1;
  explicit operator bool() const { return frame != nullptr; }
};

// One entry of a frame's TRY stack: the TRY statement and its partners.
struct TryEntry {
  std::int32_t pc = 0;            // the TRY statement
  std::int32_t kind = 0;          // kTryFinally or kTryExcept
  std::int32_t toHandler = 0;     // TRY to FINALLY/EXCEPT
  std::int32_t handlerToEnd = 0;  // FINALLY/EXCEPT to ENDTRY

  std::int32_t Handler() const { return pc + toHandler; }
  std::int32_t EndTry() const { return Handler() + handlerToEnd; }
};
inline constexpr std::int32_t kTryFinally = 0;
inline constexpr std::int32_t kTryExcept = 1;

// The global tables that the qualified lookup (ResolveGlobal) searches.
enum class GlobalTable { Variables, Constants, DllFunctions, TextBlocks, HashTables };

struct THensuFmt {
  bool exitFlag = false;           // EXIT, an error in this frame, or stop
  std::int32_t breakCount = 0;     // pending BREAK n levels
  std::int32_t continueCount = 0;  // pending CONTINUE n levels
  std::int32_t loopDepth = 0;      // syntax check only: enclosing loops
  std::int32_t pc = 0;             // relative to the function's first statement
  std::int32_t base = 0;           // absolute statement number of the definition line
  std::int32_t imageX = -999999;   // G_IMG_X
  std::int32_t imageY = -999999;   // G_IMG_Y
  double time = 0;                 // moment read by GETTIME, source of G_TIME_*
  std::int32_t activeExceptCount = 0;
  bool deferredError = false;
  std::u16string tryMessage;  // TRY_ERRMSG
  std::u16string tryLine;     // TRY_ERRLINE
  std::u16string module;      // MODULE/CLASS of the running function
  ScriptValue withTarget;
  std::vector<ScriptValue> withStack;
  std::vector<std::int32_t> loopStack;
  std::vector<TryEntry> tryStack;

  // Hash tables, parallel to their names. Tables are held by pointer so that a
  // TSZHash* stays valid while later tables are added. Names compare without
  // regard to case: a module's tables are reached as MODULE.name, and the part
  // after a period keeps the case it was written in.
  NameList hashNames;
  std::vector<std::unique_ptr<TSZHash>> hashTables;

  // Variables, three parallel lists indexed by slot. A scalar has no bounds and
  // exactly one value; an array has one bound per dimension and the product of
  // (bound + 1) values in row-major order. Add variables with AddVariable
  // (variables.h), which keeps the lists parallel.
  NameList variableNames;
  std::vector<std::vector<ScriptValue>> variableValues;
  std::vector<std::vector<std::int32_t>> variableBounds;

  FrameBody body;

  // Value lists of a reused frame's former variables, emptied, for AddVariable
  // to take instead of allocating (see Reset).
  std::vector<std::vector<ScriptValue>> spareValues;

  std::int32_t VariableCount() const { return static_cast<std::int32_t>(variableValues.size()); }

  // Back to the state of a new frame, keeping the capacity of the lists for
  // the next call that reuses it (FramePool). A member added above must be
  // reset here too.
  void Reset();
};

}  // namespace kobu
