// The expression evaluator's entry and the machine that runs compiled code.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/engine.h"
#include "engine/escapes.h"
#include "engine/eval_compile.h"
#include "engine/eval_names.h"
#include "engine/eval_ops.h"
#include "engine/exec_form.h"

namespace kobu {
namespace {

// One operand. Numbers, by far the most common operands, are kept unboxed as
// their kind and a double; everything else is a ScriptValue constructed in
// place only when needed.
class Slot {
 public:
  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { Clear(); }

  bool IsBoxed() const { return boxed_; }
  ValueKind Kind() const { return kind_; }
  double Number() const { return number_; }
  ScriptValue& Value() { return *std::launder(reinterpret_cast<ScriptValue*>(storage_)); }

  void SetNumber(ValueKind kind, double number) {
    Clear();
    kind_ = kind;
    number_ = number;
  }
  void Set(const ScriptValue& value) {
    if (IsDoubleExactKind(value.Kind())) {
      SetNumber(value.Kind(), value.NumberValue());
    } else if (boxed_) {
      Value() = value;
    } else {
      new (storage_) ScriptValue(value);
      boxed_ = true;
    }
  }
  void Set(ScriptValue&& value) {
    if (IsDoubleExactKind(value.Kind())) {
      SetNumber(value.Kind(), value.NumberValue());
    } else if (boxed_) {
      Value() = std::move(value);
    } else {
      new (storage_) ScriptValue(std::move(value));
      boxed_ = true;
    }
  }
  // Makes the operand a ScriptValue for the general operators.
  ScriptValue& Box() {
    if (!boxed_) {
      new (storage_) ScriptValue(ScriptValue::OfKind(kind_, number_));
      boxed_ = true;
    }
    return Value();
  }
  ScriptValue Take() { return boxed_ ? std::move(Value()) : ScriptValue::OfKind(kind_, number_); }
  // Takes over another operand as it is, boxed or not (a boxed number is not
  // rounded by FinishSlot, so the difference must survive).
  void TakeFrom(Slot& other) {
    Clear();
    if (other.boxed_) {
      new (storage_) ScriptValue(std::move(other.Value()));
      boxed_ = true;
    } else {
      kind_ = other.kind_;
      number_ = other.number_;
    }
  }

 private:
  void Clear() {
    if (boxed_) {
      std::destroy_at(&Value());
      boxed_ = false;
    }
  }

  bool boxed_ = false;
  ValueKind kind_ = ValueKind::Double;
  double number_ = 0;
  alignas(ScriptValue) unsigned char storage_[sizeof(ScriptValue)];
};

// The operand stack of one evaluation. Most expressions need a handful of
// entries, kept in place; deeper ones get a heap block of the size the
// compiler computed, or (run as the text is read) one that grows.
class SlotStack {
 public:
  explicit SlotStack(std::size_t capacity) {
    if (capacity > kInline) {
      heap_ = std::make_unique<Storage[]>(capacity);
      base_ = reinterpret_cast<Slot*>(heap_.get());
      capacity_ = capacity;
    }
  }
  ~SlotStack() {
    while (size_ > 0) Pop();
  }
  SlotStack(const SlotStack&) = delete;
  SlotStack& operator=(const SlotStack&) = delete;

  Slot& Push() {
    if (size_ == capacity_) Grow();
    return *new (base_ + size_++) Slot();
  }
  void Pop() { std::destroy_at(base_ + --size_); }
  Slot& Top(std::size_t below = 0) { return base_[size_ - 1 - below]; }

 private:
  static constexpr std::size_t kInline = 16;
  struct Storage {
    alignas(Slot) unsigned char bytes[sizeof(Slot)];
  };

  // Out of line: Push is on the hot path, and stored code never grows.
  [[gnu::noinline]] void Grow() {
    const std::size_t capacity = capacity_ * 2;
    auto heap = std::make_unique<Storage[]>(capacity);
    auto* base = reinterpret_cast<Slot*>(heap.get());
    for (std::size_t i = 0; i < size_; ++i) {
      new (base + i) Slot();
      base[i].TakeFrom(base_[i]);
      std::destroy_at(base_ + i);
    }
    heap_ = std::move(heap);
    base_ = base;
    capacity_ = capacity;
  }

  Storage inline_[kInline];
  std::unique_ptr<Storage[]> heap_;
  Slot* base_ = reinterpret_cast<Slot*>(inline_);
  std::size_t size_ = 0;
  std::size_t capacity_ = kInline;
};

enum class Outcome { Done, Error, TooDeep, Abandoned };

// Whether a finite number has a fractional part; cheaper than std::trunc,
// which is a library call on baseline x86.
bool HasFraction(double number) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2^52: every double from here on is whole
  if (!(number > -kAllWhole && number < kAllWhole)) return false;
  return static_cast<double>(static_cast<std::int64_t>(number)) != number;
}

double RoundedResult(const TUScript& engine, double number) {
  // FIXME: the FPU control word saved at load time is to be restored here
  // when a DLL call has changed it; the DLL layer does not exist yet.
  if (engine.Options.roundValue || !HasFraction(number)) return number;
  return RoundTo12Places(number);
}

// The final form of a result: a Double with a fraction is rounded to 12
// places, and a wide string has its escapes expanded.
void FinishSlot(const TUScript& engine, Slot& slot) {
  if (!slot.IsBoxed()) {
    // Only the Double of arithmetic is rounded; a Single or Date keeps its value.
    if (HasFraction(slot.Number()) && slot.Kind() == ValueKind::Double) {
      slot.SetNumber(ValueKind::Double, RoundedResult(engine, slot.Number()));
    }
    return;
  }
  ScriptValue& value = slot.Value();
  if (value.IsWide()) ExpandEscapes(value.WideText(), engine.Options.specialChar);
}

bool IndexNumber(Slot& slot, double& number) {
  if (!slot.IsBoxed()) {
    number = slot.Number();
    return true;
  }
  return ArithmeticNumber(slot.Value(), number);
}

// Selects an element of an array result with 1 to 3 indexes (F(1)[0]).
bool IndexArray(SlotStack& stack, std::size_t count) {
  Slot& target = stack.Top(count);
  if (!target.IsBoxed() || !target.Value().IsArray() || count < 1 || count > 3) return false;
  const ScriptArray& array = target.Value().ArrayValue();
  if (array.Dimensions() != count) return false;
  std::size_t flat = 0;
  for (std::size_t k = 0; k < count; ++k) {
    double number = 0;
    if (!IndexNumber(stack.Top(count - 1 - k), number) || !std::isfinite(number)) return false;
    const double index = std::trunc(number);
    const double lower = array.bounds.empty() ? 0 : array.bounds[k].lower;
    const double extent = array.bounds.empty() ? static_cast<double>(array.elements.size()) : array.bounds[k].count;
    const double offset = index - lower;
    if (offset < 0 || offset >= extent) return false;
    flat = flat * static_cast<std::size_t>(extent) + static_cast<std::size_t>(offset);
  }
  if (flat >= array.elements.size()) return false;
  ScriptValue element = array.elements[flat];
  target.Set(std::move(element));
  return true;
}

class Machine {
 public:
  Machine(TUScript& engine, THensuFmt& frame, std::size_t capacity)
      : engine_(engine),
        frame_(frame),
        startPc_(frame.pc),
        failedAtStart_(engine.RunFailed.load(std::memory_order_relaxed)),
        checkMode_(engine.CheckMode),
        rules_{engine.Options.sameString, engine.Options.specialChar},
        stack_(capacity) {}

  // Runs stored code from start to end.
  Outcome Run(CompiledExpression& code, ScriptValue& result);

  // The instructions one by one, as Run takes them from stored code. Each
  // answers false when the evaluation ends there, with Ended() telling how.
  bool Apply(const EvalInstruction& instruction);  // PushNumber, operators, Finish, Fail
  bool PushConstant(const ScriptValue& value) {
    stack_.Push().Set(value);
    return true;
  }
  bool PushConstant(ScriptValue&& value) {
    stack_.Push().Set(std::move(value));
    return true;
  }
  bool PushName(EvalName& name, std::uint8_t flags);
  bool PushName(std::u16string_view name, NameClass nameClass, std::uint8_t flags);  // read once
  bool Call(std::u16string_view text);
  bool Index(std::size_t count, std::u16string_view bracket);
  Outcome Ended() const { return ended_; }
  // After the last instruction: the result, or how the evaluation failed.
  Outcome Finish(ScriptValue& result);

 private:
  // After anything that can report an error or run script code: a TRY that
  // moved this frame's pc, or a run that failed meanwhile, ends the evaluation
  // without a message of its own.
  bool Interrupted() const {
    return frame_.pc != startPc_ || (!failedAtStart_ && engine_.RunFailed.load(std::memory_order_relaxed));
  }
  bool End(Outcome outcome) {
    ended_ = outcome;
    return false;
  }
  // A failing operator makes its level's value 0 and the whole evaluation an
  // error; evaluation goes on so that the calls the text makes still run.
  void Failed(Slot& slot) {
    error_ = true;
    slot.SetNumber(ValueKind::Int32, 0);
  }
  void Binary(const EvalInstruction& instruction, Slot& left, Slot& right);
  // The sign of a name read and the check that follows every read.
  bool NameDone(Slot& slot, std::uint8_t flags);

  TUScript& engine_;
  THensuFmt& frame_;
  const std::int32_t startPc_;
  const bool failedAtStart_;
  const bool checkMode_;
  const TextRules rules_;
  SlotStack stack_;
  bool error_ = false;
  Outcome ended_ = Outcome::Done;
};

// Inlined into both Run and Apply: these are the loop's hot path.
[[gnu::always_inline]] inline bool Machine::PushName(EvalName& name, std::uint8_t flags) {
  Slot& slot = stack_.Push();
  if (const ScriptValue* known = PeekExpressionName(engine_, frame_, name)) {
    slot.Set(*known);
  } else {
    ScriptValue value;
    ReadExpressionName(engine_, frame_, name, value);
    slot.Set(std::move(value));
  }
  return NameDone(slot, flags);
}

bool Machine::PushName(std::u16string_view name, NameClass nameClass, std::uint8_t flags) {
  Slot& slot = stack_.Push();
  ScriptValue value;
  ReadExpressionName(engine_, frame_, name, nameClass, value);
  slot.Set(std::move(value));
  return NameDone(slot, flags);
}

[[gnu::always_inline]] inline bool Machine::NameDone(Slot& slot, std::uint8_t flags) {
  if (flags & kNegateFlag) {
    double number = 0;
    if (!slot.IsBoxed()) {
      slot.SetNumber(ValueKind::Double, 0.0 - slot.Number());  // never -0
    } else if (ArithmeticNumber(slot.Value(), number)) {
      slot.SetNumber(ValueKind::Double, 0.0 - number);
    } else {
      Failed(slot);
    }
  }
  return Interrupted() ? End(Outcome::Abandoned) : true;
}

bool Machine::Call(std::u16string_view text) {
  bool failed = false;
  ScriptValue value = engine_.CallByText(text, frame_, failed);
  if (failed || Interrupted()) return End(Outcome::Abandoned);
  stack_.Push().Set(std::move(value));
  return true;
}

bool Machine::Index(std::size_t count, std::u16string_view bracket) {
  if (checkMode_) {
    // Checking knows no values: the indexes only had to parse.
    if (bracket.size() < 3) Failed(stack_.Top(count));
  } else if (!IndexArray(stack_, count)) {
    Failed(stack_.Top(count));
  }
  for (std::size_t k = 0; k < count; ++k) stack_.Pop();
  return true;
}

[[gnu::always_inline]] inline void Machine::Binary(const EvalInstruction& instruction, Slot& left, Slot& right) {
  const EvalOp op = instruction.op;
  if (!left.IsBoxed() && !right.IsBoxed()) {
    // The common arithmetic of loops, without the general dispatch.
    if (op == EvalOp::Add || op == EvalOp::Subtract || op == EvalOp::Multiply) {
      const double out = op == EvalOp::Add        ? left.Number() + right.Number()
                         : op == EvalOp::Subtract ? left.Number() - right.Number()
                                                  : left.Number() * right.Number();
      if (std::isfinite(out)) {
        left.SetNumber(ValueKind::Double, out);
      } else {
        Failed(left);
      }
      return;
    }
    if (op == EvalOp::Compare) {
      left.SetNumber(ValueKind::Int32, CompareDoubles(left.Number(), right.Number(), instruction.compare) ? 1 : 0);
      return;
    }
    double out = 0;
    if (ArithmeticDoubles(op, left.Number(), right.Number(), checkMode_, out)) {
      left.SetNumber(ValueKind::Double, out);
    } else {
      Failed(left);
    }
    return;
  }
  ScriptValue& a = left.Box();
  const ScriptValue& b = right.Box();
  bool ok = false;
  if (op == EvalOp::Compare) {
    bool answer = false;
    ok = CompareValues(a, b, instruction.compare, instruction.flags & kLeftEmptyWordFlag,
                       instruction.flags & kRightEmptyWordFlag, rules_, answer);
    if (ok) left.SetNumber(ValueKind::Int32, answer ? 1 : 0);
  } else if (op == EvalOp::Add) {
    ok = AddValues(a, b);
  } else {
    ok = ArithmeticValues(op, a, b, checkMode_);
  }
  if (!ok) Failed(left);
}

bool Machine::Apply(const EvalInstruction& instruction) {
  switch (instruction.op) {
    case EvalOp::PushNumber:
      stack_.Push().SetNumber(ValueKind::Double, instruction.number);
      return true;
    case EvalOp::Not: {
      Slot& slot = stack_.Top();
      if (!slot.IsBoxed()) {
        slot.SetNumber(ValueKind::Int32, slot.Number() == 0 ? 1 : 0);
      } else if (!NotValue(slot.Value(), rules_)) {
        Failed(slot);
      }
      return true;
    }
    case EvalOp::Compare:
    case EvalOp::Add:
    case EvalOp::Subtract:
    case EvalOp::Multiply:
    case EvalOp::Divide:
    case EvalOp::Mod:
    case EvalOp::Or:
    case EvalOp::Xor:
    case EvalOp::And:
      Binary(instruction, stack_.Top(1), stack_.Top());
      stack_.Pop();
      return true;
    case EvalOp::Finish:
      FinishSlot(engine_, stack_.Top());
      return true;
    case EvalOp::Fail:
      return End(static_cast<EvalFailure>(instruction.operand) == EvalFailure::TooDeep ? Outcome::TooDeep
                                                                                       : Outcome::Error);
    case EvalOp::PushConst:
    case EvalOp::PushName:
    case EvalOp::Call:
    case EvalOp::Index:
      break;  // these carry operand data and have their own entries
  }
  return true;
}

[[gnu::always_inline]] inline Outcome Machine::Finish(ScriptValue& result) {
  if (error_) return Outcome::Error;
  FinishSlot(engine_, stack_.Top());
  result = stack_.Top().Take();
  return Outcome::Done;
}

Outcome Machine::Run(CompiledExpression& code, ScriptValue& result) {
  for (const EvalInstruction& instruction : code.code) {
    bool going = true;
    // The frequent instructions directly, the rest through Apply.
    switch (instruction.op) {
      case EvalOp::PushNumber:
        stack_.Push().SetNumber(ValueKind::Double, instruction.number);
        break;
      case EvalOp::PushConst:
        going = PushConstant(code.constants[instruction.operand]);
        break;
      case EvalOp::PushName:
        going = PushName(code.names[instruction.operand], instruction.flags);
        break;
      case EvalOp::Call:
        going = Call(code.texts[instruction.operand]);
        break;
      case EvalOp::Index:
        going = Index(instruction.operand, code.texts[instruction.extra]);
        break;
      case EvalOp::Compare:
      case EvalOp::Add:
      case EvalOp::Subtract:
      case EvalOp::Multiply:
        Binary(instruction, stack_.Top(1), stack_.Top());
        stack_.Pop();
        break;
      default:
        going = Apply(instruction);
        break;
    }
    if (!going) return ended_;
  }
  return Finish(result);
}

// Runs each instruction as the compiler makes it: the first evaluation of a
// text costs a reading of it, no stored code. After the evaluation ended
// (an error or an interruption) the rest of the text is only read.
class DirectSink : public EvalSink {
 public:
  explicit DirectSink(Machine& machine) : machine_(machine) {}
  bool Running() const { return running_; }

  void Emit(const EvalInstruction& instruction) override {
    if (running_) running_ = machine_.Apply(instruction);
  }
  void EmitConstant(ScriptValue value) override {
    if (running_) running_ = machine_.PushConstant(std::move(value));
  }
  void EmitName(std::u16string_view name, NameClass nameClass, std::uint8_t flags) override {
    if (running_) running_ = machine_.PushName(name, nameClass, flags);
  }
  void EmitCall(std::u16string_view text) override {
    if (running_) running_ = machine_.Call(text);
  }
  void EmitIndex(std::uint32_t count, std::u16string_view bracket) override {
    if (running_) running_ = machine_.Index(count, bracket);
  }

 private:
  Machine& machine_;
  bool running_ = true;
};

// The two ways of evaluating, each with its own machine (out of line: each
// keeps a stack of operands in place).
[[gnu::noinline]] Outcome RunStored(TUScript& engine, THensuFmt& frame, CompiledExpression& code, ScriptValue& result) {
  Machine machine(engine, frame, code.maxStack);
  return machine.Run(code, result);
}

[[gnu::noinline]] Outcome RunDirect(TUScript& engine, THensuFmt& frame, std::u16string_view text, ScriptValue& result) {
  Machine machine(engine, frame, 0);
  DirectSink sink(machine);
  CompileExpression(text, sink);
  return sink.Running() ? machine.Finish(result) : machine.Ended();
}

// The value of an evaluation, or its error reported and the integer 0.
ScriptValue Conclude(TUScript& engine, THensuFmt& frame, Outcome outcome, ScriptValue result, bool* failed) {
  if (outcome == Outcome::Done) return result;
  if (failed) *failed = true;
  if (outcome == Outcome::Error || outcome == Outcome::TooDeep) {
    MsgId id = outcome == Outcome::TooDeep ? MsgId::EvalNestedTooDeeply
               : engine.CheckMode          ? MsgId::EvalExpressionWrong
                                           : MsgId::EvalTypeOrOverflow;
    engine.ReportError(engine.Msg(id), &frame);
  }
  return ScriptValue::Int32(0);
}

}  // namespace

ScriptValue TUScript::Evaluate(std::u16string_view text, THensuFmt& frame, bool* failed) {
  if (failed) *failed = false;
  if (text.empty()) return ScriptValue();

  // Only statements from 1 on are cached; 0 is no statement (load time). A
  // text is compiled the second time its statement evaluates it: most
  // statements outside loops run once, and reading the text directly is
  // cheaper than compiling it.
  const std::int64_t statement = static_cast<std::int64_t>(frame.base) + frame.pc;
  CompiledExpression* code = nullptr;
  std::unique_ptr<CompiledExpression> compiled;
  if (statement >= 1) {
    const auto index = static_cast<std::size_t>(statement);
    code = ExpressionCodes.Find(index, text);
    if (!code && ExpressionCodes.SeenBefore(index, text)) {
      compiled = std::make_unique<CompiledExpression>();
      CompileExpression(text, *compiled);
      code = ExpressionCodes.Insert(index, compiled);
    }
  }

  ScriptValue result;
  const Outcome outcome = code ? RunStored(*this, frame, *code, result) : RunDirect(*this, frame, text, result);
  return Conclude(*this, frame, outcome, std::move(result), failed);
}

ScriptValue EvaluateForm(TUScript& engine, THensuFmt& frame, const FormExpression& expression, bool* failed) {
  if (!expression.code) return engine.Evaluate(expression.text, frame, failed);
  if (failed) *failed = false;
  ScriptValue result;
  const Outcome outcome = RunStored(engine, frame, *expression.code, result);
  return Conclude(engine, frame, outcome, std::move(result), failed);
}

std::u16string TUScript::EvaluateAtLoad(std::u16string_view text) {
  THensuFmt frame;
  return ValueToText(Evaluate(text, frame));
}

}  // namespace kobu
