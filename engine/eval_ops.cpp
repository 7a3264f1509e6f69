/*
 * Applies the operators of compiled expression code to script values: comparison, addition, the
 * other arithmetic and bitwise operators, and NOT. Comparison and addition first take a fast path
 * when both operands are numbers. Otherwise they normalise Empty, Null, Error, objects and arrays
 * against the other operand, and turn numeric narrow texts into numbers unless the other side is
 * wide. They then compare or join as text when either side is a string, else work on numbers. Each
 * operator answers false instead of a result when an operand has no usable form or a result is not
 * finite.
 */
#include "engine/eval_ops.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/escapes.h"
#include "engine/numeric_text.h"
#include "platform/collate.h"

namespace kobu {
namespace {

// Markers that Empty, NOTHING and Null become for a comparison: narrow texts
// that no script text can equal by accident.
const std::string kEmptyMarker = "\x01__EMPTY__";
const std::string kNothingMarker = "\x01__NOTHING__";
const std::string kNullMarker = "\x01__NULL__";

// Two's-complement range of a 64-bit integer; beyond it the truncation or
// rounding of the bitwise and MOD operators overflows.
constexpr double kInt64Limit = 9223372036854775808.0;

// The upper bound is exclusive because 2^63 itself lies outside the int64 range while -2^63 lies
// inside; 9.3e18, for example, fails.
bool FitsInt64(double number) { return number >= -kInt64Limit && number < kInt64Limit; }

// Only narrow texts that read as numbers qualify; a wide text never does, so it is never turned
// into a number here.
bool IsNumericNarrow(const ScriptValue& value) {
  return value.IsNarrow() && IsNumericValue(value, /*keepBlanks=*/true);
}

// An object other than NOTHING compares as the number of its identity.
double ObjectNumber(const ScriptValue& value) { return static_cast<double>(value.ObjectValue()->Identity()); }

// Steps 1 and 2 of the normalisation: Empty, objects, Null, Error and arrays
// become markers, numbers or texts, judged against the other operand as given.
ScriptValue NormalizeForCompare(const ScriptValue& value, bool emptyWord, const ScriptValue& other) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      // Empty becomes the marker when the word EMPTY was written or the other side is Empty too,
      // so Empty = Empty holds. Beside a numeric value it is 0, so Empty < 1 is true; otherwise it
      // is an empty wide text.
      if (emptyWord || other.IsEmpty()) return ScriptValue::Narrow(kEmptyMarker);
      if (IsNumericValue(other)) return ScriptValue::Int32(0);
      return ScriptValue::Wide(u"");
    case ValueKind::Object:
      if (value.IsNothing()) return ScriptValue::Narrow(kNothingMarker);
      return ScriptValue::Number(ObjectNumber(value));
    case ValueKind::Null:
      return ScriptValue::Narrow(kNullMarker);
    case ValueKind::Error:
      return ScriptValue::Wide(u"ERROR");
    case ValueKind::Array:
      if (!other.IsArray()) {
        // An array set against a non-array becomes the number of its storage address; two arrays
        // stay as they are.
        return ScriptValue::Number(static_cast<double>(reinterpret_cast<std::uintptr_t>(&value.ArrayValue())));
      }
      return value;
    default:
      return value;
  }
}

bool Decide(int order, CompareOp op) {
  switch (op) {
    case CompareOp::Greater:
      return order > 0;
    case CompareOp::Less:
      return order < 0;
    case CompareOp::Equal:
      return order == 0;
    case CompareOp::GreaterEqual:
      return order >= 0;
    case CompareOp::LessEqual:
      return order <= 0;
    case CompareOp::NotEqual:
      return order != 0;
  }
  // Reached only for a CompareOp outside the six enumerators.
  return false;
}

// A NaN is neither less nor greater, so it yields 0 and compares as equal to anything.
int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Escapes are expanded with the script's special character before texts are collated.
bool ToText(const ScriptValue& value, const TextRules& rules, std::u16string& text) {
  if (!TryValueToText(value, text)) return false;
  ExpandEscapes(text, rules.specialChar);
  return true;
}

// On an infinity or NaN the target keeps its old value and the caller sees failure.
bool StoreNumber(ScriptValue& target, double number) {
  if (!std::isfinite(number)) return false;
  target = ScriptValue::Number(number);
  return true;
}

// Step 4 of the addition: Empty, Null and Error become texts or 0 against the
// other operand as given.
ScriptValue NormalizeForAdd(const ScriptValue& value, const ScriptValue& other) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      if (other.IsString()) return ScriptValue::Wide(u"");
      if (IsNumericValue(other)) return ScriptValue::Number(0);
      return ScriptValue::Wide(u"");
    case ValueKind::Null:
      return ScriptValue::Wide(u"");
    case ValueKind::Error:
      return ScriptValue::Wide(u"ERROR");
    default:
      return value;
  }
}

bool JoinTexts(ScriptValue& left, const ScriptValue& a, const ScriptValue& b) {
  std::u16string first;
  std::u16string second;
  if (!TryValueToText(a, first) || !TryValueToText(b, second)) return false;
  left = ScriptValue::Wide(first + second);
  return true;
}

}  // namespace

bool ArithmeticNumber(const ScriptValue& value, double& number) {
  if (value.IsDouble() || value.IsInteger()) {
    number = value.NumberValue();
    return true;
  }
  if (value.IsEmpty()) {
    number = 0;
    return true;
  }
  if (!value.IsString()) return false;
  return ValueToNumber(value, number);
}

bool CompareValues(const ScriptValue& left, const ScriptValue& right, CompareOp op, bool leftEmptyWord,
                   bool rightEmptyWord, const TextRules& rules, bool& result) {
  if (left.IsNumber() && right.IsNumber()) {
    result = Decide(CompareNumbers(left.NumberValue(), right.NumberValue()), op);
    return true;
  }
  ScriptValue a = NormalizeForCompare(left, leftEmptyWord, right);
  ScriptValue b = NormalizeForCompare(right, rightEmptyWord, left);
  // The conversion is skipped when the other side is wide, so a narrow "10" against a wide text
  // stays text, while against the number 9 it becomes 10 and compares greater.
  if (IsNumericNarrow(a) && !b.IsWide()) a = ScriptValue::Number(TextToNumber(ValueToText(a)));
  if (IsNumericNarrow(b) && !a.IsWide()) b = ScriptValue::Number(TextToNumber(ValueToText(b)));

  if (a.IsString() || b.IsString()) {
    std::u16string textA;
    std::u16string textB;
    if (!ToText(a, rules, textA) || !ToText(b, rules, textB)) return false;
    // Collated order decides between texts, with the inverse of rules.sameString passed through.
    result = Decide(platform::CollateCompare(textA, textB, !rules.sameString), op);
    return true;
  }
  double numberA = 0;
  double numberB = 0;
  // Fails when a normalised operand is neither a number, Empty nor a string that reads as a
  // number.
  if (!ArithmeticNumber(a, numberA) || !ArithmeticNumber(b, numberB)) return false;
  result = Decide(CompareNumbers(numberA, numberB), op);
  return true;
}

bool AddValues(ScriptValue& left, const ScriptValue& right) {
  if (left.IsNumber() && right.IsNumber()) return StoreNumber(left, left.NumberValue() + right.NumberValue());
  // Two narrow texts add as numbers only when both read as numbers: "2" + "3" gives 5, "2" + "a"
  // gives "2a".
  if (left.IsNarrow() && right.IsNarrow()) {
    if (IsNumericNarrow(left) && IsNumericNarrow(right)) {
      return StoreNumber(left, TextToNumber(ValueToText(left)) + TextToNumber(ValueToText(right)));
    }
    left = ScriptValue::Narrow(left.NarrowText() + right.NarrowText());
    return true;
  }
  if (left.IsWide() && right.IsWide()) {
    left.WideText() += right.WideText();
    return true;
  }
  ScriptValue a = NormalizeForAdd(left, right);
  ScriptValue b = NormalizeForAdd(right, left);
  if (IsNumericNarrow(a) && !b.IsWide()) a = ScriptValue::Number(TextToNumber(ValueToText(a)));
  if (IsNumericNarrow(b) && !a.IsWide()) b = ScriptValue::Number(TextToNumber(ValueToText(b)));
  if (a.IsString() || b.IsString()) return JoinTexts(left, a, b);
  double numberA = 0;
  double numberB = 0;
  if (ArithmeticNumber(a, numberA) && ArithmeticNumber(b, numberB)) return StoreNumber(left, numberA + numberB);
  // Operands that are neither strings nor both arithmetic still end as joined text.
  return JoinTexts(left, a, b);
}

bool ArithmeticDoubles(EvalOp op, double a, double b, bool checkMode, double& out) {
  switch (op) {
    case EvalOp::Add:
      out = a + b;
      break;
    case EvalOp::Subtract:
      out = a - b;
      break;
    case EvalOp::Multiply:
      out = a * b;
      break;
    case EvalOp::Divide:
      // Division by zero yields 0 instead of failing.
      out = b == 0 ? 0.0 : a / b;
      break;
    case EvalOp::Mod: {
      // MOD rounds both operands to the nearest integer first: 7.5 MOD 2 becomes 8 MOD 2, which is
      // 0. The remainder takes the dividend's sign, so -7 MOD 3 is -1.
      a = std::nearbyint(a);
      b = std::nearbyint(b);
      if (!FitsInt64(a) || !FitsInt64(b)) return false;
      auto dividend = static_cast<std::int64_t>(a);
      auto divisor = static_cast<std::int64_t>(b);
      if (divisor == 0) {
        // While checking, a zero divisor becomes 1 so the check can go on; a run fails instead.
        if (!checkMode) return false;
        divisor = 1;
      }
      // INT64_MIN % -1 traps on x86; the remainder is 0 anyway.
      out = static_cast<double>(divisor == -1 ? 0 : dividend % divisor);
      break;
    }
    case EvalOp::Or:
    case EvalOp::Xor:
    case EvalOp::And: {
      // Bitwise operators truncate toward zero: 5.9 AND 3 becomes 5 & 3, which is 1.
      a = std::trunc(a);
      b = std::trunc(b);
      if (!FitsInt64(a) || !FitsInt64(b)) return false;
      const auto x = static_cast<std::int64_t>(a);
      const auto y = static_cast<std::int64_t>(b);
      out = static_cast<double>(op == EvalOp::Or ? (x | y) : op == EvalOp::Xor ? (x ^ y) : (x & y));
      break;
    }
    default:
      return false;
  }
  // Overflow to an infinity (or a NaN from one) is the expression's failure.
  return std::isfinite(out);
}

bool CompareDoubles(double a, double b, CompareOp op) { return Decide(CompareNumbers(a, b), op); }

bool ArithmeticValues(EvalOp op, ScriptValue& left, const ScriptValue& right, bool checkMode) {
  double a = 0;
  double b = 0;
  double out = 0;
  // While checking, a name stands for a value nobody knows yet (Empty, and
  // text once two such are added): an operand that is no number counts as 0.
  // A real type error still shows when the statement runs.
  if (!ArithmeticNumber(left, a)) {
    if (!checkMode) return false;
    a = 0;
  }
  if (!ArithmeticNumber(right, b)) {
    if (!checkMode) return false;
    b = 0;
  }
  // The result replaces left only on success, so a failure leaves left as it was.
  if (!ArithmeticDoubles(op, a, b, checkMode, out)) return false;
  left = ScriptValue::Number(out);
  return true;
}

bool NotValue(ScriptValue& value, const TextRules& rules) {
  const ScriptValue zero = ScriptValue::Int32(0);
  bool isZero = false;
  if (value.IsEmpty()) {
    isZero = true;
  } else if (!CompareValues(value, zero, CompareOp::Equal, false, false, rules, isZero)) {
    return false;
  }
  // NOT answers 1 for zero or Empty and 0 for everything else.
  value = ScriptValue::Int32(isZero ? 1 : 0);
  return true;
}

}  // namespace kobu
