// The statement step: classification with its per-statement cache, the simple
// statements and the body loop of a function. Block heads are in
// exec_blocks.cpp, TRY in exec_try.cpp, run-time DIM and HASHTBL in
// variable_declare.cpp.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "engine/block_markers.h"
#include "engine/eval_compile.h"
#include "engine/eval_names.h"
#include "engine/exec_internal.h"
#include "engine/numeric_text.h"
#include "engine/script_path.h"
#include "engine/text_util.h"
#include "platform/clock.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

// Processing window messages is expensive under Wine (one empty PeekMessage
// costs ~45 us), so a statement only pumps when this much time has passed.
// Stop and pause still react within a few milliseconds plus one statement.
constexpr std::uint64_t kPumpSliceMilliseconds = 5;
// Reading the clock every statement costs a few percent of a tight loop, so
// it is read every few statements (ClockStride): the stride doubles while reads see
// no time pass and falls back to 1 as soon as one stride took longer than a
// step of the clock.
// Calls, the statements that can take long, end a stride early
// (ClockDueNow), so a slice overruns by at most a stride of statements
// without calls.
constexpr std::uint32_t kMaxClockStride = 32;
// A stride during which the clock moved by this much took too long; a clock
// with steps this coarse (4 ms, 16 ms) starts the stride over at every step.
constexpr std::uint64_t kCoarseStep = 2;
constexpr unsigned kPauseSleepMilliseconds = 50;

struct KindWord {
  std::u16string_view word;
  StatementKind kind;
};
constexpr std::array<KindWord, 14> kKindWords{{
    {u"DIM", kDim},
    {u"HASHTBL", kHashTable},
    {u"BREAK", kBreak},
    {u"CONTINUE", kContinue},
    {u"EXIT", kExit},
    {u"CALL", kCallFile},
    {marker::kEndTry, kEndTry},
    {marker::kTry, kTryMarker},
    {marker::kFinally, kTryMarker},
    {marker::kExcept, kTryMarker},
    {u"WITH", kWith},
    {u"ENDWITH", kWith},
    {u"COM_ERR_IGN", kComErrorMode},
    {u"COM_ERR_RET", kComErrorMode},
}};

// The compiled form of an assignment target that is one simple name: its
// EvalName carries the slot hint, so that a loop assigning the same variable
// finds it without a lookup by name. Null for any other target.
EvalName* SimpleTarget(TUScript& engine, THensuFmt& frame, std::u16string_view target) {
  const std::int64_t statement = static_cast<std::int64_t>(frame.base) + frame.pc;
  if (statement < 1 || target.empty()) return nullptr;
  CompiledExpression* code = engine.ExpressionCodes.Find(static_cast<std::size_t>(statement), target);
  std::unique_ptr<CompiledExpression> compiled;
  if (!code) {
    // As for expressions: a target is compiled the second time its statement
    // writes it (a statement's stored form brings its own code by then).
    if (!engine.ExpressionCodes.SeenBefore(static_cast<std::size_t>(statement), target)) return nullptr;
    compiled = std::make_unique<CompiledExpression>();
    CompileExpression(target, *compiled);
    code = engine.ExpressionCodes.Insert(static_cast<std::size_t>(statement), compiled);
    // No room left in the cache: the hint would die with this call.
    if (compiled) return nullptr;
  }
  return SimpleNameOf(*code);
}

// Writes an assignment's value: to a simple name through its compiled form
// (the stored one, or one from the expression cache), else by path.
void Assign(TUScript& engine, THensuFmt& frame, std::u16string_view target, EvalName* simple, ScriptValue value) {
  if (!simple) simple = SimpleTarget(engine, frame, target);
  if (simple) {
    WriteExpressionName(engine, frame, *simple, std::move(value));
  } else if (IsMemberPath(engine, frame, target)) {
    engine.ComPut(target, value, frame);
  } else {
    engine.SetValue(target, value, /*flat=*/false, /*noAutoDeclare=*/false, frame);
  }
}

void ExecuteAssignment(TUScript& engine, THensuFmt& frame, std::u16string_view text) {
  const std::size_t pos = QuotedPos(u"=", text, /*parenAware=*/true);
  if (pos == 0) return;
  const std::u16string_view target = TrimBlanks(text.substr(0, pos - 1));
  bool failed = false;
  ScriptValue value = engine.Evaluate(text.substr(pos), frame, &failed);
  if (failed || engine.RunFailed) return;
  Assign(engine, frame, target, nullptr, std::move(value));
}

void ExecuteAssignment(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  bool failed = false;
  ScriptValue value = EvaluateForm(engine, frame, form.expressions[0], &failed);
  if (failed || engine.RunFailed) return;
  EvalName* simple = form.expressions.size() > 1 ? SimpleNameOf(*form.expressions[1].code) : nullptr;
  Assign(engine, frame, form.target, simple, std::move(value));
}

void ExecuteCall(TUScript& engine, THensuFmt& frame, std::u16string_view callText, bool threadFlag, bool callFlag) {
  ScriptValue result;
  engine.Call(TrimBlanks(callText), frame, result, threadFlag, callFlag);
}

// BREAK [n] and CONTINUE [n]. The syntax check rejects counts beyond the
// enclosing loops; a program that skipped it gets the same message here
// instead of a count that no loop would ever consume.
void ExecuteBreakOrContinue(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  const bool isBreak = form.kind == FormKind::Break;
  const MsgId countWrong = isBreak ? MsgId::ExecBreakCountWrong : MsgId::ExecContinueCountWrong;
  if (form.malformed) {
    engine.ReportError(engine.Msg(countWrong), &frame);
    return;
  }
  if (frame.loopStack.empty()) {
    engine.ReportError(engine.Msg(isBreak ? MsgId::ExecBreakOutsideLoop : MsgId::ExecContinueOutsideLoop), &frame);
    return;
  }
  const auto levels = static_cast<std::size_t>(form.levels);
  if (levels > frame.loopStack.size()) {
    engine.ReportError(engine.Msg(countWrong), &frame);
    return;
  }
  if (!LeaveTryBlocksOfLoop(engine, frame, frame.loopStack[frame.loopStack.size() - levels])) return;
  (isBreak ? frame.breakCount : frame.continueCount) = form.levels;
}

void ExecuteWith(TUScript& engine, THensuFmt& frame, std::u16string_view text) {
  if (FirstWord(text) == u"ENDWITH") {
    if (!frame.withStack.empty()) frame.withStack.pop_back();
    frame.withTarget = frame.withStack.empty() ? ScriptValue() : frame.withStack.back();
    return;
  }
  const std::u16string_view target = RestAfterFirstWord(text);
  ScriptValue value;
  if (target == u"THIS") {
    value = ScriptValue::Wide(frame.module);
  } else if (engine.ModuleNames.Contains(target)) {
    value = ScriptValue::Wide(std::u16string(target));
  } else {
    bool failed = false;
    value = engine.Evaluate(target, frame, &failed);
    if (failed) return;
  }
  frame.withStack.push_back(value);
  frame.withTarget = std::move(value);
}

void ExecuteComErrorMode(TUScript& engine, std::u16string_view text) {
  if (FirstWord(text) == u"COM_ERR_IGN") {
    engine.ComErrorIgnore = true;
    engine.ComErrorFlag = false;
  } else {
    engine.ComErrorIgnore = false;
  }
}

void ExecutePrint(TUScript& engine, THensuFmt& frame, const FormExpression& expression) {
  bool failed = false;
  const ScriptValue value = EvaluateForm(engine, frame, expression, &failed);
  if (failed || engine.StopLevel > 0 || engine.RunFailed) return;
  // From a script thread Print hands the line to the main thread.
  engine.Print(ValueToText(value));
}

// DEF_DLL registers its declaration text again each time it runs, as the
// declarations pass did at load (name up to "(", blank, ":" or ";").
void ExecuteDefDll(TUScript& engine, THensuFmt& frame, std::u16string_view text) {
  std::u16string tail = ReplaceText(RestAfterFirstWord(text), u"[ ]", u"[]");
  std::u16string name(TrimBlanks(CutToken(tail, u"( :;")));
  if (name.empty()) return;
  if (!frame.module.empty()) name = frame.module + u"." + name;
  const std::u16string declaration(TrimBlanks(tail));
  if (const int index = engine.DllNames.Find(name); index >= 0) {
    engine.DllDecls[static_cast<std::size_t>(index)] = declaration;
  } else {
    engine.DllNames.Add(name);
    engine.DllDecls.push_back(declaration);
  }
}

void ExecuteExitExit(TUScript& engine, THensuFmt& frame, std::u16string_view text) {
  const std::u16string_view rest = RestAfterFirstWord(text);
  if (!rest.empty()) {
    bool failed = false;
    const ScriptValue value = engine.Evaluate(rest, frame, &failed);
    if (failed) return;
    const std::u16string code = ValueToText(value);
    if (IsNumericText(code)) {
      const double number = std::trunc(TextToNumber(code));
      constexpr double kLow = std::numeric_limits<std::int32_t>::min();
      constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
      engine.ExitCode = static_cast<std::int32_t>(number < kLow ? kLow : number > kHigh ? kHigh : number);
    }
  }
  if (engine.Options.optFinally) engine.RunPendingFinally(frame);
  engine.ExitAllFlag = true;
  if (engine.StopLevel < 1) engine.StopLevel = 1;
  frame.exitFlag = true;
}

void DispatchKind(TUScript& engine, THensuFmt& frame, std::int32_t kind, std::u16string_view text) {
  switch (kind) {
    case kAssignment:
      ExecuteAssignment(engine, frame, text);
      break;
    case kMemberCall:
    case kCallStatement:
      ExecuteCall(engine, frame, text, false, false);
      break;
    case kDim:
      engine.ExecuteDim(RestAfterFirstWord(text), frame);
      break;
    case kHashTable:
      engine.ExecuteHashTbl(RestAfterFirstWord(text), frame);
      break;
    case kBreak:
    case kContinue: {
      // Reached from the text path only (an IF's THEN part, EVAL).
      StatementForm form;
      form.kind = kind == kBreak ? FormKind::Break : FormKind::Continue;
      form.text = text;
      DecodeLevels(form);
      ExecuteBreakOrContinue(engine, frame, form);
      break;
    }
    case kExit:
      engine.RunPendingFinally(frame);
      frame.exitFlag = true;
      break;
    case kCallFile:
      ExecuteCall(engine, frame, RestAfterFirstWord(text), false, true);
      break;
    case kEndTry:
      break;
    case kTryMarker:
      ExecuteTryMarker(engine, frame, text);
      break;
    case kWith:
      ExecuteWith(engine, frame, text);
      break;
    case kComErrorMode:
      ExecuteComErrorMode(engine, text);
      break;
    default:
      break;
  }
}

// Dispatches a statement and reports a C++ exception that escapes it.
template <typename Action>
void Guarded(TUScript& engine, THensuFmt& frame, Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    ReportException(engine, frame, u"", error.what());
  }
}

void RunForm(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  switch (form.kind) {
    case FormKind::Nothing:
      break;
    case FormKind::Text:
      engine.ExecuteText(form.text, frame, false);
      break;
    case FormKind::Dispatch:
      Guarded(engine, frame, [&] { DispatchKind(engine, frame, form.dispatchKind, form.text); });
      break;
    case FormKind::Assign:
      Guarded(engine, frame, [&] { ExecuteAssignment(engine, frame, form); });
      break;
    case FormKind::Print:
      Guarded(engine, frame, [&] { ExecutePrint(engine, frame, form.expressions[0]); });
      break;
    case FormKind::Break:
    case FormKind::Continue:
      Guarded(engine, frame, [&] { ExecuteBreakOrContinue(engine, frame, form); });
      break;
    case FormKind::IfLine:
      ExecuteSingleLineIf(engine, frame, form);
      break;
    case FormKind::IfBlock:
      ExecuteIfBlock(engine, frame, form);
      break;
    case FormKind::For:
      ExecuteFor(engine, frame, form);
      break;
    case FormKind::While:
      ExecuteWhile(engine, frame, form);
      break;
    case FormKind::Repeat:
      ExecuteRepeat(engine, frame, form);
      break;
    case FormKind::Select:
      ExecuteSelect(engine, frame, form);
      break;
    case FormKind::Try:
      Guarded(engine, frame, [&] { ExecuteTry(engine, frame, form.branches->tryEntry); });
      break;
    case FormKind::Finally:
    case FormKind::Except:
      Guarded(engine, frame, [&] { ExecuteHandlerMarker(engine, frame, form.kind == FormKind::Except); });
      break;
  }
}

// A statement without a stored form yet: one is stored now or decoded for this run.
[[gnu::noinline]] void RunUnstored(TUScript& engine, THensuFmt& frame) {
  std::optional<StatementForm> scratch;
  RunForm(engine, frame, FormAt(engine, frame, frame.pc, scratch));
}

}  // namespace

StatementKind Classify(const TUScript& engine, const THensuFmt& frame, std::u16string_view text) {
  const std::u16string_view word = FirstWord(text);
  for (const KindWord& entry : kKindWords) {
    if (entry.word == word) return entry.kind;
  }
  if (QuotedPos(u"=", text, /*parenAware=*/true) > 0) return kAssignment;
  return IsMemberPath(engine, frame, text) ? kMemberCall : kCallStatement;
}

EvalName* SimpleNameOf(CompiledExpression& code) {
  if (code.code.size() != 1 || code.code[0].op != EvalOp::PushName || code.code[0].flags != 0 ||
      code.names.size() != 1 || code.names[0].nameClass != NameClass::Simple) {
    return nullptr;
  }
  return &code.names[0];
}

namespace {

// The clock at the statements where the frame's stride says to look, else
// nullopt. Frames without stored forms look every time.
std::optional<std::uint64_t> ClockDue(const THensuFmt& frame) {
  StatementForms* forms = frame.body.Forms();
  if (!forms) return platform::TickCount();
  ClockStride& clock = forms->clock;
  if (clock.countdown > 0) {
    --clock.countdown;
    return std::nullopt;
  }
  const std::uint64_t now = platform::TickCount();
  const std::uint64_t passed = now - clock.lastTick;
  if (passed == 0) {
    clock.stride = std::min(clock.stride * 2, kMaxClockStride);
  } else if (passed >= kCoarseStep) {
    clock.stride = 1;
  }
  clock.lastTick = now;
  clock.countdown = clock.stride - 1;
  return now;
}

}  // namespace

bool TimeSlice(TUScript& engine, THensuFmt& frame) {
  ExecutionContext& context = engine.Context();
  const std::optional<std::uint64_t> now = ClockDue(frame);
  if (now && *now - context.lastPumpTick >= kPumpSliceMilliseconds) {
    context.lastPumpTick = *now;
    if (context.slot < 0) {
      engine.ProcessMainMessages();
    } else {
      engine.host().ProcessMessages();
    }
    // The end of the slice: other script threads waiting for the engine get their turn.
    if (engine.Lock.HasWaiters()) TUScript::Unlocked turn(engine);
  }
  if (engine.StatementBudget >= 0 && engine.StatementBudget-- == 0 && engine.StopLevel < 1) engine.StopLevel = 1;
  while (engine.Paused && engine.StopLevel <= 0) {
    engine.Sleep(kPauseSleepMilliseconds);
    if (engine.OnMainThread()) {
      engine.ProcessMainMessages();
    } else {
      engine.host().ProcessMessages();
    }
  }
  if (engine.StopLevel > 0) {
    if (engine.Options.optFinally) engine.RunPendingFinally(frame);
    frame.exitFlag = true;
    return false;
  }
  return true;
}

void TUScript::ExecuteStatement(THensuFmt& frame) {
  if (!TimeSlice(*this, frame)) return;
  if (FrameHalted(*this, frame)) return;
  if (frame.pc < 0 || static_cast<std::size_t>(frame.pc) >= frame.body.size()) return;

  ExecutionContext& context = *context_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{++context.executeDepth};
  if (context.executeDepth == 1) {
    const char probe = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&probe);
    const std::size_t budget = context.stackBudget > 0 ? context.stackBudget : StackBudget;
    context.stackLimit = here > budget ? here - budget : 0;
  } else if (StackExhausted()) {
    // Reported like any run-time error: a TRY may take it and move pc.
    ReportError(Msg(MsgId::ExecTooDeep), &frame);
    ++frame.pc;
    return;
  }

  // A stored form runs without the scratch form: constructing that costs
  // more than a simple statement's own work.
  const StatementForms* forms = frame.body.Forms();
  const StatementForm* stored =
      forms && KeepStatementForms && !CheckMode && static_cast<std::size_t>(frame.pc) < forms->size()
          ? forms->Find(static_cast<std::size_t>(frame.pc))
          : nullptr;
  if (stored) {
    RunForm(*this, frame, *stored);
  } else {
    RunUnstored(*this, frame);
  }
  ++frame.pc;
}

void TUScript::ExecuteText(std::u16string_view text, THensuFmt& frame, bool noCache) {
  if (StopLevel > 0) {
    if (Options.optFinally) RunPendingFinally(frame);
    frame.exitFlag = true;
    return;
  }
  if (FrameHalted(*this, frame)) return;
  text = TrimBlanks(text);
  if (text.empty()) return;
  if (text.starts_with(kErrorMarker)) {
    // A load-time error in a program that skipped the syntax check.
    ReportError(text.substr(kErrorMarker.size()), &frame);
    return;
  }
  Guarded(*this, frame, [&] {
    const std::u16string_view word = FirstWord(text);
    if (word == u"PRINT") {
      ExecutePrint(*this, frame, FormExpression{RestAfterFirstWord(text), nullptr});
    } else if (word == u"THREAD") {
      ExecuteCall(*this, frame, RestAfterFirstWord(text), /*threadFlag=*/true, false);
    } else if (word == u"DEF_DLL") {
      ExecuteDefDll(*this, frame, text);
    } else if (word == u"EXITEXIT") {
      ExecuteExitExit(*this, frame, text);
    } else {
      const StatementKind kind = Classify(*this, frame, text);
      const std::int64_t index = static_cast<std::int64_t>(frame.base) + frame.pc;
      if (!noCache && index >= 0 && static_cast<std::size_t>(index) < StmtKinds.size()) {
        StmtKinds[static_cast<std::size_t>(index)] = kind;
      }
      DispatchKind(*this, frame, kind, text);
    }
  });
}

void TUScript::RunFrame(THensuFmt& frame) {
  const auto size = static_cast<std::int32_t>(frame.body.size());
  while (frame.pc >= 0 && frame.pc < size) {
    if (StopLevel > 0 && !(Options.optFinally && !frame.tryStack.empty())) break;
    ExecuteStatement(frame);
    if (frame.exitFlag || RunFailed) break;
    // BREAK and CONTINUE check their loops, so no count reaches the body
    // level; should one ever, it must not leave the loop spinning in place.
    frame.breakCount = 0;
    frame.continueCount = 0;
  }
}

bool TUScript::StackExhausted() {
  const ExecutionContext& context = *context_;
  if (context.executeDepth == 0 || context.stackLimit == 0) return false;
  const char probe = 0;
  return reinterpret_cast<std::uintptr_t>(&probe) < context.stackLimit;
}

void TUScript::PumpMessages(int rounds) {
  const bool onMain = OnMainThread();
  for (int i = 0; i < rounds; ++i) {
    Sleep(0);
    if (onMain) {
      ProcessMainMessages();
    } else {
      host_.ProcessMessages();
    }
  }
  context_->lastPumpTick = platform::TickCount();
  if (!onMain) return;
  TellExtensions([this](EngineExtension& extension) { extension.OnPump(*this); });
  if (logDirty_ && CurrentMinute() != lastFlushMinute_) FlushLog();
}

void TUScript::PumpSlow(int rounds) {
  const bool onMain = OnMainThread();
  for (int i = 0; i < rounds; ++i) {
    for (int j = 0; j < 10; ++j) {
      Sleep(10);
      if (onMain) {
        ProcessMainMessages();
      } else {
        host_.ProcessMessages();
      }
    }
  }
  PumpMessages(2);
}

// ---- helpers shared by the executor files

std::optional<bool> ConditionTruth(const ScriptValue& value) {
  if (value.IsNumber()) return value.NumberValue() != 0;
  switch (value.Kind()) {
    case ValueKind::Empty:
      return false;
    case ValueKind::Null:
      // Null compares unequal to everything, 0 included.
      return true;
    case ValueKind::Wide:
    case ValueKind::Narrow: {
      double number = 0;
      if (!ValueToNumber(value, number)) return std::nullopt;
      return number != 0;
    }
    default:
      return std::nullopt;
  }
}

void ReportException(TUScript& engine, THensuFmt& frame, std::u16string_view prefix, const char* what) {
  std::u16string message(prefix);
  message += platform::Utf8ToWide(what ? what : "");
  engine.ReportError(message, &frame);
}

}  // namespace kobu
