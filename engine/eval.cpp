// The expression evaluator's entry and the machine that runs compiled code.

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "engine/engine.h"
#include "engine/escapes.h"
#include "engine/eval_compile.h"
#include "engine/eval_names.h"
#include "engine/eval_ops.h"

namespace kobu {
namespace {

// The operand stack of one evaluation. Most expressions need a handful of
// entries, kept in place; deeper ones get a heap block of the size the
// compiler computed.
class ValueStack {
 public:
  explicit ValueStack(std::size_t capacity) {
    if (capacity > kInline) {
      heap_ = std::make_unique<Storage[]>(capacity);
      base_ = reinterpret_cast<ScriptValue*>(heap_.get());
    }
  }
  ~ValueStack() {
    while (size_ > 0) Pop();
  }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  ScriptValue& Push() { return *new (base_ + size_++) ScriptValue(); }
  void Push(const ScriptValue& value) { new (base_ + size_++) ScriptValue(value); }
  void Pop() { std::destroy_at(base_ + --size_); }
  ScriptValue& Top(std::size_t below = 0) { return base_[size_ - 1 - below]; }
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kInline = 16;
  struct Storage {
    alignas(ScriptValue) unsigned char bytes[sizeof(ScriptValue)];
  };
  Storage inline_[kInline];
  std::unique_ptr<Storage[]> heap_;
  ScriptValue* base_ = reinterpret_cast<ScriptValue*>(inline_);
  std::size_t size_ = 0;
};

enum class Outcome { Done, Error, TooDeep, Abandoned };

// The final form of a result: a Double with a fraction is rounded to 12
// places, and a wide string has its escapes expanded.
void FinishValue(const TUScript& engine, ScriptValue& value) {
  if (value.IsDouble()) {
    // FIXME: the FPU control word saved at load time is to be restored here
    // when a DLL call has changed it; the DLL layer does not exist yet.
    const double number = value.NumberValue();
    if (!engine.Options.roundValue && number != std::trunc(number)) {
      value = ScriptValue::Number(RoundTo12Places(number));
    }
  } else if (value.IsWide()) {
    ExpandEscapes(value.WideText(), engine.Options.specialChar);
  }
}

// Selects an element of an array result with 1 to 3 indexes (F(1)[0]).
bool IndexArray(ScriptValue& target, ValueStack& stack, std::size_t count) {
  if (!target.IsArray() || count < 1 || count > 3) return false;
  const ScriptArray& array = target.ArrayValue();
  if (array.Dimensions() != count) return false;
  std::size_t flat = 0;
  for (std::size_t k = 0; k < count; ++k) {
    double number = 0;
    if (!ArithmeticNumber(stack.Top(count - 1 - k), number) || !std::isfinite(number)) return false;
    const double index = std::trunc(number);
    const double lower = array.bounds.empty() ? 0 : array.bounds[k].lower;
    const double extent = array.bounds.empty() ? static_cast<double>(array.elements.size()) : array.bounds[k].count;
    const double offset = index - lower;
    if (offset < 0 || offset >= extent) return false;
    flat = flat * static_cast<std::size_t>(extent) + static_cast<std::size_t>(offset);
  }
  if (flat >= array.elements.size()) return false;
  ScriptValue element = array.elements[flat];
  target = std::move(element);
  return true;
}

class Machine {
 public:
  Machine(TUScript& engine, THensuFmt& frame)
      : engine_(engine),
        frame_(frame),
        startPc_(frame.pc),
        failedAtStart_(engine.RunFailed.load(std::memory_order_relaxed)),
        rules_{engine.Options.sameString, engine.Options.specialChar} {}

  Outcome Run(CompiledExpression& code, ScriptValue& result);

 private:
  // After anything that can report an error or run script code: a TRY that
  // moved this frame's pc, or a run that failed meanwhile, ends the evaluation
  // without a message of its own.
  bool Interrupted() const {
    return frame_.pc != startPc_ || (!failedAtStart_ && engine_.RunFailed.load(std::memory_order_relaxed));
  }
  // A failing operator makes its level's value 0 and the whole evaluation an
  // error; evaluation goes on so that the calls the text makes still run.
  void Failed(ScriptValue& value) {
    error_ = true;
    value = ScriptValue::Int32(0);
  }

  TUScript& engine_;
  THensuFmt& frame_;
  const std::int32_t startPc_;
  const bool failedAtStart_;
  const TextRules rules_;
  bool error_ = false;
};

Outcome Machine::Run(CompiledExpression& code, ScriptValue& result) {
  ValueStack stack(code.maxStack);
  const bool checkMode = engine_.CheckMode;
  for (const EvalInstruction& instruction : code.code) {
    switch (instruction.op) {
      case EvalOp::PushConst:
        stack.Push(code.constants[instruction.operand]);
        break;
      case EvalOp::PushName: {
        ScriptValue& value = stack.Push();
        ReadExpressionName(engine_, frame_, code.names[instruction.operand], value);
        if (Interrupted()) return Outcome::Abandoned;
        if (instruction.flags & kNegateFlag) {
          double number = 0;
          if (ArithmeticNumber(value, number)) {
            value = ScriptValue::Number(0.0 - number);  // never -0
          } else {
            Failed(value);
          }
        }
        break;
      }
      case EvalOp::Call: {
        bool failed = false;
        ScriptValue value = engine_.CallByText(code.texts[instruction.operand], frame_, failed);
        if (failed || Interrupted()) return Outcome::Abandoned;
        stack.Push(value);
        break;
      }
      case EvalOp::Not:
        if (!NotValue(stack.Top(), rules_)) Failed(stack.Top());
        break;
      case EvalOp::Compare: {
        bool answer = false;
        ScriptValue& left = stack.Top(1);
        if (CompareValues(left, stack.Top(), instruction.compare, instruction.flags & kLeftEmptyWordFlag,
                          instruction.flags & kRightEmptyWordFlag, rules_, answer)) {
          left = ScriptValue::Int32(answer ? 1 : 0);
        } else {
          Failed(left);
        }
        stack.Pop();
        break;
      }
      case EvalOp::Add:
        if (!AddValues(stack.Top(1), stack.Top())) Failed(stack.Top(1));
        stack.Pop();
        break;
      case EvalOp::Subtract:
      case EvalOp::Multiply:
      case EvalOp::Divide:
      case EvalOp::Mod:
      case EvalOp::Or:
      case EvalOp::Xor:
      case EvalOp::And:
        if (!ArithmeticValues(instruction.op, stack.Top(1), stack.Top(), checkMode)) Failed(stack.Top(1));
        stack.Pop();
        break;
      case EvalOp::Finish:
        FinishValue(engine_, stack.Top());
        break;
      case EvalOp::Index: {
        const std::size_t count = instruction.operand;
        ScriptValue& target = stack.Top(count);
        if (checkMode) {
          // Checking knows no values: the indexes only had to parse.
          if (code.texts[instruction.extra].size() < 3) Failed(target);
        } else if (!IndexArray(target, stack, count)) {
          Failed(target);
        }
        for (std::size_t k = 0; k < count; ++k) stack.Pop();
        break;
      }
      case EvalOp::Fail:
        return static_cast<EvalFailure>(instruction.operand) == EvalFailure::TooDeep ? Outcome::TooDeep
                                                                                     : Outcome::Error;
    }
  }
  if (error_) return Outcome::Error;
  result = std::move(stack.Top());
  FinishValue(engine_, result);
  return Outcome::Done;
}

}  // namespace

ScriptValue TUScript::Evaluate(std::u16string_view text, THensuFmt& frame, bool* failed) {
  if (failed) *failed = false;
  if (text.empty()) return ScriptValue();

  // Only statements from 1 on are cached; 0 is no statement (load time).
  const std::int64_t statement = static_cast<std::int64_t>(frame.base) + frame.pc;
  CompiledExpression* code = nullptr;
  std::unique_ptr<CompiledExpression> compiled;
  if (statement >= 1) code = ExpressionCodes.Find(static_cast<std::size_t>(statement), text);
  if (!code) {
    compiled = std::make_unique<CompiledExpression>();
    CompileExpression(text, *compiled);
    code = statement >= 1 ? ExpressionCodes.Insert(static_cast<std::size_t>(statement), compiled) : compiled.get();
  }

  ScriptValue result;
  Machine machine(*this, frame);
  const Outcome outcome = machine.Run(*code, result);
  if (outcome == Outcome::Done) return result;
  if (failed) *failed = true;
  if (outcome == Outcome::Error || outcome == Outcome::TooDeep) {
    MsgId id = outcome == Outcome::TooDeep ? MsgId::EvalNestedTooDeeply
               : CheckMode                 ? MsgId::EvalExpressionWrong
                                           : MsgId::EvalTypeOrOverflow;
    ReportError(Msg(id), &frame);
  }
  return ScriptValue::Int32(0);
}

std::u16string TUScript::EvaluateAtLoad(std::u16string_view text) {
  THensuFmt frame;
  return ValueToText(Evaluate(text, frame));
}

}  // namespace kobu
