#include "engine/indexed_members.h"

#include <vector>

#include "engine/quote_scanner.h"
#include "engine/text_util.h"

namespace kobu {

bool RewriteIndexedMembers(std::u16string& text) {
  const auto memberAt = [&](std::size_t i) { return i + 1 < text.size() && text[i + 1] == u'.'; };
  bool found = false;
  QuoteScanner look;
  for (std::size_t i = 0; i < text.size() && !found; ++i) found = look.Step(text[i]) && text[i] == u')' && memberAt(i);
  if (!found) return true;
  if (CountOutside(u'(', text) != CountOutside(u')', text)) return false;
  // Matching with a stack finds the same '(' as scanning back from each ')'
  // with a depth count, without rescanning the text for every ").".
  std::vector<std::size_t> open;
  QuoteScanner scanner;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!scanner.Step(c)) continue;
    if (c == u'(') {
      open.push_back(i);
    } else if (c == u')') {
      if (open.empty()) {
        if (memberAt(i)) return false;
        continue;
      }
      const std::size_t match = open.back();
      open.pop_back();
      if (memberAt(i)) {
        text[match] = u'[';
        text[i] = u']';
      }
    }
  }
  return true;
}

}  // namespace kobu
