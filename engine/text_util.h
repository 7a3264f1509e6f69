#pragma once
// Text utilities shared by the loader, the evaluator and the built-ins. Script
// text is cut into tokens a great many times per run, so the scanners work on
// views and only the pieces that callers keep are copied.
//
// Positions handed to or returned from scripts count from 1. The scanners can
// treat text between double quotes as opaque ("quote-aware"), and can let
// parentheses and square brackets raise a nesting depth; a delimiter only counts
// outside quotes at depth 0. A closing parenthesis or bracket is itself at the
// depth outside it, so it can end a token that it closes.

#include <cstddef>
#include <string>
#include <string_view>

namespace kobu {

// Space, TAB and the ideographic space U+3000: the blanks of script text.
inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }
// A character of an ASCII name: letters, digits, '_', '$' and '@'.
inline bool IsAsciiNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
         c == u'@';
}
std::u16string_view TrimBlanks(std::u16string_view text);

// Every character up to U+0020 (controls, CR, LF, TAB and space): the trim that
// applies to values, such as numbers read from a file line.
std::u16string_view TrimText(std::u16string_view text);

// Cuts the head of `source` up to the first delimiter character and leaves in
// `source` what follows that delimiter. Without a delimiter the whole source is
// the head and the source becomes empty. With skipEmpty, delimiters in front of
// the head are skipped, so consecutive delimiters never yield an empty head
// (unless nothing else is left).
std::u16string CutToken(std::u16string& source, std::u16string_view delimiters, bool skipEmpty = false,
                        bool quoteAware = false, bool bracketAware = false, bool parenAware = false);
// As CutToken; `delimiter` receives the delimiter that ended the head, 0 if none.
std::u16string CutTokenDelim(std::u16string& source, std::u16string_view delimiters, bool skipEmpty, bool quoteAware,
                             bool bracketAware, bool parenAware, char16_t& delimiter);
// The same on a view, for scanners that walk a text without copying it.
std::u16string_view CutTokenView(std::u16string_view& source, std::u16string_view delimiters, bool skipEmpty,
                                 bool quoteAware, bool bracketAware, bool parenAware, char16_t* delimiter = nullptr);

// The 8-bit twin of CutToken for code page 932 text: a lead byte takes the next
// byte with it, so a trail byte that happens to equal a delimiter (0x5C '\' in
// many kanji) never cuts.
std::string CutTokenBytes(std::string& source, std::string_view delimiters, bool skipEmpty = false,
                          bool quoteAware = false, bool bracketAware = false, bool parenAware = false);

// Position (from 1) of the n-th occurrence of `pattern` in `text` outside quotes,
// and outside () and [] when asked; 0 if there is none. Occurrences do not
// overlap. n below 1 counts as 1.
std::size_t QuotedPos(std::u16string_view pattern, std::u16string_view text, bool parenAware = false,
                      int occurrence = 1, bool bracketAware = false);

// Returns the trimmed text before the first `separator` and leaves the trimmed
// remainder in `text`. Not found: the whole (trimmed) text, and `text` becomes
// empty.
std::u16string SplitAt(std::u16string& text, char16_t separator, bool quoteAware = false);

// Occurrences of `c` outside quotes (and at depth 0 for the aware modes).
std::size_t CountOutside(char16_t c, std::u16string_view text, bool parenAware = false, bool bracketAware = false);

// Every occurrence of `from` replaced by `to`, left to right; replaced text is
// not searched again. An empty `from` leaves the text as it is.
std::u16string ReplaceText(std::u16string_view text, std::u16string_view from, std::u16string_view to,
                           bool ignoreCase = false);

// Upper case for comparisons that ignore case: ASCII, Latin-1, Greek, Cyrillic
// and the full-width Latin letters, independent of the C locale.
char16_t FoldCase(char16_t c);
// ASCII upper case, the form names and keywords are kept in.
inline char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
std::u16string ToUpperAscii(std::u16string_view text);
// Comparisons with a word or prefix given in upper case, ignoring the case of
// the text as FoldCase does.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view upper);
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view upperPrefix);

// The first word of a statement: up to the first of `ends` (the whole text
// when there is none).
std::u16string_view FirstWord(std::u16string_view text, std::u16string_view ends = u" ");
// What follows the first space, without its blanks; empty without a space.
std::u16string_view RestAfterFirstWord(std::u16string_view text);

// Reads the string literal that starts with the double quote at text[pos]. There
// is no doubling escape; every quote directly after the closing quote adds one
// quote character to the value. On success `pos` is just past the literal.
// Answers false (pos unchanged) when text[pos] is not a quote or the closing
// quote is missing.
[[nodiscard]] bool ReadStringLiteral(std::u16string_view text, std::size_t& pos, std::u16string& value);

}  // namespace kobu
