#include "platform/collate.h"

namespace kobu::platform {
namespace {

// Simple case folding for the scripts that matter here (Latin, Greek,
// Cyrillic, full-width Latin); it never depends on the C locale.
char16_t FoldToUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
      (c >= 0xFF41 && c <= 0xFF5A))
    return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

}  // namespace

int CollateCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    char16_t x = ignoreCase ? FoldToUpper(a[i]) : a[i];
    char16_t y = ignoreCase ? FoldToUpper(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace kobu::platform
