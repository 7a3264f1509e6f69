#include "engine/numeric_text.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "engine/text_util.h"
#include "engine/value.h"

namespace kobu {

namespace {

// Beyond 64 characters nothing is a number; from 33 on only texts with a '.'
// early enough, which keeps long digit strings (account numbers, IDs) text.
constexpr std::size_t kMaxNumericLength = 64;
constexpr std::size_t kMaxPlainLength = 32;

bool PassesLengthLimit(std::u16string_view text) {
  if (text.size() > kMaxNumericLength) return false;
  if (text.size() > kMaxPlainLength) return text.substr(0, kMaxPlainLength).find(u'.') != std::u16string_view::npos;
  return true;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// text starts with '$'. Values up to 16 significant hex digits; the top bit is
// the sign, as in a 64-bit integer.
bool ReadHex(std::u16string_view text, double& number) {
  if (text.size() < 2) return false;
  std::uint64_t value = 0;
  int significant = 0;
  for (char16_t c : text.substr(1)) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    if (value != 0 || digit != 0) ++significant;
    if (significant > 16) return false;
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  number = static_cast<double>(static_cast<std::int64_t>(value));
  return true;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// [sign] digits [. digits] [E [sign] digits] with at least one mantissa digit.
// Only ASCII survives this, so the caller can narrow the text safely.
bool MatchesDecimalGrammar(std::u16string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  std::size_t mantissaDigits = digits();
  if (i < text.size() && text[i] == u'.') {
    ++i;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

bool ReadDecimal(std::u16string_view text, double& number) {
  if (!MatchesDecimalGrammar(text)) return false;
  char buffer[kMaxNumericLength] = {};
  std::size_t length = 0;
  for (char16_t c : text) buffer[length++] = static_cast<char>(c);
  const char* first = buffer;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  auto [end, error] = std::from_chars(first, buffer + length, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large is no number. Within 64
    // characters only an exponent can reach either.
    std::size_t exponent = text.find_first_of(u"Ee");
    if (exponent == std::u16string_view::npos || exponent + 1 >= text.size() || text[exponent + 1] != u'-')
      return false;
    value = text[0] == u'-' ? -0.0 : 0.0;
  } else if (error != std::errc() || end != buffer + length) {
    return false;
  }
  number = value;
  return true;
}

bool ReadNumber(std::u16string_view text, double& number) {
  if (!PassesLengthLimit(text)) return false;
  if (!text.empty() && text[0] == u'$') return ReadHex(text, number);
  return ReadDecimal(text, number);
}

bool SatisfiesStrictExponent(std::u16string_view text) {
  std::size_t at = text.find_last_of(u"Ee");
  if (at == std::u16string_view::npos) return true;
  return at + 1 < text.size() && (text[at + 1] == u'+' || text[at + 1] == u'-');
}

}  // namespace

bool IsNumericText(std::u16string_view text, bool keepBlanks, bool strictExponent) {
  if (!keepBlanks) text = TrimText(text);
  if (!PassesLengthLimit(text)) return false;
  double ignored;
  if (!text.empty() && text[0] == u'$') return ReadHex(text, ignored);
  if (!ReadDecimal(text, ignored)) return false;
  return !strictExponent || SatisfiesStrictExponent(text);
}

bool IsNumericValue(const ScriptValue& value, bool keepBlanks, bool strictExponent) {
  if (value.IsInteger()) return true;
  if (value.IsNarrow()) {
    // Only ASCII can make a number (a code page 932 character starts with a
    // byte of 0x81 or more), so the bytes are tested without decoding them.
    const std::string& bytes = value.NarrowText();
    std::u16string widened;
    widened.reserve(bytes.size());
    for (char byte : bytes) {
      if (static_cast<unsigned char>(byte) >= 0x80) return false;
      widened.push_back(static_cast<char16_t>(byte));
    }
    return IsNumericText(widened, keepBlanks, strictExponent);
  }
  if (value.IsWide()) return IsNumericText(value.WideText(), keepBlanks, strictExponent);
  std::u16string text;
  if (!TryValueToText(value, text)) return false;
  return IsNumericText(text, keepBlanks, strictExponent);
}

bool TryTextToNumber(std::u16string_view text, double& number) { return ReadNumber(TrimText(text), number); }

double TextToNumber(std::u16string_view text) {
  double number;
  return TryTextToNumber(text, number) ? number : kNotANumberValue;
}

}  // namespace kobu
