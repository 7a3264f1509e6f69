// Code pages for the native build. Windows-1252 is a small table; every other
// code page goes through glibc's iconv ("CP932" is Microsoft's variant of
// Shift-JIS there, with 0x5C as a backslash).

#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kobu::platform {
namespace {

// The UTF-16LE output of iconv is read straight into char16_t buffers, which only holds on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "the iconv buffers are read as UTF-16LE");

constexpr char16_t kReplacement = 0xFFFD;

// 0x80-0x9F of Windows-1252. The five bytes Windows leaves undefined map to
// the C1 controls of the same value, as MultiByteToWideChar does.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Owns one iconv conversion descriptor and closes it on destruction; iconv_open signals failure
// with (iconv_t)-1, which valid() tests, so callers check valid() before get().
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// The code page number becomes an iconv charset name, so 932 asks iconv for "CP932"; a name iconv
// lacks leaves the handle invalid.
std::string IconvName(unsigned codePage) { return "CP" + std::to_string(codePage); }

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsAscii(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Both 932 and the single-byte Windows code pages keep ASCII as it is.
bool KeepsAscii(unsigned codePage) { return codePage == 932 || (codePage >= 1250 && codePage <= 1258); }

// Every byte maps to exactly one unit, so decoding cannot fail and always returns true; only
// 0x80-0x9F go through the table, and every other byte keeps its value.
bool DecodeCp1252(std::string_view bytes, std::u16string& text) {
  text.clear();
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte));
  }
  return true;
}

std::string EncodeCp1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Units below 0x80 and in 0xA0-0xFF are the same byte; anything else is searched in the table,
    // a hit at index j becoming byte 0x80 + j and a miss becoming '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    for (std::size_t j = 0; j < kCp1252High.size(); ++j) {
      if (kCp1252High[j] == c) {
        mapped = static_cast<char>(0x80 + j);
        break;
      }
    }
    bytes.push_back(mapped);
  }
  return bytes;
}

// With strict set, an unknown code page or any byte that cannot be converted makes the result
// false; otherwise each is replaced and true comes back.
bool DecodeIconv(unsigned codePage, std::string_view bytes, std::u16string& text, bool strict) {
  text.clear();
  IconvHandle converter("UTF-16LE", IconvName(codePage).c_str());
  if (!converter.valid()) {
    if (strict) return false;
    // An unknown code page still yields text: keep ASCII, mark the rest.
    for (char c : bytes) text.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : kReplacement);
    return true;
  }
  // Room for the whole input plus a little; when iconv still reports E2BIG, the output so far is
  // appended and the same buffer is reused from its start for the rest.
  std::u16string buffer(bytes.size() + 4, u'\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* out = reinterpret_cast<char*>(buffer.data());
    std::size_t outLeft = buffer.size() * sizeof(char16_t);
    const std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    const std::size_t produced = (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
    text.append(buffer.data(), produced);
    // A result other than -1 means iconv consumed all the remaining input.
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a lead byte at the very end): one replacement per bad byte.
    if (strict) return false;
    text.push_back(kReplacement);
    // Stepping over the bad byte and resetting the shift state lets conversion resume; a lone lead
    // byte at the end, say 0x81 in 932, yields one replacement and ends the loop as inLeft reaches
    // zero.
    ++in;
    --inLeft;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

std::string EncodeIconv(unsigned codePage, std::u16string_view text) {
  IconvHandle converter(IconvName(codePage).c_str(), "UTF-16LE");
  std::string bytes;
  // Without a converter only ASCII survives; every other unit becomes '?'.
  if (!converter.valid()) {
    for (char16_t c : text) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return bytes;
  }
  // Four bytes per UTF-16 unit plus slack; a shortfall only costs further rounds through the E2BIG
  // path.
  std::string buffer(text.size() * 4 + 16, '\0');
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  std::size_t inLeft = text.size() * sizeof(char16_t);
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    bytes.append(buffer.data(), buffer.size() - outLeft);
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // Unmappable: one '?' per UTF-16 unit, as WideCharToMultiByte writes.
    const auto unit =
        static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
    std::size_t skip = sizeof(char16_t);
    // A high surrogate followed by a low one is skipped as a pair, yielding two '?'; the inLeft
    // check keeps the reads of in[2] and in[3] inside the input.
    if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) {
      const auto next =
          static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
      if (next >= 0xDC00 && next <= 0xDFFF) skip = 2 * sizeof(char16_t);
    }
    bytes.append(skip / sizeof(char16_t), '?');
    in += skip;
    inLeft -= skip;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Return to the initial shift state (a no-op for the code pages used here).
  char* out = buffer.data();
  std::size_t outLeft = buffer.size();
  // Any reset sequence is written into the buffer and appended after the converted text.
  iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
  bytes.append(buffer.data(), buffer.size() - outLeft);
  return bytes;
}

bool StartsWithJa(const char* value) { return value != nullptr && value[0] == 'j' && value[1] == 'a'; }

unsigned DetectAnsiCodePage() {
  // The override wins over the locale and knows only one value: "932" gives 932, and any other
  // non-empty value, such as "936", gives 1252.
  if (const char* forced = std::getenv("KOBU_ANSI_CODEPAGE"); forced != nullptr && forced[0] != '\0') {
    return std::strcmp(forced, "932") == 0 ? 932 : 1252;
  }
  // The first non-empty of these decides, as for setlocale().
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // For example, LANG=ja_JP.UTF-8 with LC_ALL and LC_CTYPE unset gives 932; a variable that is
    // set but empty is skipped.
    if (value != nullptr && value[0] != '\0') return StartsWithJa(value) ? 932 : 1252;
  }
  return 1252;
}

}  // namespace

unsigned AnsiCodePage() {
  // Detected once per process, so later changes to the environment are not seen.
  static const unsigned codePage = DetectAnsiCodePage();
  return codePage;
}

unsigned SystemPrimaryLanguage() { return AnsiCodePage() == 932 ? 17 : 9; }

bool DecodeBytes(unsigned codePage, std::string_view bytes, std::u16string& text, bool strict) {
  if (codePage == kCodePageUtf8) {
    // Strict mode rejects invalid UTF-8 first and leaves text empty; non-strict mode hands the
    // bytes to Utf8ToWide as they are.
    if (strict && !IsValidUtf8(bytes)) {
      text.clear();
      return false;
    }
    text = Utf8ToWide(bytes);
    return true;
  }
  // Pure ASCII in a code page that keeps it is copied byte for unit, skipping both the table and
  // iconv.
  if (KeepsAscii(codePage) && IsAscii(bytes)) {
    text.assign(bytes.begin(), bytes.end());
    return true;
  }
  if (codePage == 1252) return DecodeCp1252(bytes, text);
  return DecodeIconv(codePage, bytes, text, strict);
}

std::u16string DecodeBytes(unsigned codePage, std::string_view bytes) {
  std::u16string text;
  // Non-strict decoding never reports failure on any path, so the result is dropped.
  DecodeBytes(codePage, bytes, text, false);
  return text;
}

std::string EncodeText(unsigned codePage, std::u16string_view text, bool* lossless) {
  std::string bytes;
  if (KeepsAscii(codePage) && IsAscii(text)) {
    bytes.assign(text.begin(), text.end());
    if (lossless != nullptr) *lossless = true;
    return bytes;
  }
  if (codePage == kCodePageUtf8) {
    bytes = WideToUtf8(text);
  } else if (codePage == 1252) {
    bytes = EncodeCp1252(text);
  } else {
    bytes = EncodeIconv(codePage, text);
  }
  // Lossless means a strict decode of the bytes gives back the same text; a unit that was written
  // as '?' decodes back to '?', so lossless turns false.
  if (lossless != nullptr) {
    std::u16string back;
    *lossless = DecodeBytes(codePage, bytes, back, true) && back == text;
  }
  return bytes;
}

// Only 932, 936, 949 and 950 have lead bytes here: for 932 a byte in 0x81-0x9F or 0xE0-0xFC starts
// a two-byte character, for the other three any byte in 0x81-0xFE does, and every other code page
// answers false.
bool IsLeadByte(unsigned codePage, unsigned char byte) {
  switch (codePage) {
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

}  // namespace kobu::platform
