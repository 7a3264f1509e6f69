#pragma once
// The one rule by which script text is read around string literals: a double
// quote opens a quoted run and the next one closes it (there is no escape; two
// quotes in a row close a run and open the next, which leaves a scan where it
// was). Readers may also count the nesting of parentheses and square brackets
// outside quoted runs; a closing one is itself at the depth outside it, so it
// can end what it closes, and the depth never goes below 0, so a stray closer
// does not hide the rest of the text.
//
// Readers step through a text with one scanner instead of toggling a flag by
// hand, so that every reader agrees on what is inside a literal.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kobu {

class QuoteScanner {
 public:
  // What raises the depth besides nothing.
  enum Nesting : std::uint8_t { kFlat = 0, kParentheses = 1, kBrackets = 2, kBoth = 3 };

  static constexpr Nesting NestingOf(bool parentheses, bool brackets) {
    return static_cast<Nesting>((parentheses ? kParentheses : kFlat) | (brackets ? kBrackets : kFlat));
  }

  explicit QuoteScanner(Nesting nesting = kFlat, bool quoteAware = true)
      : parentheses_((nesting & kParentheses) != 0), brackets_((nesting & kBrackets) != 0), quoteAware_(quoteAware) {}

  // Consumes one character and answers whether it stands outside quotes at
  // depth 0: the place where a delimiter counts. A quote itself never does.
  bool Step(char32_t c) {
    if (inQuote_) {
      if (c == U'"') inQuote_ = false;
      return false;
    }
    if (quoteAware_ && c == U'"') {
      inQuote_ = true;
      return false;
    }
    if ((parentheses_ && c == U'(') || (brackets_ && c == U'[')) return depth_++ == 0;
    if ((parentheses_ && c == U')') || (brackets_ && c == U']')) {
      if (depth_ > 0) --depth_;
      return depth_ == 0;
    }
    return depth_ == 0;
  }

  // Before the next character: outside quotes at depth 0 (a text that starts
  // here starts outside).
  bool Outside() const { return !inQuote_ && depth_ == 0; }
  bool InQuote() const { return inQuote_; }
  int Depth() const { return depth_; }

 private:
  bool parentheses_;
  bool brackets_;
  bool quoteAware_;
  bool inQuote_ = false;
  int depth_ = 0;
};

// Index of the first `wanted` that stands outside quotes (and at depth 0 for
// the nesting asked), npos when there is none.
inline std::size_t FindOutsideQuotes(std::u16string_view text, char16_t wanted,
                                     QuoteScanner::Nesting nesting = QuoteScanner::kFlat) {
  QuoteScanner scanner(nesting);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (scanner.Step(text[i]) && text[i] == wanted) return i;
  }
  return std::u16string_view::npos;
}

// Steps over the bracket group that opens at text[0] (a '[') and hands each of
// its index texts, untrimmed, to `piece` as it is found: the runs between the
// brackets and commas at the group's own depth, outside quotes (["a,b", F(1, 2)] has two).
// Answers the length of the group up to and including its ']', or 0 when no
// ']' closes it: the text ends first (an unterminated quote runs to the end),
// or a ')' closes it.
template <typename OnPiece>
std::size_t ScanBracketGroup(std::u16string_view text, OnPiece&& piece) {
  QuoteScanner scanner(QuoteScanner::kBoth);
  std::size_t pieceStart = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    scanner.Step(c);
    if (scanner.InQuote()) continue;
    if (scanner.Depth() == 0) {
      if (c != u']') return 0;
      piece(text.substr(pieceStart, i - pieceStart));
      return i + 1;
    }
    if (c == u',' && scanner.Depth() == 1) {
      piece(text.substr(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  }
  return 0;
}

}  // namespace kobu
