#include "engine/quote_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
