#pragma once
// The decoded form of a statement: what the executor would otherwise read
// from the statement's text on every run - its kind, its expressions, the
// statements its block jumps to, a TRY's entry, a BREAK's level count.
//
// A function body's forms are made on demand and kept beside the body for
// every later call: a statement gets a stored form the second time it runs
// (a loop head the first time), with its expressions compiled. Until then,
// and for bodies without a form table (frames that append statements of their
// own), a form is decoded afresh for the one run, with its expressions left as
// text for the evaluator. Both ways run through the same handlers, so a
// stored form can only save work, never change what a statement does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/eval_compile.h"
#include "engine/frame.h"

namespace kobu {

class TUScript;

enum class FormKind : std::uint8_t {
  Nothing,   // an empty statement or a closing one (ENDIF, NEXT, CASE...): its block head steps over it
  Text,      // read by the text path every time (PRINT's relatives, error markers, ...)
  Dispatch,  // a classified simple statement: DIM, CALL, WITH, a call, ...
  Assign,
  Print,
  Break,
  Continue,
  IfLine,
  IfBlock,  // IFB and ELSEIF
  For,
  While,
  Repeat,
  Select,
  Try,
  Finally,
  Except,
};

// An expression of a form: its text, and its code once the form is stored.
struct FormExpression {
  std::u16string_view text;
  std::unique_ptr<CompiledExpression> code;
};

struct StatementForm {
  FormKind kind = FormKind::Text;
  bool malformed = false;         // the marked form's fields did not read: the handler reports it
  std::int32_t dispatchKind = 0;  // Dispatch: the StatementKind
  std::int32_t levels = 1;        // Break, Continue
  // Partners, as statement numbers of the body (-1 none). IfBlock: ELSEIF,
  // ELSE, ENDIF; For: NEXT; While: WEND; Repeat: UNTIL; Select: SELEND.
  std::int32_t jump[3] = {-1, -1, -1};
  std::u16string_view text;      // the statement (Text, Dispatch)
  std::u16string_view target;    // Assign: the target; For: the variable
  std::u16string_view thenPart;  // IfLine
  std::u16string_view elsePart;  // IfLine
  bool hasElse = false;          // IfLine
  // Assign: value (and, for a simple name, target); Print: value; IfLine,
  // IfBlock, While, Repeat: condition; For: start, limit, step; Select: the
  // selector, then one per CASE.
  std::vector<FormExpression> expressions;
  struct Clause {
    std::int32_t position;
    std::int32_t expression;  // index into expressions; -1 for DEFAULT
  };
  std::vector<Clause> clauses;  // Select, in order
  std::optional<TryEntry> tryEntry;
};

// How often the statements of a body look at the clock (TimeSlice): every
// stride statements instead of every one. A body's statements take about the
// same time round after round, so the stride learned for it fits them.
// Changed only by the thread that holds the engine lock.
struct ClockStride {
  std::uint64_t lastTick = 0;  // the clock at the last look
  std::uint32_t stride = 1;
  std::uint32_t countdown = 0;  // statements until the next look
};

// The stored forms of one function body, shared by every call of it (and by
// script threads: a slot is published once with compare-and-swap and never
// changes after).
class StatementForms {
 public:
  ClockStride clock;

  explicit StatementForms(std::size_t size);
  ~StatementForms();
  StatementForms(const StatementForms&) = delete;
  StatementForms& operator=(const StatementForms&) = delete;

  std::size_t size() const { return size_; }
  // The stored form, or null.
  const StatementForm* Find(std::size_t pc) const {
    StatementForm* form = slots_[pc].load(std::memory_order_acquire);
    return form == Seen() ? nullptr : form;
  }
  // Whether the statement ran before without a stored form; notes it otherwise.
  bool SeenBefore(std::size_t pc) {
    StatementForm* expected = nullptr;
    return !slots_[pc].compare_exchange_strong(expected, Seen(), std::memory_order_relaxed);
  }
  // Stores the form and answers the one to use (another thread's, when it was first).
  const StatementForm* Publish(std::size_t pc, std::unique_ptr<StatementForm> form);

 private:
  // A mark that no form has as its address.
  static StatementForm* Seen() { return reinterpret_cast<StatementForm*>(const_cast<char*>(&kSeenMark)); }
  static constexpr char kSeenMark = 0;

  std::size_t size_;
  std::unique_ptr<std::atomic<StatementForm*>[]> slots_;
};

// Decodes the statement at frame.pc of the frame's body. `compile`: compile
// its expressions (for a stored form) or leave them as text.
void DecodeStatement(TUScript& engine, THensuFmt& frame, std::int32_t pc, bool compile, StatementForm& form);

// The form of the statement at pc: the stored one, one stored now, or one
// decoded into `scratch` for this run only.
const StatementForm& FormAt(TUScript& engine, THensuFmt& frame, std::int32_t pc, std::optional<StatementForm>& scratch);

// Compiles code to keep with a form (or with a call text): without a copy of
// the text and without room to grow.
std::unique_ptr<CompiledExpression> CompileKept(std::u16string_view text);

// Evaluates an expression of a form: its code when it has one, else its text.
ScriptValue EvaluateForm(TUScript& engine, THensuFmt& frame, const FormExpression& expression, bool* failed);

}  // namespace kobu
