#include "builtins/dll_declaration.h"

#include "engine/dll_types.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

// The items of the parameter list: cut at ",", "{" and "}", where a brace is
// an item of its own even when it follows a type word directly.
void CutItems(std::u16string list, std::vector<DllStep>& steps) {
  for (;;) {
    char16_t delimiter = 0;
    const std::u16string raw = CutTokenDelim(list, u",{}", false, false, false, false, delimiter);
    const std::u16string_view item = TrimBlanks(raw);
    if (item.empty()) {
      if (delimiter == u',') continue;
      if (delimiter != u'{' && delimiter != u'}') return;
      steps.push_back({delimiter == u'{' ? DllStep::Kind::Open : DllStep::Kind::Close});
      continue;
    }
    if (delimiter == u'{' || delimiter == u'}') list.insert(list.begin(), delimiter);
    steps.push_back({DllStep::Kind::Item, DllTypeCode(item), DllIsArrayItem(item)});
  }
}

}  // namespace

DllDeclaration ParseDllDeclaration(std::u16string_view text) {
  DllDeclaration declaration;
  std::u16string whole(TrimBlanks(text));
  if (whole.size() >= 5) {
    const std::u16string last = ToUpperAscii(std::u16string_view(whole).substr(whole.size() - 5));
    if (last == u" PACK" || last == u":PACK") {
      declaration.packed = true;
      whole = std::u16string(TrimBlanks(std::u16string_view(whole).substr(0, whole.size() - 5)));
      if (!whole.empty() && whole.back() == u':') whole.pop_back();
    }
  }
  CutItems(SplitAt(whole, u')'), declaration.steps);

  // The tail: "INT: lib", "INT lib", or only "lib" for a function without a result.
  const std::u16string first = CutToken(whole, u" :;", /*skipEmpty=*/true);
  std::u16string_view rest = TrimBlanks(whole);
  if (!rest.empty() && (rest.front() == u':' || rest.front() == u';')) rest = TrimBlanks(rest.substr(1));
  if (rest.empty()) {
    declaration.returnCode = kDllVoid;
    declaration.library = first;
  } else {
    declaration.returnCode = DllTypeCode(first);
    declaration.library = std::u16string(rest);
  }
  return declaration;
}

}  // namespace kobu
