#include "engine/eval_compile.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "engine/eval_token.h"
#include "engine/numeric_text.h"
#include "engine/quote_scanner.h"
#include "engine/script_path.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

// Index brackets after a call are compiled by a nested compiler; they are rare
// and shallow, so their own bound is small.
constexpr int kMaxIndexNesting = 64;

struct BinaryRule {
  TokenKind token;
  int level;  // 1 binds loosest
  EvalOp op;
};

// The binary operators and their precedence, lowest first; '!' (level 6) is a
// prefix of an operand and parentheses (level 8) are operands themselves.
constexpr BinaryRule kBinaryRules[] = {
    {TokenKind::Or, 1, EvalOp::Or},
    {TokenKind::Xor, 1, EvalOp::Xor},
    {TokenKind::And, 2, EvalOp::And},
    {TokenKind::Greater, 3, EvalOp::Compare},
    {TokenKind::Less, 3, EvalOp::Compare},
    {TokenKind::Equal, 3, EvalOp::Compare},
    {TokenKind::GreaterEqual, 3, EvalOp::Compare},
    {TokenKind::LessEqual, 3, EvalOp::Compare},
    {TokenKind::NotEqual, 3, EvalOp::Compare},
    {TokenKind::Plus, 4, EvalOp::Add},
    {TokenKind::Minus, 4, EvalOp::Subtract},
    {TokenKind::Times, 5, EvalOp::Multiply},
    {TokenKind::Divide, 5, EvalOp::Divide},
    {TokenKind::Mod, 5, EvalOp::Mod},
};
constexpr int kComparisonLevel = 3;

// The rules by token kind, for a lookup after every operand.
constexpr std::size_t kTokenKindCount = static_cast<std::size_t>(TokenKind::Other) + 1;
constexpr auto kRuleByKind = [] {
  std::array<const BinaryRule*, kTokenKindCount> table{};
  for (const BinaryRule& rule : kBinaryRules) table[static_cast<std::size_t>(rule.token)] = &rule;
  return table;
}();

const BinaryRule* FindBinaryRule(TokenKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kTokenKindCount ? kRuleByKind[index] : nullptr;
}

CompareOp CompareOpOf(TokenKind kind) {
  return static_cast<CompareOp>(static_cast<int>(kind) - static_cast<int>(TokenKind::Greater));
}

bool IsIdentifierChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
         c == u'@' || c > 0x7F;
}

// Whether a name has a member period outside quotes, parentheses and brackets.
bool HasOuterPeriod(std::u16string_view name) {
  return FindOutsideQuotes(name, u'.', QuoteScanner::kBoth) != std::u16string_view::npos;
}

NameClass ClassifyName(std::u16string_view name) {
  if (std::all_of(name.begin(), name.end(), IsIdentifierChar)) return NameClass::Simple;
  if (!HasOuterPeriod(name)) return NameClass::Plain;
  // THIS. and GLOBAL. paths are always variables; a leading '.' (WITH) or a
  // module name as the first segment is decided when the code runs.
  if (IsRootedScriptPath(name)) return NameClass::Plain;
  return NameClass::Dotted;
}

// Splits "[a][b, c]" into its index texts. Answers false when the text is not
// a sequence of bracket groups.
bool SplitIndexes(std::u16string_view text, std::vector<std::u16string_view>& indexes) {
  while (!text.empty()) {
    if (text.front() != u'[') return false;
    const std::size_t length =
        ScanBracketGroup(text, [&indexes](std::u16string_view piece) { indexes.push_back(piece); });
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// A stack that keeps its first entries in place: most expressions nest a
// few levels, and a first evaluation should not pay for heap blocks.
template <typename T, std::size_t N>
class SmallStack {
  static_assert(std::is_trivially_default_constructible_v<T>);

 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return Data()[size_ - 1]; }
  void pop_back() {
    --size_;
    if (!heap_.empty()) heap_.pop_back();
  }
  void push_back(const T& value) {
    if (size_ < N && heap_.empty()) {
      inline_[size_++] = value;
    } else {
      Spill(value);
    }
  }

 private:
  [[gnu::noinline]] void Spill(const T& value) {
    if (heap_.empty()) heap_.assign(inline_, inline_ + size_);
    heap_.push_back(value);
    ++size_;
  }

  T* Data() { return heap_.empty() ? inline_ : heap_.data(); }

  T inline_[N];  // trivial types only: left uninitialised until pushed
  std::vector<T> heap_;
  std::size_t size_ = 0;
};

// The sink that stores the code.
class CodeSink : public EvalSink {
 public:
  explicit CodeSink(CompiledExpression& out) : out_(out) {}
  void Emit(const EvalInstruction& instruction) override { out_.code.push_back(instruction); }
  void EmitConstant(ScriptValue value) override {
    out_.constants.push_back(std::move(value));
    Emit({EvalOp::PushConst, 0, CompareOp::Equal, static_cast<std::uint32_t>(out_.constants.size() - 1)});
  }
  void EmitName(std::u16string_view name, NameClass nameClass, std::uint8_t flags) override {
    out_.names.push_back({std::u16string(name), nameClass});
    Emit({EvalOp::PushName, flags, CompareOp::Equal, static_cast<std::uint32_t>(out_.names.size() - 1)});
  }
  void EmitCall(std::u16string_view text) override { Emit({EvalOp::Call, 0, CompareOp::Equal, AddText(text)}); }
  void EmitIndex(std::uint32_t count, std::u16string_view bracket) override {
    Emit({EvalOp::Index, 0, CompareOp::Equal, count, AddText(bracket)});
  }

 private:
  std::uint32_t AddText(std::u16string_view text) {
    out_.texts.emplace_back(text);
    return static_cast<std::uint32_t>(out_.texts.size() - 1);
  }

  CompiledExpression& out_;
};

class Compiler {
 public:
  Compiler(EvalSink& sink, std::uint32_t& maxStack, int nesting, int indexNesting)
      : sink_(sink), maxStack_(maxStack), nesting_(nesting), indexNesting_(indexNesting) {}

  void Compile(std::u16string_view text);

 private:
  // Made with braces only, which zero what they leave out.
  struct Pending {
    enum class Type : std::uint8_t { Binary, Paren, Not } type;
    const BinaryRule* rule;
    bool leftEmptyWord;
  };

  bool Next() {
    if (ReadToken(rest_, token_)) return true;
    Fail(EvalFailure::Syntax);
    return false;
  }
  // Keeps the depth of the operand stack (before the sink runs anything, so
  // that a running sink always has room).
  void Track(int stackEffect) {
    depth_ += stackEffect;
    maxStack_ = std::max<std::uint32_t>(maxStack_, static_cast<std::uint32_t>(std::max(depth_, 0)));
  }
  void Emit(EvalInstruction instruction, int stackEffect) {
    Track(stackEffect);
    sink_.Emit(instruction);
  }
  void Fail(EvalFailure failure) {
    failed_ = true;
    Emit({EvalOp::Fail, 0, CompareOp::Equal, static_cast<std::uint32_t>(failure)}, 0);
  }
  void PushConstant(ScriptValue value) {
    Track(1);
    sink_.EmitConstant(std::move(value));
  }
  void EmitBinary(const Pending& pending) {
    EvalInstruction instruction{pending.rule->op};
    if (pending.rule->op == EvalOp::Compare) {
      instruction.compare = CompareOpOf(pending.rule->token);
      if (pending.leftEmptyWord) instruction.flags |= kLeftEmptyWordFlag;
      if (segmentEmptyWord_.back()) instruction.flags |= kRightEmptyWordFlag;
    }
    Emit(instruction, -1);
  }
  // Emits pending binary operators down to (not including) the innermost
  // parenthesis.
  void ReduceBinaries(int minLevel) {
    while (!pending_.empty() && pending_.back().type == Pending::Type::Binary &&
           pending_.back().rule->level >= minLevel) {
      EmitBinary(pending_.back());
      pending_.pop_back();
    }
  }
  void OperandDone() {
    if (!pending_.empty() && pending_.back().type == Pending::Type::Not) {
      pending_.pop_back();
      Emit({EvalOp::Not}, 0);
    }
  }
  void NoteOperandStart() {
    if (!atSegmentStart_) return;
    atSegmentStart_ = false;
    segmentEmptyWord_.back() = token_.kind == TokenKind::Name && EqualsIgnoringCase(token_.text, u"EMPTY") ? 1 : 0;
  }
  bool CompileOperand();
  bool CompileSimpleOperand();
  void CompileLeftover();

  EvalSink& sink_;
  std::uint32_t& maxStack_;
  int nesting_;
  int indexNesting_;
  std::u16string_view rest_;
  Token token_;
  int depth_ = 0;
  bool failed_ = false;
  SmallStack<Pending, 16> pending_;
  // Per parenthesis level: whether the current comparison operand (the text
  // since the last operator of level 3 or lower) began with the word EMPTY.
  SmallStack<std::uint8_t, 16> segmentEmptyWord_;
  bool atSegmentStart_ = true;
};

// The operand rule: an optional sign before a number or a name, or a string
// literal. Reads the token after the operand.
bool Compiler::CompileSimpleOperand() {
  bool negate = false;
  bool signed_ = false;
  if (token_.kind == TokenKind::Plus || token_.kind == TokenKind::Minus) {
    negate = token_.kind == TokenKind::Minus;
    signed_ = true;
    if (!Next()) return false;
  }
  switch (token_.kind) {
    case TokenKind::Number: {
      const double number = TextToNumber(token_.text);
      EvalInstruction push{EvalOp::PushNumber};
      push.number = negate ? 0.0 - number : number;  // never -0
      Emit(push, 1);
      break;
    }
    case TokenKind::Name:
      Track(1);
      sink_.EmitName(token_.text, ClassifyName(token_.text), negate ? kNegateFlag : std::uint8_t{0});
      break;
    case TokenKind::String:
      if (signed_) {
        Fail(EvalFailure::Syntax);
        return false;
      }
      PushConstant(ScriptValue::Wide(token_.value));
      break;
    default:
      Fail(EvalFailure::Syntax);
      return false;
  }
  return Next();
}

// Levels 6 to 8: '!', a call, a parenthesis or the operand rule. Answers false
// when compilation has ended (with a Fail emitted).
bool Compiler::CompileOperand() {
  // Opening parentheses are taken in this loop, not by recursion, so that the
  // depth of nesting costs heap and not stack.
  for (;;) {
    NoteOperandStart();
    if (token_.kind == TokenKind::Not) {
      pending_.push_back({Pending::Type::Not, nullptr, false});
      if (!Next()) return false;
      // '!' takes a call, a parenthesis or a simple operand, never another '!'.
      if (token_.kind == TokenKind::Not) {
        Fail(EvalFailure::Syntax);
        return false;
      }
    }
    if (token_.kind != TokenKind::Paren || token_.text != u"(") break;
    if (static_cast<int>(segmentEmptyWord_.size()) + nesting_ > kMaxExpressionNesting) {
      Fail(EvalFailure::TooDeep);
      return false;
    }
    pending_.push_back({Pending::Type::Paren, nullptr, false});
    segmentEmptyWord_.push_back(0);
    atSegmentStart_ = true;
    if (!Next()) return false;
  }
  if (token_.kind == TokenKind::Call) {
    Track(1);
    sink_.EmitCall(token_.text);
    if (!Next()) return false;
  } else if (!CompileSimpleOperand()) {
    return false;
  }
  OperandDone();
  return true;
}

// What is left after the whole expression: nothing, or an index written in
// square brackets that selects an element of an array result.
void Compiler::CompileLeftover() {
  if (token_.kind == TokenKind::End) return;
  std::vector<std::u16string_view> indexes;
  const std::u16string_view bracket = token_.text;
  if (token_.kind != TokenKind::Name || !TrimBlanks(rest_).empty() || !SplitIndexes(bracket, indexes) ||
      indexes.empty()) {
    Fail(EvalFailure::Syntax);
    return;
  }
  if (indexNesting_ >= kMaxIndexNesting || nesting_ + 1 > kMaxExpressionNesting) {
    Fail(EvalFailure::TooDeep);
    return;
  }
  for (std::u16string_view index : indexes) {
    if (TrimBlanks(index).empty()) {
      Fail(EvalFailure::Syntax);
      return;
    }
    Compiler inner(sink_, maxStack_, nesting_ + 1, indexNesting_ + 1);
    inner.depth_ = depth_;
    inner.Compile(index);
    if (inner.failed_) {
      failed_ = true;
      return;
    }
    Emit({EvalOp::Finish}, 1);
  }
  Track(-static_cast<int>(indexes.size()));
  sink_.EmitIndex(static_cast<std::uint32_t>(indexes.size()), bracket);
  // The nested compilers counted their own pushes from depth_; Finish above
  // stood for each index value, so the stack is balanced again here.
}

void Compiler::Compile(std::u16string_view text) {
  rest_ = text;
  segmentEmptyWord_.push_back(0);
  if (!Next()) return;
  if (token_.kind == TokenKind::End) {
    PushConstant(ScriptValue());
    return;
  }
  for (;;) {
    if (!CompileOperand()) return;
    // Expect an operator, a closing parenthesis or the end.
    for (;;) {
      if (const BinaryRule* rule = FindBinaryRule(token_.kind)) {
        ReduceBinaries(rule->level);
        pending_.push_back({Pending::Type::Binary, rule, segmentEmptyWord_.back() != 0});
        if (rule->level <= kComparisonLevel) atSegmentStart_ = true;
        if (!Next()) return;
        break;
      }
      const bool inParen = segmentEmptyWord_.size() > 1;
      ReduceBinaries(0);
      if (inParen) {
        if (token_.kind != TokenKind::Paren || token_.text != u")") {
          Fail(EvalFailure::Syntax);
          return;
        }
        pending_.pop_back();  // the '('
        segmentEmptyWord_.pop_back();
        if (!Next()) return;
        OperandDone();
        continue;
      }
      CompileLeftover();
      return;
    }
  }
}

}  // namespace

std::uint32_t CompileExpression(std::u16string_view text, EvalSink& sink) {
  std::uint32_t maxStack = 0;
  Compiler compiler(sink, maxStack, 0, 0);
  compiler.Compile(text);
  return maxStack;
}

void CompileExpression(std::u16string_view text, CompiledExpression& out) {
  out.source.assign(text);
  CodeSink sink(out);
  out.maxStack = std::max(out.maxStack, CompileExpression(text, sink));
}

}  // namespace kobu
