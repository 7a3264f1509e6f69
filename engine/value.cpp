/*
 * Defines ScriptValue's factories, copying, numeric reading and the text and truth conversions
 * declared in the header. Each factory pairs a kind tag with one payload alternative: an int64 for
 * the integer kinds, Boolean, Error and Currency units; a double for Single, Double and Date; a
 * string, an object reference, or an owned array. The kind tag decides how that payload is read
 * back. NumberValue, NumberToText and the private helpers read it, and TryValueToText routes each
 * kind to one of them. ValueToText, DisplayText, ValueToNumber and ValueIsTrue build on those
 * results, and RoundTo12Places falls back to a text round trip through NumberToText.
 */
#include "engine/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "engine/date_time.h"
#include "engine/numeric_text.h"
#include "engine/text_util.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

// DisplayText cuts text longer than this many UTF-16 units and appends "..." after the cut.
constexpr std::size_t kDisplayLimit = 1024;
// The upper end of the clamp in NumberToText and its default precision.
constexpr int kSignificantDigits = 15;
constexpr int kSingleDigits = 7;  // what a VT_R4 holds
constexpr std::int64_t kCurrencyScale = 10000;
// Indexed by the clamped digit count in NumberToText. With 15 digits, whole numbers below 1e15
// take the integer path; with 7 digits, those below 1e7 do.
constexpr double kPowersOfTen[kSignificantDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Beyond this, number * 10^12 no longer fits a 64-bit integer (2^63 is about
// 9.22e18); the margin covers the 0.5 added before truncation.
constexpr double kRoundingLimit = 9.2e18;

// Each byte becomes one UTF-16 unit of the same value, which matches the ASCII digits, signs and
// letters passed in here.
std::u16string AsciiToWide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string IntegerText(std::int64_t value) {
  // 24 characters hold any int64 in decimal; the longest, with its sign, is 20.
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AsciiToWide(std::string_view(buffer, end - buffer));
}

// Currency units as a decimal with up to four decimals, exactly.
std::u16string CurrencyText(std::int64_t units) {
  const bool negative = units < 0;
  // Magnitude as unsigned: INT64_MIN has no positive twin.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / kCurrencyScale);
  // Adding the scale before printing forces four fraction digits with leading zeros, and substr(1)
  // drops the extra "1". For units = -12345, magnitude 12345 gives "1" and 2345+10000 gives
  // "12345", so the fraction is "2345" and the text is "-1.2345". For 15000 the fraction "5000"
  // trims to "5", giving "1.5".
  std::string fraction = std::to_string(magnitude % kCurrencyScale + kCurrencyScale).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // A whole amount such as 20000 has its fraction "0000" trimmed to nothing and prints as "2",
  // with no point.
  if (!fraction.empty()) text += "." + fraction;
  return AsciiToWide(text);
}

std::u16string DateText(double days) {
  // When FromDateTime gives no moment, the day count prints as a plain number instead of failing.
  if (const auto moment = FromDateTime(days)) return DateTimeText(*moment);
  return NumberToText(days);
}

}  // namespace

// The integer factories widen into the int64 payload. Boolean stores 1 or 0 under its own kind,
// while Bool in the header makes an Int16.
ScriptValue ScriptValue::Null() { return ScriptValue(ValueKind::Null, std::monostate{}); }
ScriptValue ScriptValue::UInt8(std::uint8_t v) { return ScriptValue(ValueKind::UInt8, std::int64_t{v}); }
ScriptValue ScriptValue::Int16(std::int16_t v) { return ScriptValue(ValueKind::Int16, std::int64_t{v}); }
ScriptValue ScriptValue::UInt16(std::uint16_t v) { return ScriptValue(ValueKind::UInt16, std::int64_t{v}); }
ScriptValue ScriptValue::Int32(std::int32_t v) { return ScriptValue(ValueKind::Int32, std::int64_t{v}); }
ScriptValue ScriptValue::Int8(std::int8_t v) { return ScriptValue(ValueKind::Int8, std::int64_t{v}); }
ScriptValue ScriptValue::UInt32(std::uint32_t v) { return ScriptValue(ValueKind::UInt32, std::int64_t{v}); }
ScriptValue ScriptValue::Int64(std::int64_t v) { return ScriptValue(ValueKind::Int64, v); }
// Keeps the bit pattern, so values above INT64_MAX are stored negative. NumberValue and
// TryValueToText read them back as unsigned.
ScriptValue ScriptValue::UInt64(std::uint64_t v) {
  return ScriptValue(ValueKind::UInt64, static_cast<std::int64_t>(v));
}
ScriptValue ScriptValue::Boolean(bool v) { return ScriptValue(ValueKind::Boolean, std::int64_t{v ? 1 : 0}); }
ScriptValue ScriptValue::Single(float v) { return ScriptValue(ValueKind::Single, double{v}); }
ScriptValue ScriptValue::Number(double v) { return ScriptValue(ValueKind::Double, v); }
ScriptValue ScriptValue::Date(double days) { return ScriptValue(ValueKind::Date, days); }
ScriptValue ScriptValue::Currency(std::int64_t units) { return ScriptValue(ValueKind::Currency, units); }

// Narrows the double with a C++ cast, which truncates toward zero: OfKind(Int16, 3.9) gives 3.
// Boolean takes any nonzero value as true. Every kind not listed, Int64, UInt64 and Currency among
// them, becomes a Double.
ScriptValue ScriptValue::OfKind(ValueKind kind, double number) {
  switch (kind) {
    case ValueKind::UInt8:
      return UInt8(static_cast<std::uint8_t>(number));
    case ValueKind::Int16:
      return Int16(static_cast<std::int16_t>(number));
    case ValueKind::UInt16:
      return UInt16(static_cast<std::uint16_t>(number));
    case ValueKind::Int32:
      return Int32(static_cast<std::int32_t>(number));
    case ValueKind::Int8:
      return Int8(static_cast<std::int8_t>(number));
    case ValueKind::UInt32:
      return UInt32(static_cast<std::uint32_t>(number));
    case ValueKind::Boolean:
      return Boolean(number != 0);
    case ValueKind::Single:
      return Single(static_cast<float>(number));
    case ValueKind::Date:
      return Date(number);
    default:
      return Number(number);
  }
}
ScriptValue ScriptValue::Wide(std::u16string text) { return ScriptValue(ValueKind::Wide, std::move(text)); }
ScriptValue ScriptValue::Narrow(std::string bytes) { return ScriptValue(ValueKind::Narrow, std::move(bytes)); }
ScriptValue ScriptValue::Object(ObjectRef object) { return ScriptValue(ValueKind::Object, std::move(object)); }
// The array is owned through unique_ptr, so moving a value is cheap while the copy constructor
// copies the whole array.
ScriptValue ScriptValue::Array(ScriptArray array) {
  return ScriptValue(ValueKind::Array, std::make_unique<ScriptArray>(std::move(array)));
}
ScriptValue ScriptValue::Error(std::int32_t scode) { return ScriptValue(ValueKind::Error, std::int64_t{scode}); }

// An array payload is copied element by element through this same constructor, so nested arrays
// are copied too. The if constexpr keeps the lambda from assigning a unique_ptr, which cannot be
// copied; without it the visit would not compile.
ScriptValue::ScriptValue(const ScriptValue& other) : kind_(other.kind_) {
  if (const auto* array = std::get_if<std::unique_ptr<ScriptArray>>(&other.payload_)) {
    payload_ = std::make_unique<ScriptArray>(**array);
  } else {
    std::visit(
        [this](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (!std::is_same_v<T, std::unique_ptr<ScriptArray>>) payload_ = value;
        },
        other.payload_);
  }
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
  // Assigning in place keeps the existing string's capacity. Any kind change or non-text kind goes
  // through the copy-and-move path below.
  if (kind_ == other.kind_ && (kind_ == ValueKind::Wide || kind_ == ValueKind::Narrow)) {
    // Text over text of the same kind reuses this value's buffer.
    if (kind_ == ValueKind::Wide) {
      WideText() = other.WideText();
    } else {
      std::get<std::string>(payload_) = std::get<std::string>(other.payload_);
    }
    return *this;
  }
  if (this != &other) {
    // Copy first: other may live inside this value's own array.
    ScriptValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// An int64 payload is read by kind. UInt64 is reinterpreted as unsigned, and Currency is divided
// by 10000, so 12345 units read as 1.2345. Error yields its code. Empty, Null, text, objects and
// arrays give 0.
double ScriptValue::NumberValue() const {
  if (const auto* number = std::get_if<double>(&payload_)) return *number;
  if (const auto* integer = std::get_if<std::int64_t>(&payload_)) {
    if (kind_ == ValueKind::UInt64) return static_cast<double>(static_cast<std::uint64_t>(*integer));
    if (kind_ == ValueKind::Currency) return static_cast<double>(*integer) / kCurrencyScale;
    return static_cast<double>(*integer);
  }
  return 0;
}

std::u16string NumberToText(double number) { return NumberToText(number, kSignificantDigits); }

std::u16string NumberToText(double number, int significantDigits) {
  // An out-of-range request is pulled into 1..15 rather than refused: 0 becomes 1 and 20 becomes
  // 15.
  significantDigits = std::clamp(significantDigits, 1, kSignificantDigits);
  if (std::isnan(number)) return u"NAN";
  if (std::isinf(number)) return number < 0 ? u"-INF" : u"INF";
  // -0 compares equal to 0, so it prints as "0", not "-0".
  if (number == 0) return u"0";  // also -0
  // Whole numbers that fit the digits, the most common by far, print exactly
  // as their integer; the general path below would give the same digits.
  if (std::fabs(number) < kPowersOfTen[significantDigits] && number == std::trunc(number)) {
    // The magnitude bound keeps the value well inside int64 for this cast.
    return IntegerText(static_cast<std::int64_t>(number));
  }

  // d.dddddde±x, correctly rounded to the significant digits.
  char buffer[32];
  // Precision significantDigits-1 after the point gives exactly significantDigits digits in total.
  // With 15 digits, 0.1+0.2 becomes "3.00000000000000e-01".
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, significantDigits - 1);
  std::string_view text(buffer, end - buffer);
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits;
  // The mantissa digits are collected without the point, and trailing zeros are trimmed below down
  // to one digit. "3.00000000000000e-01" leaves digits "3" and exponent -1.
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // An exponent at or above the digit count, or below -4, switches to E notation. to_string omits
  // a plus sign: 1.5e20 prints "1.5E20" and 0.00001234 prints "1.234E-5".
  if (exponent >= significantDigits || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent >= 0) {
    auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Pads when rounding dropped trailing zeros. 1200000.4 with 7 digits gives digits "12" and
    // exponent 6, so five zeros follow to make "1200000". Otherwise 123.45 splits as "123.45".
    if (digits.size() <= integerDigits) {
      out += digits + std::string(integerDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
  } else {
    // For exponents -1 to -4, -exponent-1 zeros follow "0.": exponent -1 gives "0.3" and 0.00012
    // (exponent -4) gives "0.00012".
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return AsciiToWide(out);
}

// Succeeds for every kind except Array. Empty also succeeds, with empty text, so only the return
// value tells an empty string from an array.
bool TryValueToText(const ScriptValue& value, std::u16string& text) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      text.clear();
      return true;
    case ValueKind::Null:
      text = u"NULL";
      return true;
    case ValueKind::Error:
      text = u"ERROR";
      return true;
    case ValueKind::Object:
      if (!value.ObjectValue()) {
        text = u"NOTHING";
      } else {
        char buffer[24];
        // The object's identity prints as an unsigned decimal; 24 characters hold any 64-bit
        // value.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.ObjectValue()->Identity());
        text = AsciiToWide(std::string_view(buffer, end - buffer));
      }
      return true;
    case ValueKind::Double:
      text = NumberToText(value.NumberValue());
      return true;
    case ValueKind::Single:
      text = NumberToText(value.NumberValue(), kSingleDigits);
      return true;
    case ValueKind::Date:
      text = DateText(value.NumberValue());
      return true;
    case ValueKind::Currency:
      text = CurrencyText(value.IntegerValue());
      return true;
    case ValueKind::UInt64:
      // Reading the bit pattern as unsigned makes a stored -1 print as 18446744073709551615.
      text = AsciiToWide(std::to_string(static_cast<std::uint64_t>(value.IntegerValue())));
      return true;
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::Int8:
    case ValueKind::UInt32:
    case ValueKind::Boolean:
    case ValueKind::Int64:
      // Boolean and the Int16 TRUE and FALSE both print through here as 1 or 0.
      text = IntegerText(value.IntegerValue());
      return true;
    case ValueKind::Wide:
      text = value.WideText();
      return true;
    case ValueKind::Narrow:
      text = platform::AnsiToWide(value.NarrowText());
      return true;
    case ValueKind::Array:
      text.clear();
      return false;
  }
  // Reached only for a kind value outside the listed enumerators.
  text.clear();
  return false;
}

std::u16string ValueToText(const ScriptValue& value) {
  std::u16string text;
  TryValueToText(value, text);
  return text;
}

std::u16string DisplayText(const ScriptValue& value) {
  // Truncation comes first, so the limit counts raw units; the markers inserted afterwards can
  // make the result longer than 1027.
  std::u16string text = ValueToText(value);
  if (text.size() > kDisplayLimit) {
    text.resize(kDisplayLimit);
    text += u"...";
  }
  // Only the pair "\r\n" is replaced, so a lone CR passes through unchanged. A lone LF does not
  // trigger this step at all.
  if (text.find_first_of(u"\r\t") == std::u16string::npos) return text;
  text = ReplaceText(text, u"\r\n", u"<#CR>");
  return ReplaceText(text, u"\t", u"<#TAB>");
}

bool ValueToNumber(const ScriptValue& value, double& number) {
  if (value.IsNumber()) {
    number = value.NumberValue();
    return true;
  }
  // Wide text is parsed directly. Narrow text must first pass IsNumericValue, then each byte is
  // widened by value before TextToNumber reads it.
  if (value.IsWide()) return TryTextToNumber(value.WideText(), number);
  if (value.IsNarrow()) {
    if (!IsNumericValue(value)) return false;
    number = TextToNumber(AsciiToWide(value.NarrowText()));
    return true;
  }
  return false;
}

// For example, 0.1+0.2 = 0.30000000000000004 scales to 300000000000.00006. Adding 0.5 and
// truncating gives 300000000000, which divides back to 0.3. The sign picks -0.5 for negatives so
// halves round away from zero.
double RoundTo12Places(double number) {
  if (!std::isfinite(number) || number == std::trunc(number)) return number;
  double scaled = number * 1e12;
  if (std::fabs(scaled) < kRoundingLimit) {
    auto whole = static_cast<std::int64_t>(scaled + (number > 0 ? 0.5 : -0.5));
    return static_cast<double>(whole) / 1e12;
  }
  // Past the limit, from a magnitude of about 9.2e6, the value instead rounds to 15 significant
  // digits by printing and reparsing. 12345678.123456789 comes back as 12345678.1234568. If the
  // parse fails, reread keeps the input.
  double reread = number;
  TryTextToNumber(NumberToText(number), reread);
  return reread;
}

// Empty is false with ok left true. Numbers and text that ValueToNumber reads are true when
// nonzero, so "0" is false and "2.5" is true. Text such as "abc", Null, objects, arrays and Error
// set ok to false.
bool ValueIsTrue(const ScriptValue& value, bool& ok) {
  ok = true;
  if (value.IsEmpty()) return false;
  double number = 0;
  if (value.IsNumber() || value.IsString()) {
    if (ValueToNumber(value, number)) return number != 0;
  }
  ok = false;
  return false;
}

}  // namespace kobu
