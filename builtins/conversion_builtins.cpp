// VAL, CHKNUM and VARTYPE: reading numbers from text and looking at or
// changing the kind of a value.

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "builtins/string_builtins.h"
#include "engine/date_time.h"
#include "engine/numeric_text.h"
#include "engine/text_util.h"
#include "platform/codepage.h"
#include "platform/text_map.h"

namespace kobu {

namespace {

// The automation type codes that VARTYPE reports and converts to. A narrow
// string has no automation code of its own; it is reported as 256.
enum TypeCode : std::int64_t {
  kTypeEmpty = 0,
  kTypeNull = 1,
  kTypeInt16 = 2,
  kTypeInt32 = 3,
  kTypeSingle = 4,
  kTypeDouble = 5,
  kTypeCurrency = 6,
  kTypeDate = 7,
  kTypeString = 8,
  kTypeDispatch = 9,
  kTypeError = 10,
  kTypeBoolean = 11,
  kTypeVariant = 12,
  kTypeUnknown = 13,
  // No codes 14 and 15 are listed; a request for either reaches the default case of ConvertToType
  // and fails.
  kTypeInt8 = 16,
  kTypeUInt8 = 17,
  kTypeUInt16 = 18,
  kTypeUInt32 = 19,
  kTypeInt64 = 20,
  kTypeUInt64 = 21,
  kTypeInt = 22,
  kTypeUInt = 23,
  kTypeNarrowString = 256,
  // A flag: its bit is set on top of the element's code.
  kTypeArray = 8192,
};

std::int32_t TypeCodeOf(const ScriptValue& value) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      return kTypeEmpty;
    case ValueKind::Null:
      return kTypeNull;
    case ValueKind::UInt8:
      return kTypeUInt8;
    case ValueKind::Int16:
      return kTypeInt16;
    case ValueKind::UInt16:
      return kTypeUInt16;
    case ValueKind::Int32:
      return kTypeInt32;
    case ValueKind::Int8:
      return kTypeInt8;
    case ValueKind::UInt32:
      return kTypeUInt32;
    case ValueKind::Int64:
      return kTypeInt64;
    case ValueKind::UInt64:
      return kTypeUInt64;
    case ValueKind::Boolean:
      return kTypeBoolean;
    case ValueKind::Single:
      return kTypeSingle;
    case ValueKind::Double:
      return kTypeDouble;
    case ValueKind::Date:
      return kTypeDate;
    case ValueKind::Currency:
      return kTypeCurrency;
    case ValueKind::Wide:
      return kTypeString;
    case ValueKind::Narrow:
      return kTypeNarrowString;
    case ValueKind::Object:
      return kTypeDispatch;
    case ValueKind::Array:
      // Arrays are reported as arrays of variants: 8192 | 12 is 8204.
      return kTypeArray | kTypeVariant;
    case ValueKind::Error:
      return kTypeError;
  }
  // Reached only for a Kind outside the cases above.
  return kTypeEmpty;
}

// The message puts the requested code between a prefix text and a suffix text and is thrown as a
// runtime_error in UTF-8. Because it never returns, callers may end a branch with it.
[[noreturn]] void ConversionFailed(const TUScript& engine, std::int64_t code) {
  const std::u16string message = FramedMessage(engine, MsgId::StringTypeConversionPrefix, NumberToText(double(code)),
                                               MsgId::StringTypeConversionSuffix);
  throw std::runtime_error(platform::WideToUtf8(message));
}

// The number a value converts to: Empty is 0, numbers as they are, texts
// when they are numeric. False for anything else.
bool ConvertibleNumber(const ScriptValue& value, double& number) {
  // Empty is tested first because it is the one non-number that counts as 0.
  if (value.IsEmpty()) {
    number = 0;
    return true;
  }
  // Error, Null, object and array never convert. Everything else is left to ValueToNumber, so a
  // text passes only when it reads as a number.
  if (value.IsError() || value.IsNull() || value.IsObject() || value.IsArray()) return false;
  return ValueToNumber(value, number);
}

// An integer kind: rounded half to even, as automation conversions round.
double IntegerInRange(const TUScript& engine, const ScriptValue& value, std::int64_t code, double low, double high) {
  double number = 0;
  if (!ConvertibleNumber(value, number)) ConversionFailed(engine, code);
  // nearbyint follows the rounding mode, which by default rounds to nearest with ties to even: 2.5
  // becomes 2 and 3.5 becomes 4.
  number = std::nearbyint(number);
  // Written as a negated test so that NaN, which compares false, is also out of range. Rounding
  // comes first: 254.5 fits an unsigned byte as 254, but 255.5 becomes 256 and fails.
  if (!(number >= low && number <= high)) throw BuiltinFailure(MsgId::BuiltinRangeError);
  return number;
}

double AnyNumber(const TUScript& engine, const ScriptValue& value, std::int64_t code) {
  double number = 0;
  if (!ConvertibleNumber(value, number)) ConversionFailed(engine, code);
  return number;
}

// A date: a number of days as it is, or a text written as a date or a time.
double DateNumber(const TUScript& engine, const ScriptValue& value, std::int64_t code) {
  double number = 0;
  if (ConvertibleNumber(value, number)) {
    // A number is kept only when FromDateTime accepts it; otherwise the result is a range error,
    // not a conversion failure.
    if (!FromDateTime(number)) throw BuiltinFailure(MsgId::BuiltinRangeError);
    return number;
  }
  if (value.IsString()) {
    // Text is read as a date only when it is not numeric, because numeric text already took the
    // branch above.
    if (const auto moment = ReadDateTimeText(ValueToText(value))) return ToDateTime(*moment);
  }
  ConversionFailed(engine, code);
}

bool TextIs(std::u16string_view text, std::u16string_view word) {
  // Blanks around the text are ignored and each character is upper-cased before comparing, so word
  // must be given in upper case: " true " matches TRUE.
  text = TrimBlanks(text);
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (platform::UpperCaseChar(text[i]) != word[i]) return false;
  }
  return true;
}

ScriptValue ConvertToType(const TUScript& engine, const ScriptValue& value, std::int64_t code) {
  // Variant, Null and Empty are decided before the value is examined, so even an object becomes
  // Null or Empty.
  if (code == kTypeVariant) return value;
  if (code == kTypeNull) return ScriptValue::Null();
  if (code == kTypeEmpty) return ScriptValue();
  // Any code with the array bit, such as 8204, accepts only an array and returns it unchanged.
  if ((code & kTypeArray) != 0) {
    if (value.IsArray()) return value;
    ConversionFailed(engine, code);
  }
  // Null converts to nothing but itself.
  if (value.IsNull()) ConversionFailed(engine, code);
  switch (code) {
    case kTypeInt8:
      return ScriptValue::Int8(static_cast<std::int8_t>(IntegerInRange(engine, value, code, -128, 127)));
    case kTypeInt16:
      return ScriptValue::Int16(static_cast<std::int16_t>(IntegerInRange(engine, value, code, -32768, 32767)));
    case kTypeInt32:
    // Code 22 is handled as a 32-bit integer, and code 23 below as an unsigned 32-bit one.
    case kTypeInt:
      return ScriptValue::Int32(
          static_cast<std::int32_t>(IntegerInRange(engine, value, code, -2147483648.0, 2147483647.0)));
    case kTypeUInt8:
      return ScriptValue::UInt8(static_cast<std::uint8_t>(IntegerInRange(engine, value, code, 0, 255)));
    case kTypeUInt16:
      return ScriptValue::UInt16(static_cast<std::uint16_t>(IntegerInRange(engine, value, code, 0, 65535)));
    case kTypeUInt32:
    case kTypeUInt:
      return ScriptValue::UInt32(static_cast<std::uint32_t>(IntegerInRange(engine, value, code, 0, 4294967295.0)));
    // The upper bounds are the largest doubles inside the range.
    case kTypeInt64:
      // An Int64 is returned as it is, because passing it through a double would round values
      // beyond 2 to the 53rd.
      if (value.Kind() == ValueKind::Int64) return value;
      return ScriptValue::Int64(static_cast<std::int64_t>(
          IntegerInRange(engine, value, code, -9223372036854775808.0, 9223372036854774784.0)));
    case kTypeUInt64:
      if (value.Kind() == ValueKind::UInt64) return value;
      return ScriptValue::UInt64(
          static_cast<std::uint64_t>(IntegerInRange(engine, value, code, 0, 18446744073709549568.0)));
    case kTypeSingle: {
      const double number = AnyNumber(engine, value, code);
      // Only finite values beyond the largest float fail; infinities and NaN pass into the float.
      if (std::isfinite(number) && std::fabs(number) > 3.4028234663852886e38) {
        throw BuiltinFailure(MsgId::BuiltinRangeError);
      }
      return ScriptValue::Single(static_cast<float>(number));
    }
    case kTypeDouble:
      return ScriptValue::Number(AnyNumber(engine, value, code));
    case kTypeDate:
      return ScriptValue::Date(DateNumber(engine, value, code));
    case kTypeCurrency: {
      if (value.Kind() == ValueKind::Currency) return value;
      // Four decimals, rounded half to even as automation rounds.
      const double units = std::nearbyint(AnyNumber(engine, value, code) * 10000);
      // Negated so that NaN fails too; 2 to the 63rd is itself outside the range.
      if (!(std::fabs(units) < 9223372036854775808.0)) throw BuiltinFailure(MsgId::BuiltinRangeError);
      return ScriptValue::Currency(static_cast<std::int64_t>(units));
    }
    case kTypeBoolean: {
      if (value.IsString() && TextIs(ValueToText(value), u"TRUE")) return ScriptValue::Boolean(true);
      if (value.IsString() && TextIs(ValueToText(value), u"FALSE")) return ScriptValue::Boolean(false);
      // Any other value goes through AnyNumber: 2 or the text 2 gives true, 0 gives false, and a
      // non-numeric text fails.
      return ScriptValue::Boolean(AnyNumber(engine, value, code) != 0);
    }
    case kTypeString: {
      std::u16string text;
      // Objects fail before TryValueToText is tried.
      if (value.IsObject() || !TryValueToText(value, text)) ConversionFailed(engine, code);
      return ScriptValue::Wide(std::move(text));
    }
    case kTypeNarrowString: {
      if (value.IsNarrow()) return value;
      std::u16string text;
      if (value.IsObject() || !TryValueToText(value, text)) ConversionFailed(engine, code);
      // The text is converted to the system ANSI code page.
      return ScriptValue::Narrow(platform::WideToAnsi(text));
    }
    case kTypeDispatch:
    case kTypeUnknown:
      if (value.IsObject()) return value;
      // For these codes Empty becomes Nothing; any other value that is not an object fails.
      if (value.IsEmpty()) return ScriptValue::Nothing();
      // ConversionFailed never returns, so no case falls through into kTypeError.
      ConversionFailed(engine, code);
    case kTypeError:
      // The error code must fit in 32 bits after rounding.
      return ScriptValue::Error(
          static_cast<std::int32_t>(IntegerInRange(engine, value, code, -2147483648.0, 2147483647.0)));
    default:
      // Every code up to 65535 that lacks the array bit and is not named above lands here.
      ConversionFailed(engine, code);
  }
}

}  // namespace

void BuiltinVal(BuiltinCall& call) {
  std::u16string text;
  // Commas are dropped and letters upper-cased, so 1,234 reads as 1234 and names later match the
  // upper-case constant names.
  for (const char16_t c : call.args.Texts[0]) {
    if (c != u',') text.push_back(platform::UpperCaseChar(c));
  }
  double number = 0;
  if (IsNumericText(text) && TryTextToNumber(text, number)) {
    call.result = ScriptValue::Number(number);
    return;
  }
  // Text that is not a number is trimmed and tried as a name, so " vk_return " is looked up as
  // VK_RETURN.
  const std::u16string_view name = TrimBlanks(text);
  number = kConstantNotFound;
  // TRUE and FALSE are decided here, before any constant lookup.
  if (name == u"TRUE") {
    number = 1;
  } else if (name == u"FALSE") {
    number = 0;
  } else if (!name.empty()) {
    number = call.engine.NumericConstant(name);
  }
  // kConstantNotFound marks a miss, both for an empty name and for an unknown one.
  if (number != kConstantNotFound) {
    call.result = ScriptValue::Number(number);
    return;
  }
  // The failure value, as a number when it is one.
  const ScriptValue& fallback = call.args.Values[1];
  // Without a second argument, or with an Empty one, a failure gives 0.
  if (call.args.ArgCount < 2 || fallback.IsEmpty()) {
    call.result = ScriptValue::Number(0);
  } else if (ValueToNumber(fallback, number)) {
    call.result = ScriptValue::Number(number);
  } else {
    call.result = fallback;
  }
}

void BuiltinChkNum(BuiltinCall& call) {
  call.result = ScriptValue::Bool(IsNumericText(call.args.Texts[0], true, true));
}

void BuiltinVarType(BuiltinCall& call) {
  const ScriptValue& value = call.args.Values[0];
  // With one argument VARTYPE reports the type code; with two it converts the value to that code.
  if (call.args.ArgCount < 2) {
    call.result = ScriptValue::Int32(TypeCodeOf(value));
    return;
  }
  const std::int64_t code = call.args.Integers[1];
  // Codes outside 0 to 65535 fail as range errors before any conversion; 8204 passes.
  if (code < 0 || code > 65535) throw BuiltinFailure(MsgId::BuiltinRangeError);
  call.result = ConvertToType(call.engine, value, code);
}

}  // namespace kobu
