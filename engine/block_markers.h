#pragma once
// The marked forms that the block pass gives block statements: a marker of two
// characters (a digit, then '#' or '~'), a blank and the fields. The block
// pass writes them, the executor and the syntax check read them; all three
// name the markers from here.

#include <string>
#include <string_view>

namespace kobu::marker {

inline constexpr std::u16string_view kIf = u"1#";   // single-line IF; inside it, THEN
inline constexpr std::u16string_view kIfb = u"2#";  // IFB and ELSEIF
inline constexpr std::u16string_view kEndIf = u"3#";
inline constexpr std::u16string_view kElse = u"4#";  // ELSE; inside a single-line IF, its ELSE
inline constexpr std::u16string_view kFor = u"5#";
inline constexpr std::u16string_view kNext = u"6#";
inline constexpr std::u16string_view kWhile = u"7#";
inline constexpr std::u16string_view kWend = u"8#";
inline constexpr std::u16string_view kRepeat = u"9#";
inline constexpr std::u16string_view kUntil = u"1~";
inline constexpr std::u16string_view kSelect = u"2~";
inline constexpr std::u16string_view kSelEnd = u"3~";
inline constexpr std::u16string_view kCase = u"4~";
inline constexpr std::u16string_view kDefault = u"5~";
inline constexpr std::u16string_view kTry = u"6~";
inline constexpr std::u16string_view kFinally = u"7~";
inline constexpr std::u16string_view kExcept = u"8~";
inline constexpr std::u16string_view kEndTry = u"9~";

// A marker as one number, for a switch over marked statements.
constexpr int Code(std::u16string_view marker) { return marker[0] * 256 + marker[1]; }

// The start of a marked form: the marker and its blank.
inline std::u16string Head(std::u16string_view marker) {
  std::u16string head(marker);
  head += u' ';
  return head;
}

// Whether a statement is the marked form of this marker (the marker and a blank).
constexpr bool Is(std::u16string_view text, std::u16string_view marker) {
  return text.size() > marker.size() && text.starts_with(marker) && text[marker.size()] == u' ';
}

// Whether a statement is a marked form: a marker, then a blank or the end.
constexpr bool IsMarked(std::u16string_view text) {
  return text.size() >= 2 && text[0] >= u'1' && text[0] <= u'9' && (text[1] == u'#' || text[1] == u'~') &&
         (text.size() == 2 || text[2] == u' ');
}

}  // namespace kobu::marker
