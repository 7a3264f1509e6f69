#pragma once
// The built-ins that compute on texts and values: wide-text handling, the
// byte-text variants on the system code page, FORMAT, STRCONV, ENCODE and
// DECODE, and the numeric and type conversions VAL, CHKNUM and VARTYPE.

#include <string>
#include <string_view>

#include "builtins/builtin_args.h"

namespace kobu {

// ---- wide texts (string_builtins.cpp)
void BuiltinCopy(BuiltinCall& call);
void BuiltinLength(BuiltinCall& call);
void BuiltinPos(BuiltinCall& call);
void BuiltinTrim(BuiltinCall& call);
void BuiltinChr(BuiltinCall& call);
void BuiltinAsc(BuiltinCall& call);
void BuiltinReplace(BuiltinCall& call);  // REPLACE and CHGMOJ
void BuiltinBetweenStr(BuiltinCall& call);
void BuiltinIsUnicode(BuiltinCall& call);

// ---- TOKEN (string_builtins.cpp)
void BuiltinToken(BuiltinCall& call);

// The cut that TOKEN makes, apart from the variable: the token, and in `rest`
// what is left of the source. endedByDelimiter tells whether a delimiter ended
// the last token scanned.
struct TokenCut {
  std::u16string token;
  std::u16string rest;
  bool endedByDelimiter = false;
};
TokenCut CutScriptToken(std::u16string_view source, std::u16string_view delimiters, bool skipEmpty, bool quoted);

// ---- byte texts on the system code page (byte_text_builtins.cpp)
// Argument `index` (0 or 1) as a byte text: a byte text as it is, a wide text
// or a number converted to the code page, any other value through its
// argument text.
std::string ByteTextArgument(const BuiltinArgs& args, int index);
void BuiltinLengthB(BuiltinCall& call);
void BuiltinCopyB(BuiltinCall& call);
void BuiltinPosB(BuiltinCall& call);
void BuiltinAscB(BuiltinCall& call);
void BuiltinChrB(BuiltinCall& call);
void BuiltinByteType(BuiltinCall& call);

// ---- FORMAT (format_builtin.cpp)
void BuiltinFormat(BuiltinCall& call);

// ---- STRCONV (strconv_builtin.cpp)
void BuiltinStrConv(BuiltinCall& call);

// ---- ENCODE and DECODE (encode_builtins.cpp)
void BuiltinEncode(BuiltinCall& call);
void BuiltinDecode(BuiltinCall& call);

// ---- VAL, CHKNUM and VARTYPE (conversion_builtins.cpp)
void BuiltinVal(BuiltinCall& call);
void BuiltinChkNum(BuiltinCall& call);
void BuiltinVarType(BuiltinCall& call);

// ---- shared by the text searches
// Without OPTION SAMESTR the searches ignore case.
inline bool SearchIgnoresCase(const TUScript& engine) { return !engine.Options.sameString; }
// How the searches compare characters: upper-cased unless SAMESTR, and with the
// Japanese interface every yen sign read as a backslash (yenFolding). The
// searches fold as they compare, so no folded copy of a text is built.
class SearchFold {
 public:
  SearchFold(const TUScript& engine, bool yenFolding);
  // Folding changes nothing: the searches may compare the texts as they are.
  bool Identity() const { return !yen_ && !ignoreCase_; }
  bool FoldsYen() const { return yen_; }
  char16_t operator()(char16_t c) const;

 private:
  bool yen_;
  bool ignoreCase_;
};
// The text as the searches compare it, every character folded.
std::u16string SearchForm(const TUScript& engine, std::u16string_view text, bool yenFolding);
// Index of the first place at or after `from` where pattern matches text, the
// characters compared as fold folds them; npos when there is none. An empty
// pattern matches at `from`.
std::size_t FindFolded(std::u16string_view text, std::u16string_view pattern, std::size_t from, const SearchFold& fold);
// Replaces every U+00A5 with a backslash when the interface is Japanese.
void FoldYen(const TUScript& engine, std::u16string& text);

}  // namespace kobu
