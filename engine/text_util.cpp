/*
 * Cuts, searches and compares script text. FindDelimiter and the searches step a QuoteScanner once
 * per character, and its answer says whether that character lies outside quotes at depth 0.
 * CutTokenView does the 16-bit cutting on views, and CutTokenDelim and CutToken apply it to owned
 * strings. CutTokenBytes scans code page bytes on its own so that double-byte pairs stay whole.
 * FoldCase underlies the case-ignoring comparisons and ReplaceText.
 */
#include "engine/text_util.h"

#include <cstdint>

#include "engine/quote_scanner.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

constexpr unsigned kDoubleByteCodePage = 932;

// NestingOf takes the paren flag first, unlike the callers' bracket-then-paren order.
QuoteScanner ScannerFor(bool quoteAware, bool bracketAware, bool parenAware) {
  return QuoteScanner(QuoteScanner::NestingOf(parenAware, bracketAware), quoteAware);
}

template <typename Char>
bool Contains(std::basic_string_view<Char> set, Char c) {
  return set.find(c) != std::basic_string_view<Char>::npos;
}

// A delimiter set as a bit map for the ASCII characters (every scan of the
// evaluator and the name readers tests each character against one).
class DelimiterSet {
 public:
  // Codes 0 to 63 set bit c of low_, and codes 64 to 127 set bit c minus 64 of high_. ',' (44)
  // sets bit 44 of low_, and ']' (93) sets bit 29 of high_. Wider delimiters only set hasWide_,
  // and Has then searches the kept view.
  explicit DelimiterSet(std::u16string_view delimiters) : delimiters_(delimiters) {
    for (const char16_t c : delimiters) {
      if (c < 64) {
        low_ |= std::uint64_t{1} << c;
      } else if (c < 128) {
        high_ |= std::uint64_t{1} << (c - 64);
      } else {
        hasWide_ = true;
      }
    }
  }
  bool Has(char16_t c) const {
    if (c < 64) return ((low_ >> c) & 1) != 0;
    if (c < 128) return ((high_ >> (c - 64)) & 1) != 0;
    return hasWide_ && Contains(delimiters_, c);
  }

 private:
  std::u16string_view delimiters_;
  std::uint64_t low_ = 0;
  std::uint64_t high_ = 0;
  bool hasWide_ = false;
};

// Index of the first delimiter at which the head ends, npos if none.
std::size_t FindDelimiter(std::u16string_view text, std::u16string_view delimiters, bool quoteAware, bool bracketAware,
                          bool parenAware) {
  // A fresh scanner per call, so every scan starts outside quotes at depth 0.
  QuoteScanner state = ScannerFor(quoteAware, bracketAware, parenAware);
  // Most scans end after a few characters (a name and its delimiter): the bit
  // map pays for itself only on longer texts.
  constexpr std::size_t kShortText = 24;
  if (text.size() <= kShortText) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // Step runs first on every character, so the state advances even where the delimiter test
      // would fail; swapping the operands would skip steps.
      if (state.Step(c) && Contains(delimiters, c)) return i;
    }
    return std::u16string_view::npos;
  }
  const DelimiterSet set(delimiters);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (state.Step(c) && set.Has(c)) return i;
  }
  return std::u16string_view::npos;
}

// char16_t is unsigned, so this covers every C0 control and the space.
bool IsControlOrSpace(char16_t c) { return c <= u' '; }

template <typename Predicate>
std::u16string_view TrimWith(std::u16string_view text, Predicate trimmed) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && trimmed(text[begin])) ++begin;
  while (end > begin && trimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// Lambdas rather than the functions themselves: a function pointer would stay
// an indirect call per character.
std::u16string_view TrimBlanks(std::u16string_view text) {
  return TrimWith(text, [](char16_t c) { return IsBlank(c); });
}

std::u16string_view TrimText(std::u16string_view text) {
  return TrimWith(text, [](char16_t c) { return IsControlOrSpace(c); });
}

// The loop repeats only when skipEmpty drops an empty head. For ",,a,b" with "," and skipEmpty,
// two empty heads are dropped and "a" is returned, leaving "b". Without skipEmpty, "" is returned
// and ",a,b" is left.
std::u16string_view CutTokenView(std::u16string_view& source, std::u16string_view delimiters, bool skipEmpty,
                                 bool quoteAware, bool bracketAware, bool parenAware, char16_t* delimiter) {
  if (delimiter) *delimiter = 0;
  for (;;) {
    std::size_t at = FindDelimiter(source, delimiters, quoteAware, bracketAware, parenAware);
    if (at == std::u16string_view::npos) {
      std::u16string_view head = source;
      source = {};
      return head;
    }
    std::u16string_view head = source.substr(0, at);
    if (delimiter) *delimiter = source[at];
    // at + 1 also consumes the delimiter itself.
    source.remove_prefix(at + 1);
    if (!head.empty() || !skipEmpty) return head;
  }
}

std::u16string CutTokenDelim(std::u16string& source, std::u16string_view delimiters, bool skipEmpty, bool quoteAware,
                             bool bracketAware, bool parenAware, char16_t& delimiter) {
  std::u16string_view rest = source;
  // The head is copied before the erase, because the view points into source.
  std::u16string head(CutTokenView(rest, delimiters, skipEmpty, quoteAware, bracketAware, parenAware, &delimiter));
  // Removes exactly what the view consumed, so source keeps the remainder without a second scan.
  source.erase(0, source.size() - rest.size());
  return head;
}

std::u16string CutToken(std::u16string& source, std::u16string_view delimiters, bool skipEmpty, bool quoteAware,
                        bool bracketAware, bool parenAware) {
  char16_t delimiter = 0;
  return CutTokenDelim(source, delimiters, skipEmpty, quoteAware, bracketAware, parenAware, delimiter);
}

std::string CutTokenBytes(std::string& source, std::string_view delimiters, bool skipEmpty, bool quoteAware,
                          bool bracketAware, bool parenAware) {
  std::size_t start = 0;
  for (;;) {
    // Rebuilt for each restart after a skipped empty head; start marks where the skipped
    // delimiters end.
    QuoteScanner state = ScannerFor(quoteAware, bracketAware, parenAware);
    std::size_t at = std::string::npos;
    for (std::size_t i = start; i < source.size(); ++i) {
      auto byte = static_cast<unsigned char>(source[i]);
      // A lead byte in the last position has no pair and is tested as a single byte.
      if (platform::IsLeadByte(kDoubleByteCodePage, byte) && i + 1 < source.size()) {
        // A double-byte character is opaque to the scan but still inside or
        // outside quotes like any other character.
        state.Step(0x3000);
        // The trail byte is never stepped or tested, so it cannot match a delimiter.
        ++i;
        continue;
      }
      if (state.Step(byte) && Contains(delimiters, source[i])) {
        at = i;
        break;
      }
    }
    if (at == std::string::npos) {
      std::string head = source.substr(start);
      source.clear();
      return head;
    }
    // The erase takes the skipped delimiters too: "::ab:c" with ':' and skipEmpty gives "ab" and
    // leaves "c".
    if (at > start || !skipEmpty) {
      std::string head = source.substr(start, at - start);
      source.erase(0, at + 1);
      return head;
    }
    // An empty head under skipEmpty: rescan past this delimiter.
    start = at + 1;
  }
}

std::size_t QuotedPos(std::u16string_view pattern, std::u16string_view text, bool parenAware, int occurrence,
                      bool bracketAware) {
  // An empty pattern, or one longer than the text, answers 0, the same as not found.
  if (pattern.empty() || pattern.size() > text.size()) return 0;
  if (occurrence < 1) occurrence = 1;
  if (pattern.size() == 1 && occurrence == 1) {
    // The common search for one delimiter (the '=' of every assignment): one
    // pass that stops at the first match instead of three over the whole text.
    QuoteScanner state = ScannerFor(true, bracketAware, parenAware);
    const char16_t wanted = pattern[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // The state is tested before stepping c, so a wanted '(' or '"' counts by the state in front
      // of it.
      if (c == wanted && state.Outside()) return i + 1;
      state.Step(c);
    }
    return 0;
  }
  // Without a quote or an enabled opening bracket the scanner never leaves depth 0, so a plain
  // find gives the same first match.
  bool plain = text.find(u'"') == std::u16string_view::npos &&
               (!parenAware || text.find(u'(') == std::u16string_view::npos) &&
               (!bracketAware || text.find(u'[') == std::u16string_view::npos);
  if (plain && occurrence == 1) {
    std::size_t at = text.find(pattern);
    return at == std::u16string_view::npos ? 0 : at + 1;
  }
  QuoteScanner state = ScannerFor(true, bracketAware, parenAware);
  int found = 0;
  for (std::size_t i = 0; i < text.size();) {
    // The state in front of text[i] decides whether a match there is outside.
    if (state.Outside() && text.compare(i, pattern.size(), pattern) == 0) {
      if (++found == occurrence) return i + 1;
      // The match is stepped over and skipped, so occurrences never overlap: "aa" in "aaaa",
      // occurrence 2, matches at 0 and 2 and gives 3.
      for (std::size_t k = 0; k < pattern.size(); ++k) state.Step(text[i + k]);
      i += pattern.size();
      continue;
    }
    state.Step(text[i]);
    ++i;
  }
  return 0;
}

// Only the separator is searched, never inside brackets. "a = b" with '=' gives "a" and leaves
// "b".
std::u16string SplitAt(std::u16string& text, char16_t separator, bool quoteAware) {
  std::size_t at = FindDelimiter(text, std::u16string_view(&separator, 1), quoteAware, false, false);
  std::u16string head;
  if (at == std::u16string::npos) {
    head = TrimText(text);
    text.clear();
  } else {
    // head is taken before text is reassigned, because the view reads from text.
    head = TrimText(std::u16string_view(text).substr(0, at));
    text = std::u16string(TrimText(std::u16string_view(text).substr(at + 1)));
  }
  return head;
}

std::size_t CountOutside(char16_t c, std::u16string_view text, bool parenAware, bool bracketAware) {
  QuoteScanner state = ScannerFor(true, bracketAware, parenAware);
  std::size_t count = 0;
  for (char16_t ch : text) {
    // Step answers for ch itself, so a closing bracket counts at the depth outside it.
    if (state.Step(ch) && ch == c) ++count;
  }
  return count;
}

// 0xE4 becomes 0xC4, and 0x451 becomes 0x401 through the 0x50 offset of 0x450 to 0x45F.
char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  // Latin-1, Greek, Cyrillic and full-width Latin keep upper and lower case
  // 0x20 apart; final sigma and the division sign have no pair.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
      (c >= 0xFF41 && c <= 0xFF5A))
    return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

std::u16string ToUpperAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = UpperAscii(c);
  return result;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view upperPrefix) {
  if (text.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
    // Only text is folded, so upperPrefix must already be in FoldCase's upper form; a lower-case
    // prefix never matches a letter.
    if (FoldCase(text[i]) != upperPrefix[i]) return false;
  }
  return true;
}

bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view upper) {
  return text.size() == upper.size() && StartsWithIgnoringCase(text, upper);
}

std::u16string_view FirstWord(std::u16string_view text, std::u16string_view ends) {
  return text.substr(0, text.find_first_of(ends));
}

// Only a plain space ends the word: "CALL  x " gives "x", and a TAB does not count.
std::u16string_view RestAfterFirstWord(std::u16string_view text) {
  const std::size_t blank = text.find(u' ');
  return blank == std::u16string_view::npos ? std::u16string_view() : TrimBlanks(text.substr(blank + 1));
}

std::u16string ReplaceText(std::u16string_view text, std::u16string_view from, std::u16string_view to,
                           bool ignoreCase) {
  if (from.empty() || from.size() > text.size()) return std::u16string(text);
  auto matchesAt = [&](std::size_t i) {
    for (std::size_t k = 0; k < from.size(); ++k) {
      // Both sides are folded, so from's case does not matter here, unlike StartsWithIgnoringCase.
      if (FoldCase(text[i + k]) != FoldCase(from[k])) return false;
    }
    return true;
  };
  std::u16string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i + from.size() <= text.size()) {
    std::size_t at;
    if (ignoreCase) {
      at = std::u16string_view::npos;
      for (std::size_t k = i; k + from.size() <= text.size(); ++k) {
        if (matchesAt(k)) {
          at = k;
          break;
        }
      }
    } else {
      at = text.find(from, i);
    }
    if (at == std::u16string_view::npos) break;
    result.append(text.substr(copied, at - copied));
    result.append(to);
    // copied and i move past the match together, so inserted text is never searched: "aXa", "x" to
    // "yy", ignoring case, gives "ayya".
    i = copied = at + from.size();
  }
  result.append(text.substr(copied));
  return result;
}

bool ReadStringLiteral(std::u16string_view text, std::size_t& pos, std::u16string& value) {
  if (pos >= text.size() || text[pos] != u'"') return false;
  std::size_t close = text.find(u'"', pos + 1);
  // value is assigned only after the closing quote is found, so a failure leaves both pos and
  // value untouched.
  if (close == std::u16string_view::npos) return false;
  value.assign(text.substr(pos + 1, close - pos - 1));
  std::size_t next = close + 1;
  // For "ab""c" at 0, the close is at 3 and the value is "ab". The quote at 4 adds one quote
  // character, and pos ends at 5, before c.
  while (next < text.size() && text[next] == u'"') {
    value.push_back(u'"');
    ++next;
  }
  pos = next;
  return true;
}

}  // namespace kobu
