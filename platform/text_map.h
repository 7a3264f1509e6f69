#pragma once
// The locale string mapping behind STRCONV: case, kana (hiragana and
// katakana) and character width. The Win32 build asks the system with the
// system default locale; the native build uses the portable tables, which
// reproduce the system's results for these six mappings.

#include <string>
#include <string_view>

namespace kobu::platform {

// The values of the system's mapping flags, so that a script's SC_ constants
// pass through unchanged.
inline constexpr unsigned kMapLowerCase = 0x00000100;
inline constexpr unsigned kMapUpperCase = 0x00000200;
inline constexpr unsigned kMapHiragana = 0x00100000;
inline constexpr unsigned kMapKatakana = 0x00200000;
inline constexpr unsigned kMapHalfWidth = 0x00400000;
inline constexpr unsigned kMapFullWidth = 0x00800000;

// Maps the text with the system default locale. False when the system refuses
// the flags: none at all, both of a pair (upper and lower, hiragana and
// katakana, half and full width), or a flag whose result is not text.
[[nodiscard]] bool MapText(std::u16string_view text, unsigned flags, std::u16string& mapped);

// The portable mapping (the native build's MapText). Only the six flags above
// are known; any other flag fails. The steps run in the system's order: full
// width (half-width kana followed by a sound mark compose into one
// character), then kana, then half width (voiced kana split into kana and
// mark), then case.
[[nodiscard]] bool MapTextPortable(std::u16string_view text, unsigned flags, std::u16string& mapped);

// The case mapping of the portable tables for one UTF-16 unit. Only pairs
// that map back are mapped (final sigma, dotless i and the like stay).
char16_t UpperCaseChar(char16_t c);
char16_t LowerCaseChar(char16_t c);

}  // namespace kobu::platform
