#include "engine/escapes.h"

#include <cstring>
#include <string_view>

#include "engine/text_util.h"

namespace kobu {

namespace {

struct Escape {
  std::u16string_view marker;
  std::u16string_view replacement;
};

// Order matters: the passes run one after another over the whole text.
constexpr Escape kLoaderEscapes[] = {
    {u"<#_DBL>", u"\""},
    {u"<#_CR>", u"\r\n"},
    {u"<#_TAB>", u"\t"},
};
constexpr Escape kRunTimeEscapes[] = {
    {u"<#DBL>", u"\""},
    {u"<#CR>", u"\r\n"},
    {u"<#TAB>", u"\t"},
};

void ReplaceAllInPlace(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (text.find(from) == std::u16string::npos) return;
  text = ReplaceText(text, from, to);
}

void ExpandPasses(std::u16string& text, const Escape (&escapes)[3], std::u16string_view prefix) {
  for (const Escape& escape : escapes) {
    if (text.find(prefix) == std::u16string::npos) return;
    ReplaceAllInPlace(text, escape.marker, escape.replacement);
  }
}

constexpr std::u16string_view kRewrittenMarkers[] = {u"<#_CR>", u"<#_TAB>", u"<#_DBL>"};

}  // namespace

// Every text result of an expression passes through ExpandEscapes, and nearly
// none has a marker. memchr finds the byte of '<' far faster than a loop over
// the code units; each hit is then checked as a whole code unit, so a '<'
// byte inside another character (or the other half of '<' on either byte
// order) is skipped.
bool HasEscapeMarker(std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size() * sizeof(char16_t);
  std::size_t from = 0;
  while (from < size) {
    const void* hit = std::memchr(bytes + from, u'<', size - from);
    if (!hit) return false;
    const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    const std::size_t i = offset / sizeof(char16_t);
    if (text[i] == u'<' && i + 1 < text.size() && text[i + 1] == u'#') return true;
    from = offset + 1;
  }
  return false;
}

void ExpandEscapes(std::u16string& text, bool specialChar) {
  if (!HasEscapeMarker(text)) return;
  ExpandPasses(text, kLoaderEscapes, u"<#_");
  if (!specialChar) ExpandPasses(text, kRunTimeEscapes, u"<#");
}

void RewriteEscapeMarkers(std::u16string& line) {
  if (!HasEscapeMarker(line)) return;
  std::u16string result;
  result.reserve(line.size() + 8);
  std::size_t i = 0;
  while (i < line.size()) {
    bool rewritten = false;
    if (line[i] == u'<' && i + 1 < line.size() && line[i + 1] == u'#') {
      for (std::u16string_view marker : kRewrittenMarkers) {
        // The source marker is the rewritten one without its underscore.
        std::size_t length = marker.size() - 1;
        if (line.size() - i < length) continue;
        bool same = true;
        for (std::size_t k = 2; k < length && same; ++k) same = FoldCase(line[i + k]) == marker[k + 1];
        if (same) {
          result.append(marker);
          i += length;
          rewritten = true;
          break;
        }
      }
    }
    if (!rewritten) result.push_back(line[i++]);
  }
  line = std::move(result);
}

}  // namespace kobu
