#pragma once
// Fields of a text line as FGET and FPUT see them: cut at commas (or TABs)
// with or without regard to double quotes, or read and written as comma text.

#include <string>
#include <string_view>
#include <vector>

namespace kobu {

// Every character up to U+0020 except TAB: TABs may be the separators, and an
// empty field between two of them must not vanish.
std::u16string_view TrimFieldBlanks(std::u16string_view text);

// Cuts the next field off `rest`: the rest is trimmed, the field ends at the
// first separator (outside double quotes when quoteAware) and is trimmed;
// `rest` keeps what follows the separator (nothing when there was none).
std::u16string CutField(std::u16string_view& rest, char16_t separator, bool quoteAware);

// Comma text as string lists read it: entries separated by commas or blanks,
// an entry in double quotes may hold both (a doubled quote is one quote), a
// comma at the very end adds an empty entry.
std::vector<std::u16string> ParseCommaText(std::u16string_view text);
// The reverse: entries with blanks, quotes or commas are quoted, joined by
// commas; a single empty entry is written as "".
std::u16string ToCommaText(const std::vector<std::u16string>& entries);

// Comma text of a TAB-separated line: commas inside the fields are protected
// while TABs stand in for the commas.
std::vector<std::u16string> ParseTabText(std::u16string_view line);
std::u16string ToTabText(const std::vector<std::u16string>& entries);

}  // namespace kobu
