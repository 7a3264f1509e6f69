/*
 * Tests the engine's text helpers: token cutting aware of quotes, brackets and parentheses,
 * position search, splitting, counting, replacing, trimming, word splitting, case-insensitive
 * comparison, string-literal reading and the <#...> escape markers. Most tests are tables of
 * inputs with the expected head, remainder or position, and failures print the input. The three
 * CutToken variants are run against one table, so they must agree. Byte-level cutting uses code
 * page 932 lead bytes, whose trail byte can equal the delimiter.
 */
#include "engine/text_util.h"

#include <gtest/gtest.h>

#include "engine/escapes.h"

namespace kobu {

TEST(CutToken, Variants) {
  struct Case {
    std::u16string source;
    std::u16string delimiters;
    bool skipEmpty, quoteAware, bracketAware, parenAware;
    std::u16string head;
    std::u16string rest;
    char16_t delimiter;
  };
  // The flags are skipEmpty, quoteAware, bracketAware and parenAware, in that order. The delimiter
  // column holds the character that ended the head, or 0 when none was found.
  const Case cases[] = {
      {u"a,b,c", u",", false, false, false, false, u"a", u"b,c", u','},
      {u"abc", u",", false, false, false, false, u"abc", u"", 0},
      {u"", u",", false, false, false, false, u"", u"", 0},
      {u",,a,b", u",", false, false, false, false, u"", u",a,b", u','},
      {u",,a,b", u",", true, false, false, false, u"a", u"b", u','},
      {u"a,,b", u",", true, false, false, false, u"a", u",b", u','},
      {u",,,", u",", true, false, false, false, u"", u"", u','},
      {u"a b;c", u" ;", false, false, false, false, u"a", u"b;c", u' '},
      {u"\"a,b\",c", u",", false, false, false, false, u"\"a", u"b\",c", u','},
      {u"\"a,b\",c", u",", false, true, false, false, u"\"a,b\"", u"c", u','},
      {u"F(1,2),3", u",", false, true, false, true, u"F(1,2)", u"3", u','},
      {u"F(1,2),3", u",", false, true, false, false, u"F(1", u"2),3", u','},
      {u"A[1,2],3", u",", false, true, true, false, u"A[1,2]", u"3", u','},
      {u"A[1,2],3", u",", false, true, false, true, u"A[1", u"2],3", u','},
      {u"F(\")\",2),3", u",", false, true, false, true, u"F(\")\",2)", u"3", u','},
      // A closing parenthesis that ends its group counts as a delimiter: this
      // is how a call is cut whole.
      {u"F(G(1),2)+3", u")+", false, true, false, true, u"F(G(1),2", u"+3", u')'},
      // A stray closing parenthesis does not hide the rest of the text.
      {u"a),b", u",", false, true, false, true, u"a)", u"b", u','},
  };
  for (const Case& c : cases) {
    std::u16string source = c.source;
    // It starts as '?', so a call that never writes the delimiter fails even on the rows that
    // expect 0.
    char16_t delimiter = u'?';
    std::u16string head =
        CutTokenDelim(source, c.delimiters, c.skipEmpty, c.quoteAware, c.bracketAware, c.parenAware, delimiter);
    std::string label(c.source.begin(), c.source.end());
    EXPECT_EQ(head, c.head) << label;
    EXPECT_EQ(source, c.rest) << label;
    EXPECT_EQ(delimiter, c.delimiter) << label;

    std::u16string again = c.source;
    EXPECT_EQ(CutToken(again, c.delimiters, c.skipEmpty, c.quoteAware, c.bracketAware, c.parenAware), c.head);
    std::u16string_view view = c.source;
    // The view variant must give the same head and leave the same remainder in the view as the
    // string variants.
    EXPECT_EQ(CutTokenView(view, c.delimiters, c.skipEmpty, c.quoteAware, c.bracketAware, c.parenAware), c.head);
    EXPECT_EQ(view, c.rest);
  }
}

TEST(CutTokenBytes, DoubleByteTrailBytesNeverCut) {
  // 0x95 0x5C is one kanji whose trail byte is '\'.
  std::string source = "C:\\\x95\x5C\\x.txt";
  // The second cut keeps the two-byte character whole, even though its trail byte equals the
  // delimiter.
  EXPECT_EQ(CutTokenBytes(source, "\\"), "C:");
  EXPECT_EQ(CutTokenBytes(source, "\\"), "\x95\x5C");
  EXPECT_EQ(source, "x.txt");
  EXPECT_EQ(CutTokenBytes(source, "\\"), "x.txt");
  EXPECT_EQ(source, "");

  // A lead byte in the 0xE0-0xFC range, and one with its trail byte "," (not a
  // valid trail byte, but it must still stay with the lead byte).
  std::string list = "\xE0\x2C,b";
  // The comma right after 0xE0 is taken as its trail byte, so the cut happens at the second comma.
  EXPECT_EQ(CutTokenBytes(list, ","), "\xE0\x2C");
  EXPECT_EQ(list, "b");

  // A lone lead byte at the end is just a byte.
  std::string tail = "a,\x95";
  EXPECT_EQ(CutTokenBytes(tail, ","), "a");
  // With no delimiter left, the lone byte comes back as the whole token.
  EXPECT_EQ(CutTokenBytes(tail, ","), "\x95");

  std::string skipping = ",,\"a,b\",c";
  // The two true flags skip empty tokens and respect quotes: the leading commas are passed over
  // and the quoted comma does not cut.
  EXPECT_EQ(CutTokenBytes(skipping, ",", true, true), "\"a,b\"");
  EXPECT_EQ(skipping, "c");

  // Plain single bytes above 0x7F that are no lead bytes (half-width katakana)
  // are ordinary characters.
  std::string katakana = "\xB1\\\xB2";
  EXPECT_EQ(CutTokenBytes(katakana, "\\"), "\xB1");
  EXPECT_EQ(katakana, "\xB2");
}

TEST(QuotedPos, OccurrencesAndAwareness) {
  struct Case {
    std::u16string pattern;
    std::u16string text;
    bool parenAware;
    int occurrence;
    bool bracketAware;
    std::size_t position;
  };
  // Positions are 1-based and 0 means not found, and an occurrence of 0 or below counts as the
  // first. Matches do not overlap: the second AA in AAAA starts at 3, and AAA has no second one.
  const Case cases[] = {
      {u"=", u"a = b", false, 1, false, 3},
      {u"=", u"a b", false, 1, false, 0},
      {u"", u"abc", false, 1, false, 0},
      {u"=", u"\"x=y\" = 1", false, 1, false, 7},
      {u",", u"a,b,c", false, 2, false, 4},
      {u",", u"a,b,c", false, 3, false, 0},
      {u",", u"a,b,c", false, 0, false, 2},
      {u",", u"a,b,c", false, -4, false, 2},
      {u",", u"F(a,b),c", false, 1, false, 4},
      {u",", u"F(a,b),c", true, 1, false, 7},
      {u",", u"A[a,b],c", false, 1, true, 7},
      {u",", u"A[a,b],c", true, 1, false, 4},
      {u"THEN", u"IF A = \"THEN\" THEN", false, 1, false, 15},
      {u"AA", u"AAAA", false, 2, false, 3},
      {u"AA", u"AAA", false, 2, false, 0},
      {u",", u"\"a,b\",\"c,d\",e", false, 2, false, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedPos(c.pattern, c.text, c.parenAware, c.occurrence, c.bracketAware), c.position)
        << std::string(c.text.begin(), c.text.end()) << " n=" << c.occurrence;
  }
}

TEST(SplitAt, TrimsBothSides) {
  // With true, the cut is at the first = outside quotes, and both parts are trimmed.
  std::u16string text = u"  NAME = \"a=b\" ";
  EXPECT_EQ(SplitAt(text, u'=', true), u"NAME");
  EXPECT_EQ(text, u"\"a=b\"");
  std::u16string quoted = u"\"a=b\" = c";
  EXPECT_EQ(SplitAt(quoted, u'=', false), u"\"a");
  EXPECT_EQ(quoted, u"b\" = c");
  std::u16string missing = u" whole ";
  // With no = present, the whole trimmed text becomes the head and the rest becomes empty.
  EXPECT_EQ(SplitAt(missing, u'='), u"whole");
  EXPECT_EQ(missing, u"");
}

TEST(CountOutside, CountsAtDepthZeroOutsideQuotes) {
  // The quoted comma is never counted. Parentheses and brackets hide their commas only when their
  // flags are set.
  EXPECT_EQ(CountOutside(u',', u"a,b,\"c,d\",e"), 3u);
  EXPECT_EQ(CountOutside(u',', u"F(a,b),c"), 2u);
  EXPECT_EQ(CountOutside(u',', u"F(a,b),c", true), 1u);
  EXPECT_EQ(CountOutside(u',', u"A[a,b],c", false, true), 1u);
  EXPECT_EQ(CountOutside(u',', u""), 0u);
}

TEST(ReplaceText, ExactAndIgnoringCase) {
  EXPECT_EQ(ReplaceText(u"aXbXc", u"X", u"--"), u"a--b--c");
  // The inserted text is not searched again, so each a becomes aa exactly once.
  EXPECT_EQ(ReplaceText(u"aaa", u"a", u"aa"), u"aaaaaa");  // no rescanning
  EXPECT_EQ(ReplaceText(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(ReplaceText(u"Abc aBC", u"abc", u"x"), u"Abc aBC");
  EXPECT_EQ(ReplaceText(u"Abc aBC", u"abc", u"x", true), u"x x");
  // Ignoring case here also matches full-width letters, unlike StartsWithIgnoringCase below.
  EXPECT_EQ(ReplaceText(u"ＡＢｃ", u"ａｂＣ", u"ok", true), u"ok");
  EXPECT_EQ(ReplaceText(u"xx", u"xxx", u"y"), u"xx");
}

TEST(TrimBlanks, SpaceTabAndIdeographicSpace) {
  EXPECT_EQ(TrimBlanks(u" \t\u3000a b\u3000 "), u"a b");
  // TrimBlanks removes only spaces, tabs and U+3000, so CR and LF stay. TrimText strips them too.
  EXPECT_EQ(TrimBlanks(u"\r\na\r\n"), u"\r\na\r\n");
  EXPECT_EQ(TrimBlanks(u" \t "), u"");
  EXPECT_EQ(TrimText(u"\r\n a\t"), u"a");
}

TEST(Words, FirstWordAndTheRest) {
  struct Case {
    std::u16string_view text, first, rest;
  };
  // The first word is only the text before the first blank, so " X" has an empty first word and X
  // as its rest.
  const Case cases[] = {
      {u"IF A THEN", u"IF", u"A THEN"},
      {u"ENDIF", u"ENDIF", u""},
      {u"DIM   A[1]  ", u"DIM", u"A[1]"},
      {u"", u"", u""},
      {u" X", u"", u"X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstWord(c.text), c.first);
    EXPECT_EQ(RestAfterFirstWord(c.text), c.rest);
  }
  // A source line's first word also ends at a statement separator.
  EXPECT_EQ(FirstWord(u"CALL;X", u" ;"), u"CALL");
}

TEST(Words, CaseIgnoringComparisonsFoldLikeTheNames) {
  EXPECT_TRUE(StartsWithIgnoringCase(u"this.x", u"THIS."));
  EXPECT_TRUE(StartsWithIgnoringCase(u"Global.F()", u"GLOBAL."));
  EXPECT_FALSE(StartsWithIgnoringCase(u"THI", u"THIS."));
  EXPECT_FALSE(StartsWithIgnoringCase(u"THAT.X", u"THIS."));
  // Only ASCII letters meet an ASCII word: a full-width letter does not.
  EXPECT_FALSE(StartsWithIgnoringCase(u"\uFF54HIS.X", u"THIS."));
  EXPECT_TRUE(EqualsIgnoringCase(u"empty", u"EMPTY"));
  EXPECT_FALSE(EqualsIgnoringCase(u"EMPTYX", u"EMPTY"));
  // Only ASCII letters are raised to upper case, so é stays as it is.
  EXPECT_EQ(ToUpperAscii(u"abc\u00E9"), u"ABC\u00E9");
}

TEST(ReadStringLiteral, QuotesAfterTheClosingQuote) {
  struct Case {
    std::u16string text;
    bool ok;
    std::u16string value;
    std::size_t end;
  };
  // The literal closes at the last quote of the first run of quotes after the opening one. The
  // value keeps the earlier quotes of that run, so "ab""cd" gives ab" and ends at 5. On failure
  // pos stays 0.
  const Case cases[] = {
      {u"\"abc\"", true, u"abc", 5},   {u"\"\"", true, u"", 2},
      {u"\"\"\"\"", true, u"\"\"", 4}, {u"\"ab\"\"cd\"", true, u"ab\"", 5},  // then a name cd and a stray quote
      {u"\"a\" + 1", true, u"a", 3},   {u"\"abc", false, u"", 0},
      {u"abc", false, u"", 0},         {u"", false, u"", 0},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    std::u16string value;
    EXPECT_EQ(ReadStringLiteral(c.text, pos, value), c.ok) << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(pos, c.end);
  }
  // Reading can start mid-line: pos 4 is the opening quote, and the end is 9, on the semicolon.
  std::size_t pos = 4;
  std::u16string value;
  ASSERT_TRUE(ReadStringLiteral(u"X = \"q\"\"\";", pos, value));
  EXPECT_EQ(value, u"q\"\"");
  EXPECT_EQ(pos, 9u);
}

TEST(ExpandEscapes, UnderscoreFormsAlwaysUpperCaseFormsUnlessSpecialChar) {
  struct Case {
    std::u16string text;
    std::u16string expanded;
    std::u16string specialChar;
  };
  // The second column is the result without OPTION SPECIALCHAR and the third is the result with
  // it. Underscore forms always expand, plain upper-case forms expand only without the flag, and
  // lower case never expands.
  const Case cases[] = {
      {u"a<#_CR>b", u"a\r\nb", u"a\r\nb"},
      {u"<#_TAB>x<#_DBL>", u"\tx\"", u"\tx\""},
      {u"a<#CR>b", u"a\r\nb", u"a<#CR>b"},
      {u"<#TAB><#DBL>", u"\t\"", u"<#TAB><#DBL>"},
      {u"<#cr><#_cr>", u"<#cr><#_cr>", u"<#cr><#_cr>"},  // case-sensitive
      {u"<#_CR><#CR>", u"\r\n\r\n", u"\r\n<#CR>"},
      {u"no markers", u"no markers", u"no markers"},
      {u"<#_X> <#", u"<#_X> <#", u"<#_X> <#"},
      // Each pass runs once over the whole text, in the order DBL, CR, TAB.
      {u"<#_<#_DBL>CR>", u"<#_\"CR>", u"<#_\"CR>"},
      {u"<#<#_TAB>", u"<#\t", u"<#\t"},
      {u"<<#_DBL>#CR>", u"<\"#CR>", u"<\"#CR>"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    ExpandEscapes(text, false);
    EXPECT_EQ(text, c.expanded) << std::string(c.text.begin(), c.text.end());
    text = c.text;
    ExpandEscapes(text, true);
    EXPECT_EQ(text, c.specialChar) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(RewriteEscapeMarkers, AnyCaseInsideAndOutsideLiterals) {
  struct Case {
    std::u16string line;
    std::u16string rewritten;
  };
  // Markers for CR, TAB and DBL in any case become their upper-case underscore form, inside or
  // outside quotes. An unclosed marker or a longer name is left unchanged.
  const Case cases[] = {
      {u"X = \"a<#cr>b\"", u"X = \"a<#_CR>b\""},
      {u"<#Tab><#DBL><#dBl>", u"<#_TAB><#_DBL><#_DBL>"},
      {u"<#CR> outside", u"<#_CR> outside"},
      {u"<#_CR> stays", u"<#_CR> stays"},
      {u"<#cr", u"<#cr"},
      {u"<#crx>", u"<#crx>"},
      {u"<<#cr>>", u"<<#_CR>>"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string line = c.line;
    RewriteEscapeMarkers(line);
    EXPECT_EQ(line, c.rewritten) << std::string(c.line.begin(), c.line.end());
  }
  // A written marker survives OPTION SPECIALCHAR, a run-time one does not expand.
  std::u16string literal = u"a<#Cr>b";
  // The rewrite turns <#Cr> into <#_CR>, which then expands even with the flag set.
  RewriteEscapeMarkers(literal);
  ExpandEscapes(literal, true);
  EXPECT_EQ(literal, u"a\r\nb");
}

}  // namespace kobu
