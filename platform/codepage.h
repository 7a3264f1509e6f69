#pragma once
// Conversions between UTF-16 and 8-bit code pages. The "ANSI" code page is the
// system's: 932 on a Japanese system, 1252 on an English one. The Win32 build
// asks the system; the native build converts with iconv and picks the code page
// from the locale (or KOBU_ANSI_CODEPAGE) once.

#include <string>
#include <string_view>

namespace kobu::platform {

inline constexpr unsigned kCodePageUtf8 = 65001;

unsigned AnsiCodePage();

// Primary language id of the system's default language (17 = Japanese).
unsigned SystemPrimaryLanguage();

// Decodes bytes in the given code page. Bytes that are not valid in it become
// a replacement character, never dropped silently: U+FFFD, or the code page's
// own default where the system has one (U+30FB for 932 on Windows). With
// strict set, answers false instead.
bool DecodeBytes(unsigned codePage, std::string_view bytes, std::u16string& text, bool strict = false);
std::u16string DecodeBytes(unsigned codePage, std::string_view bytes);

// Encodes text in the given code page. Characters it cannot represent become
// '?', one per UTF-16 unit (no best-fit substitutes); lossless reports whether decoding the result
// gives back exactly the same text.
std::string EncodeText(unsigned codePage, std::u16string_view text, bool* lossless = nullptr);

inline std::u16string AnsiToWide(std::string_view bytes) { return DecodeBytes(AnsiCodePage(), bytes); }
inline std::string WideToAnsi(std::u16string_view text, bool* lossless = nullptr) {
  return EncodeText(AnsiCodePage(), text, lossless);
}
// UTF-8 is handled by the same portable code in both builds. Invalid
// sequences decode to one U+FFFD per maximal ill-formed subpart; unpaired
// surrogates encode as U+FFFD.
std::u16string Utf8ToWide(std::string_view bytes);
std::string WideToUtf8(std::u16string_view text);
// Strictly well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// True when the byte is a lead byte of a double-byte character in the code page
// (932: 0x81-0x9F and 0xE0-0xFC).
bool IsLeadByte(unsigned codePage, unsigned char byte);

}  // namespace kobu::platform
