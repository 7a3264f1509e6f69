#pragma once
// Shared pieces of the statement executor (exec*.cpp) and the error reporter:
// statement kinds, the parsed forms of the block markers and TRY entries, and
// the loop that runs a range of a function body.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/exec_form.h"

namespace kobu {

// Cached in StmtKinds at base + pc. 0 means "not classified yet"; statements
// that are looked at afresh every time (PRINT, THREAD, DEF_DLL, EXITEXIT, the
// block heads) never get a code.
enum StatementKind : std::int32_t {
  kUnclassified = 0,
  kAssignment = 1,
  kMemberCall = 2,
  kCallStatement = 3,
  kDim = 4,
  kHashTable = 5,
  kBreak = 6,
  kContinue = 7,
  kExit = 8,
  kCallFile = 9,
  kEndTry = 10,
  kTryMarker = 11,
  kWith = 12,
  kComErrorMode = 13,
};

// What a simple statement is, by its first word or its shape.
StatementKind Classify(const TUScript& engine, const THensuFmt& frame, std::u16string_view text);

// BREAK n / CONTINUE n: reads the level count of form.text into form.levels;
// malformed when it is no whole number from 1.
void DecodeLevels(StatementForm& form);

// The name of code compiled from a target that is one simple name, or null.
EvalName* SimpleNameOf(CompiledExpression& code);

// The fields of a TRY statement "6~ k a b" at pc of a body of bodySize
// statements; nullopt when malformed or when its partners lie outside the body.
std::optional<TryEntry> ParseTryStatement(std::u16string_view text, std::int32_t pc, std::size_t bodySize);

// How a run of statements ended.
enum class RangeEnd {
  Done,     // pc reached the end of the range
  Stopped,  // exit flag, a BREAK/CONTINUE count or RunFailed is pending; pc is where it happened
  Left,     // control moved beyond the range (a TRY handler took an error); pc is where it went
};

// What every statement and every loop round does first: at the end of the
// time slice the window messages (on the main thread also the operations
// handed over by script threads) and the turn of waiting script threads; the
// statement budget; the pause. Answers false when a stop ends the frame (its
// exit flag is then set). Loops call it every round, so that one with an
// empty body cannot starve the other threads or ignore the stop.
bool TimeSlice(TUScript& engine, THensuFmt& frame);
// A call (built-in, script function, DLL, COM) may take long: the frame's
// next TimeSlice looks at the clock whatever the stride.
inline void ClockDueNow(const THensuFmt& frame) {
  if (StatementForms* forms = frame.body.Forms()) forms->clock.countdown = 0;
}

// Runs the statements from `from` while pc stays below `to`.
RangeEnd RunRange(TUScript& engine, THensuFmt& frame, std::int32_t from, std::int32_t to);

// A frame flag that makes statements do nothing until it is consumed.
inline bool FrameHalted(const TUScript& engine, const THensuFmt& frame) {
  return frame.exitFlag || frame.breakCount > 0 || frame.continueCount > 0 || engine.RunFailed;
}

// The truth of a condition: unequal to 0 as a number. nullopt when the value
// cannot be compared with 0 (a non-numeric text, an object, an array).
std::optional<bool> ConditionTruth(const ScriptValue& value);

// The fields of a marked form. Block heads have a handful of fields (SELECT
// one per CASE): they are kept in place, and only a long SELECT spills to the
// heap. Block heads run in every loop round, so this stays allocation-free.
class FieldList {
 public:
  void push_back(std::u16string_view field) {
    if (size_ < kInline) {
      inline_[size_] = field;
    } else {
      if (more_.empty()) more_.assign(inline_.begin(), inline_.end());
      more_.push_back(field);
    }
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::u16string_view operator[](std::size_t i) const { return size_ <= kInline ? inline_[i] : more_[i]; }

 private:
  static constexpr std::size_t kInline = 8;
  std::array<std::u16string_view, kInline> inline_{};
  std::vector<std::u16string_view> more_;
  std::size_t size_ = 0;
};

// Splits a marked form's fields at back-quotes outside string literals.
FieldList SplitFields(std::u16string_view text);
// A distance field; nullopt when it is not an integer.
std::optional<std::int32_t> ParseDistance(std::u16string_view text);

// Minutes since the epoch of the wall clock: the log is flushed when it changes.
std::int64_t CurrentMinute();

// Reports a C++ exception that escaped a handler, after the handler's name.
void ReportException(TUScript& engine, THensuFmt& frame, std::u16string_view prefix, const char* what);

// Block heads (exec_blocks.cpp). Each leaves pc on the block's closing
// statement when the block ran to its end, or on the statement before the one
// where control went when it left early, so that ExecuteStatement's step of
// one lands on the right statement.
void ExecuteSingleLineIf(TUScript& engine, THensuFmt& frame, const StatementForm& form);
void ExecuteIfBlock(TUScript& engine, THensuFmt& frame, const StatementForm& form);
void ExecuteSelect(TUScript& engine, THensuFmt& frame, const StatementForm& form);
void ExecuteFor(TUScript& engine, THensuFmt& frame, const StatementForm& form);
void ExecuteWhile(TUScript& engine, THensuFmt& frame, const StatementForm& form);
void ExecuteRepeat(TUScript& engine, THensuFmt& frame, const StatementForm& form);

// TRY at run time (exec_try.cpp).
void ExecuteTryMarker(TUScript& engine, THensuFmt& frame, std::u16string_view text);
// TRY with its decoded entry (nullopt: malformed); FINALLY or EXCEPT reached in normal flow.
void ExecuteTry(TUScript& engine, THensuFmt& frame, const std::optional<TryEntry>& entry);
void ExecuteHandlerMarker(TUScript& engine, THensuFmt& frame, bool isExcept);
// BREAK n / CONTINUE n: the TRY blocks inside the loops being left are closed
// first, running their FINALLY bodies. Answers false when a FINALLY body ended
// the unwinding itself (a failure, or an error that a TRY further out took).
bool LeaveTryBlocksOfLoop(TUScript& engine, THensuFmt& frame, std::int32_t loopHead);
// Drops the TRY entries pushed inside a loop that ends or continues early
// (their markers will not be reached in normal flow).
void SettleTryEntries(TUScript& engine, THensuFmt& frame, std::int32_t loopHead);
// An error (or warning) in a frame with TRY entries: runs FINALLY bodies while
// the error travels outward and answers true when an EXCEPT took it (pc is
// then just before its ENDTRY) or a handler body ended the unwinding itself.
bool HandleErrorByTry(TUScript& engine, THensuFmt& frame);

}  // namespace kobu
