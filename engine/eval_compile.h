#pragma once
// The compiled form of an expression: flat postfix code over a value stack,
// made once from the text and replayed every time the statement runs. The code
// keeps the text's order of side effects: operands (reads, calls) run left to
// right and each operator applies where the parser would have reduced it; a
// syntax error becomes a Fail instruction at the point where it was found, so
// whatever the text would have run before it still runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace kobu {

enum class EvalOp : std::uint8_t {
  PushConst,   // constants[operand]
  PushNumber,  // number: a number literal (with its sign)
  PushName,    // names[operand]: variable layer (or COM, for a dotted path decided at run time)
  Call,        // texts[operand]: the call dispatcher
  Not,
  Or,
  Xor,
  And,
  Compare,  // compare: the comparison operator and the EMPTY-word flags of both operands
  Add,
  Subtract,
  Multiply,
  Divide,
  Mod,
  Finish,  // the final rounding and escape expansion (index expressions)
  Index,   // operand: index count; texts[extra]: the bracket text
  Fail,    // operand: EvalFailure
};

enum class EvalFailure : std::uint8_t { Syntax, TooDeep };

// Comparison operators, in the order of their token kinds (20 to 25).
enum class CompareOp : std::uint8_t { Greater, Less, Equal, GreaterEqual, LessEqual, NotEqual };

struct EvalInstruction {
  EvalOp op;
  std::uint8_t flags = 0;  // see the k...Flag constants
  CompareOp compare = CompareOp::Equal;
  std::uint32_t operand = 0;
  std::uint32_t extra = 0;
  double number = 0;
};

inline constexpr std::uint8_t kNegateFlag = 1;          // PushName: the operand had a leading '-'
inline constexpr std::uint8_t kLeftEmptyWordFlag = 2;   // Compare: left operand began with the word EMPTY
inline constexpr std::uint8_t kRightEmptyWordFlag = 4;  // Compare: right operand began with the word EMPTY

enum class NameClass : std::uint8_t {
  Simple,  // identifier characters only: may be bound to a variable slot
  Plain,   // read through the variable layer (indexes, qualified paths)
  Dotted,  // a module path or a COM member path: decided at run time
};

struct EvalName {
  std::u16string text;
  NameClass nameClass = NameClass::Plain;
  // Where the name was found last time (see eval_names.cpp); only a hint that is
  // checked before use. Accessed atomically: script threads share the code.
  std::int32_t slotHint = -1;
};

struct CompiledExpression {
  std::u16string source;  // the text this code was made from
  std::vector<EvalInstruction> code;
  std::vector<ScriptValue> constants;
  std::vector<EvalName> names;
  std::vector<std::u16string> texts;
  std::uint32_t maxStack = 0;
};

// Nesting deeper than this (parentheses and index brackets together) fails
// with a message of its own instead of exhausting the stack of a thread.
inline constexpr int kMaxExpressionNesting = 1000;

// Where the compiler's instructions go, in the order they are to run: into a
// CompiledExpression, or straight into a machine that runs each one as it
// comes (a text evaluated only once is not worth storing). The views passed
// live only for the call.
class EvalSink {
 public:
  virtual ~EvalSink() = default;
  // Instructions without operand data: operators, Finish, Fail.
  virtual void Emit(const EvalInstruction& instruction) = 0;
  // PushConst.
  virtual void EmitConstant(ScriptValue value) = 0;
  // PushName; flags as in the instruction (kNegateFlag).
  virtual void EmitName(std::u16string_view name, NameClass nameClass, std::uint8_t flags) = 0;
  // Call of the whole call text.
  virtual void EmitCall(std::u16string_view text) = 0;
  // Index over `count` index values, with its bracket text.
  virtual void EmitIndex(std::uint32_t count, std::u16string_view bracket) = 0;
};

// Compiles an expression text into the sink; never fails (errors are
// compiled as Fail). Answers the deepest the operand stack gets.
std::uint32_t CompileExpression(std::u16string_view text, EvalSink& sink);

// Compiles an expression text into stored code.
void CompileExpression(std::u16string_view text, CompiledExpression& out);

}  // namespace kobu
