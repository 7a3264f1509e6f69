/*
 * Runs built-in calls. DispatchBuiltin sends the math group to RunMathBuiltin and times every
 * other built-in around RunBuiltin. RunBuiltin has BuildBuiltinArgs cut, evaluate and convert each
 * argument into the parallel Texts, Numbers, Integers and Values slots of BuiltinArgs, then calls
 * the handler, on the main thread when the table says so. Evaluation errors, conversion errors and
 * handler exceptions are reported to the engine against the frame. For text-only calls the
 * argument cuts come from the engine's BuiltinArgumentTexts cache.
 */
#include "builtins/dispatch.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "builtins/library.h"
#include "engine/numeric_text.h"
#include "engine/text_util.h"
#include "platform/clock.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

// A positive StopLevel or a failed run ends the argument loop after the current argument.
bool Stopping(const TUScript& engine) { return engine.StopLevel > 0 || engine.RunFailed; }

// A BuiltinFailure is reported with the engine's text for its message id; any other exception
// reports its what() text, converted from UTF-8.
void ReportFailureText(TUScript& engine, THensuFmt& frame, const std::exception& error) {
  if (const auto* failure = dynamic_cast<const BuiltinFailure*>(&error)) {
    engine.ReportError(engine.Msg(failure->id()), &frame);
    return;
  }
  engine.ReportError(platform::Utf8ToWide(error.what()), &frame);
}

// Evaluates one argument; false when the call must end (the evaluator has
// reported why, or the evaluation threw and SyntaxError-20 is reported here).
bool EvaluateArgument(TUScript& engine, std::u16string_view text, THensuFmt& frame, ScriptValue& value) {
  bool failed = false;
  try {
    value = engine.Evaluate(text, frame, &failed);
  } catch (const std::exception&) {
    engine.ReportError(engine.Msg(MsgId::BuiltinArgumentThrew), &frame);
    return false;
  }
  return !failed;
}

// The text form that built-ins read: objects as their identity, so that an
// object passed where a number is expected is accepted.
std::u16string ArgumentText(const ScriptValue& value) {
  // Null gives empty text, an object gives its identity as number text, the error kind gives
  // "ERROR", and all other kinds give ValueToText.
  switch (value.Kind()) {
    case ValueKind::Null:
      return {};
    case ValueKind::Object: {
      const ObjectRef& object = value.ObjectValue();
      // A null object reference reads as 0, so it passes the numeric checks as well.
      return NumberToText(object ? static_cast<double>(object->Identity()) : 0.0);
    }
    case ValueKind::Error:
      return u"ERROR";
    default:
      return ValueToText(value);
  }
}

// Truncation toward zero, saturating where the double lies beyond 64 bits.
std::int64_t TruncateToInt64(double number) {
  // NaN reads as 0. The literal 9223372036854775807.0 rounds to 2^63 as a double, so any value at
  // or above it saturates before the cast. Without that, the cast of an out-of-range double would
  // be undefined.
  if (std::isnan(number)) return 0;
  if (number >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (number <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

void CutArguments(std::vector<std::u16string_view>& pieces, std::u16string_view text) {
  // Handed to the cache's Get, which uses it to produce the pieces of a text it has not cut
  // before.
  pieces = CutBuiltinArguments(text);
}

// The cut of a call that came as text alone, once per text.
std::span<const std::u16string_view> ArgumentTexts(TUScript& engine, std::u16string_view argumentText,
                                                   std::vector<std::u16string_view>& spare) {
  return engine.BuiltinArgumentTexts.Get(argumentText, spare, CutArguments);
}

// Whole numbers that NumberToText writes as plain digits: their text form and
// its numeric reading follow from the value, with no text to build and read
// back. Others (fractions, large or special numbers, the float and date kinds)
// take the general way.
bool WholeNumberOf(const ScriptValue& value, std::int64_t& whole) {
  // Below 1e15 in magnitude a whole double has at most 15 digits, which the fast path treats as
  // written plainly. For example, 42.0 gives whole 42 and text "42", while 2.5 and 1e15 return
  // false.
  constexpr double kPlainDigitsLimit = 1e15;
  const ValueKind kind = value.Kind();
  if (kind == ValueKind::Double) {
    const double number = value.NumberValue();
    // The negated comparison also rejects NaN and the infinities, because both comparisons are
    // false for them.
    if (!(std::fabs(number) < kPlainDigitsLimit) || number != std::trunc(number)) return false;
    whole = static_cast<std::int64_t>(number);
    return true;
  }
  // Other integer kinds must also lie strictly within ±1e15; the UInt64 kind always takes the
  // general way.
  if (!value.IsInteger() || kind == ValueKind::UInt64) return false;
  whole = value.IntegerValue();
  return whole > -static_cast<std::int64_t>(kPlainDigitsLimit) && whole < static_cast<std::int64_t>(kPlainDigitsLimit);
}

void WriteDigits(std::u16string& text, std::int64_t whole) {
  char digits[24];
  // 24 characters hold any int64 with its sign, and whole lies below 1e15 here, so to_chars cannot
  // run out of room.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, whole);
  text.assign(digits, end);
}

bool AcceptsText(const BuiltinEntry& entry, int position, std::u16string_view text) {
  // A position listed in textAccepted takes any non-numeric text; emptyTextOnlyAt admits only an
  // empty text, and only at that one position.
  if (entry.textAccepted.Has(position)) return true;
  return entry.emptyTextOnlyAt == position && text.empty();
}

}  // namespace

std::int32_t Int32Argument(const BuiltinArgs& args, int index) {
  // Integers holds the truncated reading from BuildBuiltinArgs. A value outside int32, for example
  // 3000000000, throws a range failure that the dispatcher reports.
  const std::int64_t value = args.Integers[static_cast<std::size_t>(index)];
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw BuiltinFailure(MsgId::BuiltinRangeError);
  }
  return static_cast<std::int32_t>(value);
}

std::int64_t BuiltinGapFor(std::uint64_t now, std::uint64_t lastEnd) {
  // lastEnd 0 means no built-in has ended yet, which gives the maximum, 999.
  if (lastEnd == 0) return 999;
  // The unsigned difference is read as signed, so a clock that went backwards gives a negative
  // gap, which is clipped to 0. For example, with now 5000, lastEnd 4700 gives 300 and lastEnd
  // 3000 gives 999.
  const std::int64_t gap = static_cast<std::int64_t>(now - lastEnd);
  if (gap < 0) return 0;
  return gap >= 1000 ? 999 : gap;
}

bool BuildBuiltinArgs(TUScript& engine, int number, std::span<const std::u16string_view> pieces, THensuFmt& frame,
                      BuiltinArgs& args) {
  // number indexes the table without a check; RunBuiltin range-checks it before calling.
  const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];
  for (int i = 0; static_cast<std::size_t>(i) < pieces.size(); ++i) {
    // Too many arguments is reported only on reaching the first excess piece, after the earlier
    // pieces were evaluated.
    if (i == kMaxBuiltinArguments) {
      engine.ReportError(engine.Msg(MsgId::BuiltinTooManyArguments), &frame);
      return false;
    }
    std::u16string_view argument = pieces[static_cast<std::size_t>(i)];
    ++args.ArgCount;
    // Table rules (raw, textAccepted, emptyTextOnlyAt) use 1-based positions; the argument arrays
    // use the 0-based at.
    const int position = i + 1;
    const auto at = static_cast<std::size_t>(i);
    std::u16string& text = args.Texts[at];
    bool numeric = false;
    // A raw argument keeps its source text unevaluated, but it still goes through the numeric and
    // text checks below.
    if (entry.raw.Has(position)) {
      text = argument;
    } else {
      // SCKEY(id, "x", A): a lone letter or digit names its key constant.
      std::u16string keyName;
      // For example, SCKEY(id, A) evaluates VK_A in place of A.
      if (entry.number == builtin::kSendKey && position >= 2 && argument.size() == 1) {
        keyName = u"VK_";
        keyName += argument;
        argument = keyName;
      }
      ScriptValue value;
      if (!EvaluateArgument(engine, argument, frame, value)) return false;
      std::int64_t whole = 0;
      // The evaluated value still reaches Values below; Texts is left as it was.
      if (entry.number == builtin::kVarType && i == 0) {
        // VARTYPE's first argument keeps no text form.
      } else if (WholeNumberOf(value, whole)) {
        WriteDigits(text, whole);
        args.Numbers[at] = static_cast<double>(whole);
        args.Integers[at] = whole;
        numeric = true;
      } else if (value.IsWide() && i >= 2) {
        text = std::move(value.WideText());  // nobody keeps the value itself
      } else if (value.IsWide()) {
        text = value.WideText();
      } else {
        text = ArgumentText(value);
      }
      // Only the first two evaluated values are kept whole; later arguments survive only as text
      // and numbers.
      if (i < 2) args.Values[at] = std::move(value);
    }
    double number = 0;
    if (numeric) {
      // Set above.
    } else if (IsNumericText(text, false, true) && TryTextToNumber(text, number)) {
      args.Numbers[at] = number;
      args.Integers[at] = TruncateToInt64(number);
    } else if (!AcceptsText(entry, position, text)) {
      engine.ReportError(
          FramedMessage(engine, MsgId::BuiltinDefinitionWrongPrefix, text, MsgId::BuiltinDefinitionWrongSuffix),
          &frame);
      return false;
    }
    // Checked after every argument, so a stop request raised while evaluating ends the call early.
    if (Stopping(engine)) return false;
  }
  return true;
}

bool BuildBuiltinArgs(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                      BuiltinArgs& args) {
  // spare lives until the span-taking overload has read the pieces.
  std::vector<std::u16string_view> spare;
  return BuildBuiltinArgs(engine, number, ArgumentTexts(engine, argumentText, spare), frame, args);
}

bool IsMainThreadBuiltin(int number) {
  // An out-of-range number answers false instead of indexing the table.
  return number >= 0 && number < kBuiltinCount && BuiltinNames[static_cast<std::size_t>(number)].onMainThread;
}

namespace {

// The operation of a built-in when the caller did not say: the engine's
// library's, or the table's own without a library.
BuiltinHandler HandlerFor(const TUScript& engine, int number) {
  // When a library is present it decides for every number, including out-of-range ones; only the
  // table path checks the range.
  if (const StandardLibrary* library = StandardLibraryOf(engine)) return library->HandlerOf(number);
  if (number < 0 || number >= kBuiltinCount) return nullptr;
  return BuiltinNames[static_cast<std::size_t>(number)].handler;
}

}  // namespace

namespace {

void RunBuiltin(TUScript& engine, int number, BuiltinHandler handler, std::span<const std::u16string_view> pieces,
                THensuFmt& frame, ScriptValue& result, BuiltinArgs& args) {
  // Set first, so that every early return, including the range check and a failed argument build,
  // leaves the empty string.
  result = ScriptValue::Wide(std::u16string());
  if (number < 0 || number >= kBuiltinCount) return;
  const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];
  if (!BuildBuiltinArgs(engine, number, pieces, frame, args)) return;
  if (!handler) {
    engine.ReportError(
        FramedMessage(engine, MsgId::BuiltinNotAvailablePrefix, entry.name, MsgId::BuiltinNotAvailableSuffix), &frame);
    return;
  }
  BuiltinCall call{engine, frame, args, result, number};
  // The catch sits inside run, so the same reporting applies whether run executes here or through
  // RunOnMain.
  const auto run = [&] {
    try {
      handler(call);
    } catch (const std::exception& error) {
      ReportFailureText(engine, frame, error);
    }
  };
  // The handler runs directly when the built-in has no thread rule, or when this already is the
  // main thread.
  if (!entry.onMainThread || engine.OnMainThread()) {
    run();
    return;
  }
  // Dialogs, input and the open files belong to the main thread: a script
  // thread hands its evaluated arguments over and waits for the result.
  call.callerSlot = engine.ThreadSlotOfCurrent(false);
  // A negative slot ends the call with the empty result and no report.
  if (call.callerSlot < 0) return;
  engine.RunOnMain(run);
}

void RunMathBuiltin(TUScript& engine, int number, std::span<const std::u16string_view> pieces, THensuFmt& frame,
                    ScriptValue& result) {
  if (!IsMathBuiltin(number)) return;
  const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];
  // Missing arguments stay 0. Empty values skip the conversion, so they also stay 0.
  double operands[3] = {0, 0, 0};
  // Pieces after the third are never evaluated.
  for (int i = 0; i < 3 && static_cast<std::size_t>(i) < pieces.size(); ++i) {
    const std::u16string_view argument = pieces[static_cast<std::size_t>(i)];
    ScriptValue value;
    if (!EvaluateArgument(engine, argument, frame, value)) return;
    if (!value.IsEmpty() && !ValueToNumber(value, operands[i])) {
      engine.ReportError(
          FramedMessage(engine, MsgId::BuiltinNotNumericPrefix, argument, MsgId::BuiltinNotNumericSuffix), &frame);
      return;
    }
    if (Stopping(engine)) return;
  }
  try {
    // Math handlers always receive three doubles. Their result replaces the caller's preset 0 only
    // when they succeed.
    result = entry.math(operands[0], operands[1], operands[2]);
  } catch (const std::exception& error) {
    ReportFailureText(engine, frame, error);
  }
}

// Every built-in outside the math group notes the gap since the previous one
// ended and its own end.
template <typename Run>
void Timed(TUScript& engine, Run&& run) {
  // The gap is computed before the call, so the handler (for example a compensated wait) can read
  // BuiltinGap. LastBuiltinEnd is set after the handler returns, so the next gap leaves out this
  // built-in's own running time.
  engine.BuiltinGap = BuiltinGapFor(platform::TickCount(), engine.LastBuiltinEnd);
  run();
  engine.LastBuiltinEnd = platform::TickCount();
}

}  // namespace

void DispatchBuiltin(TUScript& engine, int number, BuiltinHandler handler,
                     std::span<const std::u16string_view> arguments, THensuFmt& frame, ScriptValue& result,
                     BuiltinArgsPool& pool) {
  if (IsMathBuiltin(number)) {
    RunMathBuiltin(engine, number, arguments, frame, result);
    return;
  }
  Timed(engine, [&] {
    // The lease is held for the whole RunBuiltin call, including any hand-over to the main thread.
    const BuiltinArgsPool::Lease args = pool.Take();
    RunBuiltin(engine, number, handler, arguments, frame, result, *args);
  });
}

void DispatchBuiltin(TUScript& engine, int number, BuiltinHandler handler, std::u16string_view argumentText,
                     THensuFmt& frame, ScriptValue& result) {
  if (IsMathBuiltin(number)) {
    CallMathBuiltin(engine, number, argumentText, frame, result);
    return;
  }
  Timed(engine, [&] { CallBuiltin(engine, number, handler, argumentText, frame, result); });
}

void DispatchBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                     ScriptValue& result) {
  // HandlerFor chooses the operation before dispatch, so a library's handler takes precedence over
  // the table's.
  DispatchBuiltin(engine, number, HandlerFor(engine, number), argumentText, frame, result);
}

void CallBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                 ScriptValue& result) {
  CallBuiltin(engine, number, HandlerFor(engine, number), argumentText, frame, result);
}

void CallBuiltin(TUScript& engine, int number, BuiltinHandler handler, std::u16string_view argumentText,
                 THensuFmt& frame, ScriptValue& result) {
  std::vector<std::u16string_view> spare;
  // A fresh BuiltinArgs for each call, where the span overload takes a pooled one.
  BuiltinArgs args;
  RunBuiltin(engine, number, handler, ArgumentTexts(engine, argumentText, spare), frame, result, args);
}

void CallMathBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                     ScriptValue& result) {
  std::vector<std::u16string_view> spare;
  RunMathBuiltin(engine, number, ArgumentTexts(engine, argumentText, spare), frame, result);
}

}  // namespace kobu
