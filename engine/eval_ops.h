#pragma once
// The operators of script expressions on values: comparison with its
// normalisation of Empty, Null, objects and numeric narrow strings; addition
// with its string rules; and the arithmetic and bitwise operators. Each answers
// false when the operands cannot take part (the caller reports the expression
// error); none of them throws.

#include "engine/eval_compile.h"
#include "engine/value.h"

namespace kobu {

struct TextRules {
  bool sameString = false;   // OPTION SAMESTR: compare texts with regard to case
  bool specialChar = false;  // OPTION SPECIALCHAR: leave run-time markers alone
};

// The comparison of two operands. leftEmptyWord/rightEmptyWord tell that the
// operand's text began with the word EMPTY, which makes an Empty value compare
// as EMPTY itself rather than as 0 or an empty text.
[[nodiscard]] bool CompareValues(const ScriptValue& left, const ScriptValue& right, CompareOp op, bool leftEmptyWord,
                                 bool rightEmptyWord, const TextRules& rules, bool& result);

// left := left + right.
[[nodiscard]] bool AddValues(ScriptValue& left, const ScriptValue& right);

// Subtract, Multiply, Divide, Mod, Or, Xor, And: left := left op right, always
// a Double. In checkMode a MOD divisor is taken as 1.
[[nodiscard]] bool ArithmeticValues(EvalOp op, ScriptValue& left, const ScriptValue& right, bool checkMode);

// The same operators on two numbers (every numeric kind behaves alike in
// them): out receives the Double result.
[[nodiscard]] bool ArithmeticDoubles(EvalOp op, double a, double b, bool checkMode, double& out);
// Comparison of two numbers.
bool CompareDoubles(double a, double b, CompareOp op);

// The '!' operator: 1 when the operand equals 0 (Empty counting as 0), else 0.
[[nodiscard]] bool NotValue(ScriptValue& value, const TextRules& rules);

// A number for the arithmetic operators: Empty is 0; numbers and numeric
// texts as they read; anything else fails.
[[nodiscard]] bool ArithmeticNumber(const ScriptValue& value, double& number);

}  // namespace kobu
