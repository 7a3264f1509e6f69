/*
 * Turns a DEF_DLL parameter text into a type code, which the declarations pass uses to check
 * parameters before the script runs. The first word, upper-cased with any "[]" removed, is looked
 * up in a word table. A VAR prefix, or a "[]" in the item, adds kDllVarFlag to the code.
 * DllArrayAllowed then says whether the base type may be passed as an array.
 */
#include "engine/dll_types.h"

#include <array>
#include <string>

#include "engine/name_list.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

struct DllTypeWord {
  std::u16string_view word;
  std::int32_t code;
};

// Several words share a code, for example INT, BOOL and LONG. The empty last entry is never
// reached, because WordCode rejects an empty word before the search.
constexpr std::array<DllTypeWord, 27> kTypeWords{{
    {u"INT", kDllInt},       {u"BOOL", kDllInt},          {u"LONG", kDllInt},          {u"FLOAT", kDllFloat},
    {u"DOUBLE", kDllDouble}, {u"STRING", kDllString},     {u"PCHAR", kDllPChar},       {u"PBYTE", kDllPChar},
    {u"WORD", kDllWord},     {u"DWORD", kDllDword},       {u"UINT", kDllDword},        {u"HWND", kDllDword},
    {u"HMENU", kDllDword},   {u"BYTE", kDllByte},         {u"BOOLEAN", kDllByte},      {u"CHAR", kDllChar},
    {u"WCHAR", kDllWChar},   {u"LONGLONG", kDllLongLong}, {u"EXTENDED", kDllExtended}, {u"WSTRING", kDllWString},
    {u"PWCHAR", kDllPWChar}, {u"VOID", kDllVoid},         {u"VARIANT", kDllVariant},   {u"SAFEARRAY", kDllSafeArray},
    {u"{", kDllOpenBrace},   {u"}", kDllCloseBrace},      {u"", kDllInvalid},
}};

std::int32_t WordCode(std::u16string_view word) {
  if (word.empty()) return kDllInvalid;
  for (const DllTypeWord& entry : kTypeWords) {
    if (entry.word == word) return entry.code;
  }
  return kDllInvalid;
}

}  // namespace

bool DllIsArrayItem(std::u16string_view item) { return item.find(u"[]") != std::u16string_view::npos; }

std::int32_t DllTypeCode(std::u16string_view item) {
  // Upper-casing makes type words case-insensitive. The "[]" is removed here but tested again on
  // the original item below.
  std::u16string text = ReplaceText(ToUpperAscii(item), u"[]", u"");
  std::u16string_view view = TrimBlanks(text);
  std::size_t blank = view.find(u' ');
  // Only the first word is looked up; anything after it, such as a parameter name, is ignored.
  std::u16string_view first = view.substr(0, blank);
  std::int32_t code;
  // "var int" becomes "VAR INT", which gives kDllInt with kDllVarFlag. VAR needs a type word after
  // it, and VAR alone is invalid.
  if (first == u"VAR") {
    std::u16string_view rest =
        blank == std::u16string_view::npos ? std::u16string_view{} : TrimBlanks(view.substr(blank + 1));
    code = WordCode(rest);
    // A VAR of a single character or of nothing has no storage to write back to.
    if (code == kDllInvalid || code == kDllChar || code == kDllWChar || code == kDllVoid) return kDllInvalid;
    code |= kDllVarFlag;
  } else {
    code = WordCode(first);
    if (code == kDllInvalid) return kDllInvalid;
  }
  // An array item is passed by reference, so "INT[]" also gets kDllVarFlag.
  if (DllIsArrayItem(item)) code |= kDllVarFlag;
  return code;
}

bool DllArrayAllowed(std::int32_t code) {
  // The reference flag is masked off, so only the base type decides whether an array is allowed.
  switch (code & ~kDllVarFlag) {
    case kDllInt:
    case kDllFloat:
    case kDllDouble:
    case kDllWord:
    case kDllDword:
    case kDllByte:
    case kDllLongLong:
    case kDllExtended:
      return true;
    default:
      return false;
  }
}

}  // namespace kobu
