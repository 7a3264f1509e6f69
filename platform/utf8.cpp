// UTF-8 conversions shared by both builds, so that a script file decodes to
// the same text on Windows and on Linux.

#include <cstdint>

#include "platform/codepage.h"

namespace kobu::platform {
namespace {

// U+FFFD, pushed once for each maximal ill-formed subpart, so a truncated sequence becomes one
// replacement and not one per byte.
constexpr char16_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at bytes[pos], or 0 when the
// sequence is ill-formed; consumed receives the length of the maximal
// ill-formed subpart in that case (at least 1).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t pos, char32_t& codePoint, std::size_t& consumed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  consumed = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // The lead ranges leave out C0, C1 and F5 to FF, which never start a well-formed sequence; those
  // fall to the last branch and return 0 with consumed 1.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // consumed grows with each accepted continuation byte, so a failure at byte i leaves consumed at
  // i. Example: E2 82 41 fails at the third byte with consumed 2, giving one U+FFFD for E2 82 and
  // then 'A'.
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end of the input counts as ill-formed.
    if (pos + i >= bytes.size()) return 0;
    const unsigned char next = byte(pos + i);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return 0;
    // Example: E2 82 AC starts at 2, then gives 0x82, then 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
    consumed = i + 1;
  }
  consumed = length;
  return length;
}

void AppendCodePoint(std::u16string& text, char32_t codePoint) {
  // Below U+10000 one unit; above it a surrogate pair. Example: U+1F600 minus 0x10000 is 0xF600,
  // giving 0xD800 + 0x3D and 0xDC00 + 0x200.
  if (codePoint < 0x10000) {
    text.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToWide(std::string_view bytes) {
  std::u16string text;
  // At most one UTF-16 unit per input byte, so the byte count is an upper bound.
  text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t codePoint = 0;
    std::size_t consumed = 0;
    // pos advances by at least 1 on both paths, because consumed is never below 1, so the loop
    // always ends.
    if (Utf8SequenceLength(bytes, pos, codePoint, consumed) == 0) {
      text.push_back(kReplacement);
    } else {
      AppendCodePoint(text, codePoint);
    }
    pos += consumed;
  }
  return text;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // ASCII bytes skip the full decoder; they give the same answer it would.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t codePoint = 0;
    std::size_t consumed = 0;
    if (Utf8SequenceLength(bytes, pos, codePoint, consumed) == 0) return false;
    pos += consumed;
  }
  return true;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t codePoint = text[i];
    // A high surrogate followed by a low one forms one code point; D83D DE00 gives 0x1F600.
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = kReplacement;
    }
    if (codePoint < 0x80) {
      bytes.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
  return bytes;
}

}  // namespace kobu::platform
