#include "engine/quote_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "engine/indexed_members.h"
#include "test_host.h"

namespace kobu {
namespace {

using testing::Utf8;

// Each character of the text stepped through a scanner: '^' where it stands
// outside quotes at depth 0, '.' elsewhere.
std::string OutsideMap(std::u16string_view text, QuoteScanner scanner) {
  std::string map;
  for (const char16_t c : text) map += scanner.Step(c) ? '^' : '.';
  return map;
}

TEST(QuoteScanner, MarksWhereADelimiterCounts) {
  const struct {
    std::u16string_view text;
    QuoteScanner::Nesting nesting;
    bool quoteAware;
    const char* map;
  } cases[] = {
      {u"a\"b,c\"d", QuoteScanner::kFlat, true, "^.....^"},
      {u"\"\"x", QuoteScanner::kFlat, true, "..^"},            // an empty literal
      {u"\"a\"\"b\"c", QuoteScanner::kFlat, true, "......^"},  // quotes in a row close and reopen
      {u"\"open", QuoteScanner::kFlat, true, "....."},         // never closed: the rest is inside
      {u"a\"b\"c", QuoteScanner::kFlat, false, "^^^^^"},       // quotes as plain characters
      {u"f(a,b),c", QuoteScanner::kFlat, true, "^^^^^^^^"},
      {u"f(a,b),c", QuoteScanner::kParentheses, true, "^^...^^^"},  // opener and closer at the outer depth
      {u"[a,b],c", QuoteScanner::kParentheses, true, "^^^^^^^"},
      {u"[a,b],c", QuoteScanner::kBrackets, true, "^...^^^"},
      {u"x[1,(2)],y", QuoteScanner::kBoth, true, "^^.....^^^"},
      {u"x(1,[2]),y", QuoteScanner::kParentheses, true, "^^.....^^^"},
      {u"a),b", QuoteScanner::kParentheses, true, "^^^^"},      // a stray closer hides nothing
      {u"(\")\")", QuoteScanner::kParentheses, true, "^...^"},  // a closer inside quotes does not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutsideMap(c.text, QuoteScanner(c.nesting, c.quoteAware)), c.map) << Utf8(c.text);
  }
}

TEST(QuoteScanner, FindsTheFirstCharacterOutside) {
  const struct {
    std::u16string_view text;
    char16_t wanted;
    QuoteScanner::Nesting nesting;
    std::size_t at;
  } cases[] = {
      {u"A = \"x;y\"; B", u';', QuoteScanner::kFlat, 9},
      {u"\";\"", u';', QuoteScanner::kFlat, std::u16string_view::npos},
      {u"F(a, b), c", u',', QuoteScanner::kParentheses, 7},
      {u"F(a, b), c", u',', QuoteScanner::kFlat, 3},
      {u"", u',', QuoteScanner::kFlat, std::u16string_view::npos},
  };
  for (const auto& c : cases) EXPECT_EQ(FindOutsideQuotes(c.text, c.wanted, c.nesting), c.at) << Utf8(c.text);
}

// The index texts of a bracket group joined by '|', and the group's length.
std::pair<std::string, std::size_t> Pieces(std::u16string_view text) {
  std::string joined;
  bool first = true;
  const std::size_t length = ScanBracketGroup(text, [&](std::u16string_view piece) {
    if (!first) joined += '|';
    joined += Utf8(piece);
    first = false;
  });
  return {joined, length};
}

TEST(ScanBracketGroup, SplitsIndexesAtTheGroupsOwnCommas) {
  const struct {
    std::u16string_view text;
    const char* pieces;
    std::size_t length;
  } cases[] = {
      {u"[1, 2]", "1| 2", 6},
      {u"[]", "", 2},                                   // one empty index
      {u"[1][2]", "1", 3},                              // only the first group
      {u"[\"a,b\", c]", "\"a,b\"| c", 10},              // a comma inside quotes is text
      {u"[\"]\"]", "\"]\"", 5},                         // so is a closer
      {u"[\"a\"\"b\",c]", "\"a\"\"b\"|c", 10},          // doubled quotes close and reopen
      {u"[F(1, 2), G[3, 4]]", "F(1, 2)| G[3, 4]", 18},  // commas of nested calls and groups stay
      {u"[(1], 2]", "(1]| 2", 8},                       // openers and closers pair by depth, not by kind
      {u"[\"open, 2]", "", 0},                          // an unterminated quote runs to the end
      {u"[1, 2", "1", 0},                               // no closer: pieces so far, then failure
      {u"[1)", "", 0},                                  // a parenthesis cannot close the group
      {u"[(1, 2]", "", 0},                              // nor can the closer of an inner opener
  };
  for (const auto& c : cases) {
    const auto [pieces, length] = Pieces(c.text);
    EXPECT_EQ(length, c.length) << Utf8(c.text);
    EXPECT_EQ(pieces, c.pieces) << Utf8(c.text);
  }
}

TEST(RewriteIndexedMembers, MatchingParenthesesOfAMemberBecomeBrackets) {
  const struct {
    std::u16string_view text;
    bool ok;
    std::u16string_view rewritten;
  } cases[] = {
      {u"X = F(1).NAME", true, u"X = F[1].NAME"},
      {u"X = F(G(1), 2).A + H(3).B", true, u"X = F[G(1), 2].A + H[3].B"},
      {u"X = F(1)", true, u"X = F(1)"},
      {u"PRINT \"F(1).A\"", true, u"PRINT \"F(1).A\""},  // inside a literal: text
      {u"PRINT \"(\" + F(1).A", true, u"PRINT \"(\" + F[1].A"},
      {u"PRINT \").\" + (", true, u"PRINT \").\" + ("},  // no member outside quotes: left alone
      {u"X = F(1)).A", false, u""},
  };
  for (const auto& c : cases) {
    std::u16string text(c.text);
    EXPECT_EQ(RewriteIndexedMembers(text), c.ok) << Utf8(c.text);
    if (c.ok) EXPECT_EQ(Utf8(text), Utf8(c.rewritten));
  }
}

}  // namespace
}  // namespace kobu
