// FORMAT: numbers in a field of fixed width (general, fixed-decimal or
// hexadecimal form); a text repeated to fill the width.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "builtins/string_builtins.h"
#include "engine/numeric_text.h"

namespace kobu {

namespace {

// Bounds that keep a mistyped width or decimal count from asking for
// gigabytes: the result would be nothing but padding or zeros.
constexpr std::int64_t kMaxWidth = std::int64_t{1} << 24;
constexpr std::int64_t kMaxDecimals = 1000;

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Hexadecimal(std::int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint64_t>(value);  // negative values in two's complement
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(kDigits[bits & 0xF]));
    bits >>= 4;
  } while (bits != 0);
  return digits;
}

// The number written with exactly `decimals` digits after the point: first
// taken to 15 significant digits (as numbers are shown everywhere), then
// rounded half away from zero, so that 2.5 gives 3 and 1.005 gives 1.01.
std::u16string FixedDecimals(double number, int decimals) {
  if (!std::isfinite(number)) return NumberToText(number);
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(number), std::chars_format::scientific, 14);
  if (error != std::errc()) return NumberToText(number);
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t exponentAt = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, exponentAt)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::from_chars(scientific.data() + exponentAt + 1 + (scientific[exponentAt + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), exponent);
  // digits * 10^(point - digits.size()): `point` digits stand before the point.
  int point = exponent + 1;
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  const std::size_t kept = static_cast<std::size_t>(point) + static_cast<std::size_t>(decimals);
  if (digits.size() < kept + 1) digits.append(kept + 1 - digits.size(), '0');
  const bool roundUp = digits[kept] >= '5';
  digits.resize(kept);
  if (roundUp) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++point;
    } else {
      ++digits[i - 1];
    }
  }
  std::string integerPart = digits.substr(0, static_cast<std::size_t>(point));
  integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));
  std::string written = integerPart;
  if (decimals > 0) written += "." + digits.substr(static_cast<std::size_t>(point));
  // A value that rounds to zero is written without a sign.
  if (number < 0 && written.find_first_not_of("0.") != std::string::npos) written.insert(0, 1, '-');
  return Widen(written);
}

// The integer part of a number as written in decimal: the digits before the
// point of the written form, or, when that form has an exponent (2E-05),
// the digits of the number itself.
std::u16string IntegerPart(std::u16string_view written, double number) {
  if (written.find(u'E') == std::u16string_view::npos) return std::u16string(written.substr(0, written.find(u'.')));
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof(buffer), std::trunc(number), std::chars_format::fixed, 0);
  if (error != std::errc()) return std::u16string(written);
  std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  if (digits == "-0") digits = "0";
  return Widen(digits);
}

std::int64_t TruncateToInteger(double number) {
  if (std::isnan(number)) return 0;
  if (number >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (number <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

std::u16string RepeatToWidth(std::u16string_view text, std::int64_t width) {
  std::u16string result;
  if (text.empty() || width <= 0) return result;  // an empty text fills nothing
  const auto size = static_cast<std::size_t>(width);
  result.reserve(size + text.size());
  while (result.size() < size) result += text;
  result.resize(size);
  return result;
}

}  // namespace

void BuiltinFormat(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  const std::u16string& text = args.Texts[0];
  const bool hasWidth = args.ArgCount >= 2;
  const std::int64_t width = hasWidth ? args.Integers[1] : 0;
  if (width > kMaxWidth) throw BuiltinFailure(MsgId::BuiltinRangeError);
  double number = 0;
  // Any numeric text, also the exponent form that numbers take when shown.
  if (!IsNumericText(text) || !TryTextToNumber(text, number)) {
    call.result = ScriptValue::Wide(RepeatToWidth(text, width));
    return;
  }
  const std::int64_t decimals = args.ArgCount >= 3 ? args.Integers[2] : 0;
  std::u16string written;
  if (decimals < 0) {
    written = Hexadecimal(TruncateToInteger(number));
  } else {
    if (decimals > kMaxDecimals) throw BuiltinFailure(MsgId::BuiltinRangeError);
    written = args.ArgCount < 3 ? NumberToText(number) : FixedDecimals(number, static_cast<int>(decimals));
    if (hasWidth) {
      // A field too narrow for the digits before the point keeps only those.
      std::u16string integerPart = IntegerPart(written, number);
      if (static_cast<std::int64_t>(integerPart.size()) < width) {
        if (static_cast<std::int64_t>(written.size()) > width) written.resize(static_cast<std::size_t>(width));
      } else {
        written = std::move(integerPart);
      }
    }
  }
  if (hasWidth && static_cast<std::int64_t>(written.size()) < width) {
    written.insert(0, static_cast<std::size_t>(width) - written.size(), u' ');
  }
  call.result = ScriptValue::Wide(std::move(written));
}

}  // namespace kobu
