/*
 * Reads and writes whole text files as lists of lines. Loading retries the read, then
 * DecodeTextFile picks the encoding from a leading mark or the content and SplitLines cuts the
 * decoded text. Saving goes the other way: EncodeTextFile joins the lines with CR LF and encodes
 * them, and SaveTextFile retries writing those bytes. In automatic Ansi mode, the code page is
 * used only when the conversion reports no loss, and UTF-8 otherwise.
 */
#include "engine/text_file.h"

#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {
namespace {

// substr clamps to the input, so bytes shorter than the prefix compare a shorter piece and give
// false rather than throwing.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// Pure ASCII would also pass as UTF-8; asking for a byte of 0x80 or more keeps plain ASCII files
// reported as Ansi.
bool HasNonAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Each code unit is written low byte first: U+3042 becomes 0x42, 0x30. Surrogate pairs pass
// through as two units.
std::string EncodeUtf16Le(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines, bool finalLineBreak) {
  std::u16string text;
  std::size_t size = 0;
  // Two extra units per line for CR LF; without finalLineBreak this reserves two more than needed.
  for (const std::u16string& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // {"a","b"} gives "a\r\nb" without finalLineBreak and "a\r\nb\r\n" with it; an empty list
    // gives empty text either way.
    if (finalLineBreak || i + 1 < lines.size()) text += u"\r\n";
  }
  return text;
}

}  // namespace

// "a\r\n\nb" gives "a", "", "b": CR LF counts as one break, so the LF after a CR is skipped.
void SplitLines(std::u16string_view text, std::vector<std::u16string>& lines) {
  lines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Only text after the last break adds a line, so "a\n" yields just "a".
  if (start < text.size()) lines.emplace_back(text.substr(start));
}

// The UTF-16 mark is tested before the UTF-8 one, and content is examined only when neither is
// present.
void DecodeTextFile(std::string_view bytes, std::vector<std::u16string>& lines, TextEncoding& encoding) {
  if (StartsWith(bytes, kUtf16LeBom)) {
    encoding = TextEncoding::Utf16Le;
    SplitLines(DecodeUtf16Le(bytes.substr(kUtf16LeBom.size())), lines);
  } else if (StartsWith(bytes, kUtf8Bom)) {
    const std::string_view rest = bytes.substr(kUtf8Bom.size());
    encoding = rest.empty() ? TextEncoding::Ansi : TextEncoding::Utf8Bom;
    SplitLines(platform::Utf8ToWide(rest), lines);
  } else if (HasNonAscii(bytes) && platform::IsValidUtf8(bytes)) {
    encoding = TextEncoding::Utf8;
    SplitLines(platform::Utf8ToWide(bytes), lines);
  } else {
    encoding = TextEncoding::Ansi;
    SplitLines(platform::AnsiToWide(bytes), lines);
  }
}

std::string EncodeTextFile(const std::vector<std::u16string>& lines, TextEncoding encoding, Language language,
                           bool finalLineBreak) {
  const std::u16string text = JoinLines(lines, finalLineBreak);
  switch (encoding) {
    case TextEncoding::AnsiOnly:
      return platform::WideToAnsi(text);
    case TextEncoding::Utf8:
      return platform::WideToUtf8(text);
    case TextEncoding::Utf8Bom:
      return std::string(kUtf8Bom) + platform::WideToUtf8(text);
    case TextEncoding::Utf16Le:
      return std::string(kUtf16LeBom) + EncodeUtf16Le(text);
    case TextEncoding::Ansi:
      break;
  }
  // The copy is folded; the unfolded text stays for the UTF-8 fallback, so a yen sign survives
  // when the code page test fails.
  std::u16string folded = text;
  // Japanese users type the yen sign for the backslash that code page 932
  // shows as a yen sign; folding keeps such paths valid in an ANSI file.
  if (language == Language::Japanese) {
    for (char16_t& c : folded) {
      if (c == u'\u00A5') c = u'\\';
    }
  }
  bool lossless = false;
  std::string bytes = platform::WideToAnsi(folded, &lossless);
  // The code page bytes are kept only when the conversion reports a lossless round trip.
  if (lossless) return bytes;
  return platform::WideToUtf8(text);
}

bool LoadTextFile(std::u16string_view path, std::vector<std::u16string>& lines, TextEncoding& encoding,
                  const TextFileOptions& options) {
  // Outputs are reset first, so a missing file answers false with no lines and Ansi.
  lines.clear();
  encoding = TextEncoding::Ansi;
  if (!platform::FileExists(path)) return false;
  return Retry(options.retry, [&] {
    if (std::optional<std::string> bytes = platform::ReadWholeFile(path)) {
      DecodeTextFile(*bytes, lines, encoding);
      return Attempt::Done;
    }
    // A read that fails while the file still exists is tried again; a file that has vanished ends
    // the retries.
    return platform::FileExists(path) ? Attempt::Again : Attempt::GiveUp;
  });
}

bool SaveTextFile(std::u16string_view path, const std::vector<std::u16string>& lines, TextEncoding encoding,
                  Language language, const TextFileOptions& options) {
  // The bytes are encoded once, outside the retry, so every attempt writes the same content.
  const std::string bytes = EncodeTextFile(lines, encoding, language, options.finalLineBreak);
  return Retry(options.retry, [&] { return platform::ReplaceFileContent(path, bytes); });
}

// Byte pairs are read little endian: 41 00 becomes U+0041. One extra unit is reserved for a
// possible U+FFFD.
std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  // A stray last byte is damage, not a character: make it visible.
  if (bytes.size() % 2 != 0) text.push_back(u'\xFFFD');
  return text;
}

}  // namespace kobu
