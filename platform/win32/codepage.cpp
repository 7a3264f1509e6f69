/*
 * Converts between code-page bytes and UTF-16 through the system's converters, except for UTF-8,
 * which uses the portable decoder and encoder so that both builds agree. DecodeBytes is either
 * strict, where any invalid input fails, or lenient, where text is always produced. EncodeText
 * checks whether it lost anything by strictly decoding its own output and comparing it with the
 * input.
 */
#include "platform/codepage.h"

#include <windows.h>

namespace kobu::platform {
namespace {

// WideCharToMultiByte rejects flags and the default-char arguments for these.
bool TakesNoFlags(unsigned codePage) {
  return codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 50220 || codePage == 50221 || codePage == 50222 ||
         codePage == 50225 || codePage == 50227 || codePage == 50229 || codePage == 52936 || codePage == 54936 ||
         (codePage >= 57002 && codePage <= 57011);
}

}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

// Only the primary part of the user's UI language is returned; when that reports 0 the system
// default language is used instead.
unsigned SystemPrimaryLanguage() {
  LANGID language = GetUserDefaultUILanguage();
  if (language == 0) language = GetSystemDefaultLangID();
  return PRIMARYLANGID(language);
}

bool DecodeBytes(unsigned codePage, std::string_view bytes, std::u16string& text, bool strict) {
  text.clear();
  if (bytes.empty()) return true;
  if (codePage == kCodePageUtf8) {
    // The portable decoder, so that both builds agree on replacements.
    if (strict && !IsValidUtf8(bytes)) return false;
    text = Utf8ToWide(bytes);
    return true;
  }
  // With the strict flag the system fails the whole call on an invalid sequence instead of
  // substituting characters.
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(bytes.size());
  // The first call passes no output buffer and so returns the length needed; the second call fills
  // the resized string.
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) {
    if (strict) return false;
    // An unknown code page still yields text: keep ASCII, mark the rest.
    for (char c : bytes) text.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\xFFFD');
    return true;
  }
  text.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length);
  return true;
}

// The lenient form never fails, so its result needs no check.
std::u16string DecodeBytes(unsigned codePage, std::string_view bytes) {
  std::u16string text;
  DecodeBytes(codePage, bytes, text, false);
  return text;
}

std::string EncodeText(unsigned codePage, std::u16string_view text, bool* lossless) {
  std::string bytes;
  if (lossless != nullptr) *lossless = true;
  if (text.empty()) return bytes;
  if (codePage == kCodePageUtf8) {
    bytes = WideToUtf8(text);
  } else {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    // Best-fit would turn characters the code page lacks into look-alikes
    // ("é" into "e"), which would pass as a faithful conversion.
    const DWORD flags = TakesNoFlags(codePage) ? 0 : WC_NO_BEST_FIT_CHARS;
    // Characters missing from the code page become '?' where the code page allows a default
    // character.
    const char* defaultChar = TakesNoFlags(codePage) ? nullptr : "?";
    const int length = WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, defaultChar, nullptr);
    if (length <= 0) {
      // A code page the system cannot encode into still gives bytes: ASCII is kept and everything
      // else becomes '?'.
      for (char16_t c : text) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    } else {
      bytes.resize(static_cast<std::size_t>(length));
      WideCharToMultiByte(codePage, flags, wide, size, bytes.data(), length, defaultChar, nullptr);
    }
  }
  if (lossless != nullptr) {
    std::u16string back;
    *lossless = DecodeBytes(codePage, bytes, back, true) && back == text;
  }
  return bytes;
}

bool IsLeadByte(unsigned codePage, unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != FALSE; }

}  // namespace kobu::platform
