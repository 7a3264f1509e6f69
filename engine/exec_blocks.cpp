// Block heads at run time: the single-line IF, IFB/ELSEIF/ELSE, SELECT, FOR,
// WHILE and REPEAT. Their partners come as distances in the marked forms, so
// nothing is searched here.
//
// How a handler leaves pc (ExecuteStatement then steps one further):
// - the block ran to its end: on the closing statement;
// - a BREAK/CONTINUE count, EXIT or a failure is pending: where it happened
//   (loops that consume a count move to their closing statement);
// - a TRY handler took an error and moved control beyond the block: on the
//   statement before the one where control went.

#include <exception>

#include "engine/block_markers.h"
#include "engine/exec_internal.h"
#include "engine/numeric_text.h"
#include "engine/quote_scanner.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// Keeps a loop head on the frame's loop stack while the loop runs.
class LoopScope {
 public:
  LoopScope(THensuFmt& frame, std::int32_t head) : frame_(frame) { frame_.loopStack.push_back(head); }
  ~LoopScope() {
    if (!frame_.loopStack.empty()) frame_.loopStack.pop_back();
  }
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;

 private:
  THensuFmt& frame_;
};

void ReportWithPrefix(TUScript& engine, THensuFmt& frame, MsgId prefix, MsgId message) {
  std::u16string text(engine.Msg(prefix));
  text += engine.Msg(message);
  engine.ReportError(text, &frame);
}

// Evaluates a condition at the frame's current pc. nullopt when the
// evaluation failed (already reported, or a TRY handler moved pc) or the value
// has no truth (reported here after the handler's name).
std::optional<bool> EvaluateCondition(TUScript& engine, THensuFmt& frame, const FormExpression& condition,
                                      MsgId handlerName) {
  bool failed = false;
  const ScriptValue value = EvaluateForm(engine, frame, condition, &failed);
  if (failed || engine.RunFailed) return std::nullopt;
  const std::optional<bool> truth = ConditionTruth(value);
  if (!truth) ReportWithPrefix(engine, frame, handlerName, MsgId::ExecConditionNotNumeric);
  return truth;
}

// After a loop body stopped early: consumes this loop's share of a pending
// BREAK or CONTINUE. Answers true when the loop goes on with its next round.
bool ConsumeLoopCount(TUScript& engine, THensuFmt& frame, std::int32_t head, std::int32_t closing) {
  if (frame.exitFlag || engine.RunFailed) return false;
  if (frame.continueCount > 0) {
    --frame.continueCount;
    SettleTryEntries(engine, frame, head);
    if (frame.continueCount == 0) return true;
  } else if (frame.breakCount > 0) {
    --frame.breakCount;
    SettleTryEntries(engine, frame, head);
  }
  frame.pc = closing;
  return false;
}

// Unless OPTION SAMESTR, SELECT compares texts without regard to case; a null
// object compares as the NOTHING marker.
ScriptValue PrepareSelectValue(const TUScript& engine, const ScriptValue& value) {
  if (value.IsNothing()) return ScriptValue::Wide(u"\u0001__NOTHING__");
  if (!value.IsString() || engine.Options.sameString) return value;
  std::u16string text = ValueToText(value);
  for (char16_t& c : text) c = FoldCase(c);
  return ScriptValue::Wide(std::move(text));
}

// Equality as values, the way two variants compare; a comparison that cannot
// be made (a text that is no number against a number, Null, arrays) is no match.
bool SelectMatches(const ScriptValue& a, const ScriptValue& b) {
  if (a.IsNull() || b.IsNull() || a.IsArray() || b.IsArray()) return false;
  if (a.IsObject() || b.IsObject()) {
    return a.IsObject() && b.IsObject() && a.ObjectValue() == b.ObjectValue();
  }
  if (a.IsEmpty() && b.IsEmpty()) return true;
  if (a.IsEmpty() || b.IsEmpty()) {
    const ScriptValue& other = a.IsEmpty() ? b : a;
    if (other.IsString()) return ValueToText(other).empty();
    double number = 0;
    return ValueToNumber(other, number) && number == 0;
  }
  if (a.IsString() && b.IsString()) return ValueToText(a) == ValueToText(b);
  double x = 0;
  double y = 0;
  return ValueToNumber(a, x) && ValueToNumber(b, y) && x == y;
}

// FOR bounds: numbers, numeric texts, and Empty as 0 (as variants convert).
bool LoopNumber(const ScriptValue& value, double& number) {
  if (value.IsEmpty()) {
    number = 0;
    return true;
  }
  return ValueToNumber(value, number);
}

// The variable of a FOR loop, read and written by slot every round instead of
// by name. The slot is trusted only while it is a scalar and no variable has
// been added since it was found (a new local could hide a global, a new global
// a module-qualified one); otherwise, and for names with indexes or periods,
// GetValue and SetValue do the work.
class LoopVariable {
 public:
  LoopVariable(TUScript& engine, THensuFmt& frame, std::u16string_view name)
      : engine_(engine), frame_(frame), name_(name), plain_(name.find_first_of(u"[.") == std::u16string_view::npos) {}

  ScriptValue Read() {
    if (ScriptValue* slot = Slot()) return *slot;
    return engine_.GetValue(name_, frame_);
  }
  void Write(const ScriptValue& value) {
    if (ScriptValue* slot = Slot()) {
      *slot = value;
    } else {
      engine_.SetValue(name_, value, /*flat=*/false, /*noAutoDeclare=*/false, frame_);
    }
  }

 private:
  ScriptValue* Slot() {
    if (!plain_ || engine_.RunFailed) return nullptr;
    const std::int32_t locals = frame_.VariableCount();
    const std::int32_t globals = engine_.GlobalFrame.VariableCount();
    if (locals != locals_ || globals != globals_) {
      locals_ = locals;
      globals_ = globals;
      ref_ = FindVariable(engine_, name_, frame_);
    }
    if (!ref_ || !IsScalar(ref_)) return nullptr;
    auto& values = ref_.frame->variableValues[static_cast<std::size_t>(ref_.slot)];
    return values.empty() ? nullptr : &values[0];
  }

  TUScript& engine_;
  THensuFmt& frame_;
  const std::u16string_view name_;
  const bool plain_;
  std::int32_t locals_ = -1;
  std::int32_t globals_ = -1;
  VariableRef ref_;
};

template <typename Body>
void GuardedBlock(TUScript& engine, THensuFmt& frame, MsgId handlerName, Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ReportException(engine, frame, engine.Msg(handlerName), error.what());
  }
}

}  // namespace

RangeEnd RunRange(TUScript& engine, THensuFmt& frame, std::int32_t from, std::int32_t to) {
  const auto size = static_cast<std::int32_t>(frame.body.size());
  frame.pc = from;
  while (frame.pc < to) {
    engine.ExecuteStatement(frame);
    if (frame.pc > to || frame.pc >= size) return RangeEnd::Left;
    if (FrameHalted(engine, frame)) return RangeEnd::Stopped;
  }
  return frame.pc == to ? RangeEnd::Done : RangeEnd::Left;
}

void ExecuteSingleLineIf(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecIfFailure, [&] {
    if (form.malformed) {
      ReportWithPrefix(engine, frame, MsgId::ExecIfFailure, MsgId::BlockThenSyntax);
      return;
    }
    const std::int32_t head = frame.pc;
    const std::optional<bool> truth = EvaluateCondition(engine, frame, form.expressions[0], MsgId::ExecIfFailure);
    if (!truth) return;
    const FormBranches& branches = *form.branches;
    if (*truth) {
      engine.ExecuteText(branches.thenPart, frame, /*noCache=*/true);
    } else if (branches.hasElse && frame.pc == head) {
      engine.ExecuteText(branches.elsePart, frame, /*noCache=*/true);
    }
  });
}

void ExecuteIfBlock(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecIfbFailure, [&] {
    std::int32_t current = frame.pc;
    std::optional<StatementForm> scratch;
    const StatementForm* part = &form;
    for (;;) {
      // The IFB itself, then each ELSEIF in turn: the same form.
      if (part->malformed || part->kind != FormKind::IfBlock) {
        engine.ReportError(engine.Msg(MsgId::BlockIfbFailure), &frame);
        return;
      }
      const std::int32_t elseIf = part->jump[0];
      const std::int32_t elsePart = part->jump[1];
      const std::int32_t endif = part->jump[2];
      frame.pc = current;
      const std::optional<bool> truth = EvaluateCondition(engine, frame, part->expressions[0], MsgId::ExecIfbFailure);
      if (!truth) return;
      std::int32_t from = -1;
      std::int32_t to = endif;
      if (*truth) {
        from = current + 1;
        to = elseIf >= 0 ? elseIf : elsePart >= 0 ? elsePart : endif;
      } else if (elseIf >= 0) {
        current = elseIf;
        part = &FormAt(engine, frame, current, scratch);
        continue;
      } else if (elsePart >= 0) {
        from = elsePart + 1;
      }
      if (from >= 0) {
        const RangeEnd end = RunRange(engine, frame, from, to);
        if (end == RangeEnd::Left) --frame.pc;
        if (end != RangeEnd::Done) return;
      }
      frame.pc = endif;
      return;
    }
  });
}

void ExecuteSelect(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecSelectFailure, [&] {
    if (form.malformed) {
      engine.ReportError(engine.Msg(MsgId::BlockSelectFailure), &frame);
      return;
    }
    const std::int32_t selend = form.jump[0];
    bool failed = false;
    const ScriptValue selector = PrepareSelectValue(engine, EvaluateForm(engine, frame, form.expressions[0], &failed));
    if (failed || engine.RunFailed) return;

    std::optional<std::int32_t> chosen;
    for (const StatementForm::Clause& clause : form.branches->clauses) {
      if (clause.expression < 0) continue;  // DEFAULT
      frame.pc = clause.position;
      const ScriptValue candidate =
          EvaluateForm(engine, frame, form.expressions[static_cast<std::size_t>(clause.expression)], &failed);
      if (failed || engine.RunFailed) return;
      if (SelectMatches(selector, PrepareSelectValue(engine, candidate))) {
        chosen = clause.position;
        break;
      }
    }
    if (!chosen) {
      for (const StatementForm::Clause& clause : form.branches->clauses) {
        if (clause.expression < 0) chosen = clause.position;  // the last DEFAULT, as written
      }
    }
    if (chosen) {
      // No fall-through: the clause ends at the next CASE, DEFAULT or SELEND.
      std::int32_t to = selend;
      for (const StatementForm::Clause& clause : form.branches->clauses) {
        if (clause.position > *chosen && clause.position < to) to = clause.position;
      }
      const RangeEnd end = RunRange(engine, frame, *chosen + 1, to);
      if (end == RangeEnd::Left) --frame.pc;
      if (end != RangeEnd::Done) return;
    }
    frame.pc = selend;
  });
}

void ExecuteFor(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecForFailure, [&] {
    if (form.malformed) {
      engine.ReportError(engine.Msg(MsgId::BlockForFailure), &frame);
      return;
    }
    const std::int32_t head = frame.pc;
    const std::u16string_view variable = form.target;
    const std::int32_t closing = form.jump[0];
    LoopScope loop(frame, head);
    bool failed = false;
    const ScriptValue start = EvaluateForm(engine, frame, form.expressions[0], &failed);
    if (failed || engine.RunFailed) return;
    engine.SetValue(variable, start, /*flat=*/false, /*noAutoDeclare=*/false, frame);
    if (engine.RunFailed) return;
    const ScriptValue limitValue = EvaluateForm(engine, frame, form.expressions[1], &failed);
    if (failed || engine.RunFailed) return;
    const ScriptValue stepValue = EvaluateForm(engine, frame, form.expressions[2], &failed);
    if (failed || engine.RunFailed) return;
    double startNumber = 0;
    double limit = 0;
    double step = 0;
    if (!LoopNumber(start, startNumber) || !LoopNumber(limitValue, limit) || !LoopNumber(stepValue, step)) {
      engine.ReportError(engine.Msg(MsgId::ExecForNotNumeric), &frame);
      return;
    }
    if (step == 0) {
      engine.ReportError(engine.Msg(MsgId::ExecStepZero), &frame);
      return;
    }
    LoopVariable loopVariable(engine, frame, variable);
    for (;;) {
      frame.pc = head;
      const ScriptValue current = loopVariable.Read();
      if (engine.RunFailed) return;
      double value = 0;
      if (!LoopNumber(current, value)) {
        engine.ReportError(engine.Msg(MsgId::ExecForNotNumeric), &frame);
        return;
      }
      if (step > 0 ? value > limit : value < limit) break;
      const RangeEnd end = RunRange(engine, frame, head + 1, closing);
      if (end == RangeEnd::Left) {
        --frame.pc;
        return;
      }
      if (end == RangeEnd::Stopped && !ConsumeLoopCount(engine, frame, head, closing)) return;
      // An assignment to the loop variable inside the body lasts only until NEXT.
      loopVariable.Write(ScriptValue::Number(value + step));
      if (engine.RunFailed || !TimeSlice(engine, frame)) return;
    }
    frame.pc = closing;
  });
}

void ExecuteWhile(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecWhileFailure, [&] {
    if (form.malformed) {
      engine.ReportError(engine.Msg(MsgId::BlockWhileFailure), &frame);
      return;
    }
    const std::int32_t head = frame.pc;
    const std::int32_t wend = form.jump[0];
    LoopScope loop(frame, head);
    for (;;) {
      frame.pc = head;
      const std::optional<bool> truth = EvaluateCondition(engine, frame, form.expressions[0], MsgId::ExecWhileFailure);
      if (!truth) return;
      if (!*truth) break;
      const RangeEnd end = RunRange(engine, frame, head + 1, wend);
      if (end == RangeEnd::Left) {
        --frame.pc;
        return;
      }
      if (end == RangeEnd::Stopped && !ConsumeLoopCount(engine, frame, head, wend)) return;
      if (!TimeSlice(engine, frame)) return;
    }
    frame.pc = wend;
  });
}

void ExecuteRepeat(TUScript& engine, THensuFmt& frame, const StatementForm& form) {
  GuardedBlock(engine, frame, MsgId::ExecRepeatFailure, [&] {
    if (form.malformed) {
      engine.ReportError(engine.Msg(MsgId::BlockRepeatFailure), &frame);
      return;
    }
    const std::int32_t head = frame.pc;
    const std::int32_t until = form.jump[0];
    LoopScope loop(frame, head);
    for (;;) {
      const RangeEnd end = RunRange(engine, frame, head + 1, until);
      if (end == RangeEnd::Left) {
        --frame.pc;
        return;
      }
      if (end == RangeEnd::Stopped) {
        // After CONTINUE the body starts again without testing UNTIL.
        if (ConsumeLoopCount(engine, frame, head, until) && TimeSlice(engine, frame)) continue;
        return;
      }
      frame.pc = until;
      const std::optional<bool> truth = EvaluateCondition(engine, frame, form.expressions[0], MsgId::ExecRepeatFailure);
      if (!truth) return;
      if (*truth) break;
      if (!TimeSlice(engine, frame)) return;
    }
    frame.pc = until;
  });
}

FieldList SplitFields(std::u16string_view text) {
  FieldList fields;
  QuoteScanner scanner;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (scanner.Step(text[i]) && text[i] == u'`') {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(text.substr(start));
  return fields;
}

std::optional<std::int32_t> ParseDistance(std::u16string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value > 0x7fffffff) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace kobu
