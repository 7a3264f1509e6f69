/*
 * Tests the string built-ins and the text mapping beneath them. The portable kana, width and case
 * mapper is held to fixed cases and to the flag sets it must refuse. On Windows it is also
 * compared with the system mapper, character by character and on random mixes of text. Further
 * tests cover the tokenizer CutScriptToken, the single-character case tables, and FORMAT called
 * with one argument through the builtin dispatch.
 */
#include "builtins/string_builtins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"
#include "platform/text_map.h"
#include "test_host.h"

namespace kobu {
namespace {

using platform::kMapFullWidth;
using platform::kMapHalfWidth;
using platform::kMapHiragana;
using platform::kMapKatakana;
using platform::kMapLowerCase;
using platform::kMapUpperCase;

// Each mapping flag on its own. The exhaustive Windows comparison walks this list, so every
// character is tried under one flag at a time.
constexpr unsigned kSingleFlags[] = {kMapLowerCase, kMapUpperCase, kMapHiragana,
                                     kMapKatakana,  kMapHalfWidth, kMapFullWidth};

// Runs the portable mapper and records a failure naming the flags if it refuses them. It returns
// mapped either way, so a refusal also shows up as a mismatch in the caller's comparison.
std::u16string Portable(std::u16string_view text, unsigned flags) {
  std::u16string mapped;
  EXPECT_TRUE(platform::MapTextPortable(text, flags, mapped)) << flags;
  return mapped;
}

TEST(StringTextMap, SoundMarksComposeWhenWidenedAndSplitWhenNarrowed) {
  struct Case {
    std::u16string_view text;
    unsigned flags;
    std::u16string_view expected;
  };
  // Widening joins a half-width base and its following voiced or semi-voiced mark into one
  // full-width character, and narrowing splits it again. Combined flags apply kana and width in
  // one call, so ｶﾞ under FullWidth|Hiragana becomes が.
  const Case cases[] = {
      {u"ｶﾞﾊﾟｳﾞﾜﾞｦﾞ", kMapFullWidth, u"ガパヴヷヺ"},
      // A mark after a character without a voiced form stays a mark of its own.
      {u"ｱﾞ", kMapFullWidth, u"ア\u3099"},
      {u"ﾞﾟ", kMapFullWidth, u"\u3099\u309A"},
      {u"ガパヴヷヸヾ", kMapHalfWidth, u"ｶﾞﾊﾟｳﾞﾜﾞヰﾞヽﾞ"},
      {u"\u309B\u309C", kMapHalfWidth, u"ﾞﾟ"},
      {u"ｶﾞ", kMapFullWidth | kMapHiragana, u"が"},
      {u"が", kMapHalfWidth | kMapKatakana, u"ｶﾞ"},
      {u"\u2018x\u201D", kMapHalfWidth, u"'x\""},
      {u"a\\b", kMapFullWidth | kMapUpperCase, u"Ａ\\Ｂ"},
  };
  for (const Case& c : cases) EXPECT_EQ(Portable(c.text, c.flags), c.expected) << c.flags;
}

TEST(StringTextMap, RefusesTheFlagsTheSystemRefuses) {
  // Every entry must be refused by both mappers: no flag at all, each opposing pair, and the two
  // flags marked in place.
  const unsigned refused[] = {0,
                              kMapUpperCase | kMapLowerCase,
                              kMapHiragana | kMapKatakana,
                              kMapHalfWidth | kMapFullWidth,
                              0x400 /* sort key */,
                              kMapUpperCase | 0x40000 /* hash */};
  for (const unsigned flags : refused) {
    std::u16string mapped = u"unchanged";
    EXPECT_FALSE(platform::MapTextPortable(u"abc", flags, mapped)) << flags;
    EXPECT_FALSE(platform::MapText(u"abc", flags, mapped)) << flags;
  }
  // The output starts as "x", so an empty result proves that mapping empty text succeeds and
  // overwrites the output rather than leaving it.
  std::u16string mapped = u"x";
  EXPECT_TRUE(platform::MapText(u"", kMapUpperCase, mapped));
  EXPECT_EQ(mapped, u"");
}

#ifdef _WIN32
// The portable tables are the native build's stand-in for the system mapping:
// every character, alone, must map as the system maps it, and so must random
// mixes of kana, marks and Latin text under every valid combination of flags.
TEST(StringTextMap, PortableTablesMatchTheSystemForEveryCharacter) {
  for (const unsigned flags : kSingleFlags) {
    for (unsigned c = 1; c < 0x10000; ++c) {
      // Lone surrogate code units are not characters, so 0xD800 to 0xDFFF are skipped, and
      // starting at 1 skips character 0. ASSERT stops at the first mismatch instead of reporting
      // thousands.
      if (c >= 0xD800 && c < 0xE000) continue;
      const std::u16string text(1, static_cast<char16_t>(c));
      std::u16string system;
      ASSERT_TRUE(platform::MapText(text, flags, system));
      ASSERT_EQ(Portable(text, flags), system) << "flags " << flags << " character " << c;
    }
  }
}

TEST(StringTextMap, PortableTablesMatchTheSystemOnMixedText) {
  // The alphabet mixes half-width and full-width kana, marks in their combining and spacing forms,
  // full-width Latin, yen signs, curly quotes, final sigma and accented letters.
  const std::u16string alphabet =
      u"aZ \\~ｱｶｳﾜｦﾊﾞﾟｰ｡ｶﾞアカウワヲハガパヴヷヸヾヽかがゝゔ\u3099\u309A\u309B\u309CＡｚ　￥¥’”ςÄä";
  const unsigned kanaFlags[] = {0, kMapHiragana, kMapKatakana};
  const unsigned widthFlags[] = {0, kMapHalfWidth, kMapFullWidth};
  const unsigned caseFlags[] = {0, kMapUpperCase, kMapLowerCase};
  // The fixed seed makes the 300 rounds of random text repeat exactly from run to run.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    // Each text is 1 to 12 characters long.
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    for (const unsigned kana : kanaFlags) {
      for (const unsigned width : widthFlags) {
        for (const unsigned letterCase : caseFlags) {
          // At most one choice is taken from each group, so no refused opposing pair can occur.
          // The all-zero choice is skipped because it is refused, which leaves 26 of the 27
          // combinations.
          const unsigned flags = kana | width | letterCase;
          if (flags == 0) continue;
          std::u16string system;
          ASSERT_TRUE(platform::MapText(text, flags, system));
          ASSERT_EQ(Portable(text, flags), system) << "flags " << flags;
        }
      }
    }
  }
}
#endif

TEST(StringToken, CutsAsTheScriptSees) {
  struct Case {
    std::u16string_view source;
    std::u16string_view delimiters;
    bool skip;
    bool quoted;
    std::u16string_view token;
    std::u16string_view rest;
    bool endedByDelimiter;
  };
  // With skip, a run of delimiters is consumed whole, so "a,,b" leaves rest "b" where it would
  // otherwise leave ",b". Leading delimiters are dropped, and when text rather than a delimiter
  // ends the token, endedByDelimiter is false. With quoted, delimiters inside double quotes stay
  // in the token together with the quotes.
  const Case cases[] = {
      {u"a,,b", u",", false, false, u"a", u",b", true},
      {u"a,,b", u",", true, false, u"a", u"b", true},
      {u",,a", u",", true, false, u"a", u"", false},
      {u"a,", u",", false, false, u"a", u"", true},
      {u"abc", u",", false, false, u"abc", u"", false},
      {u"", u",", true, false, u"", u"", false},
      {u"x y;z", u" ;", false, false, u"x", u"y;z", true},
      {u"\"a,b\",c", u",", false, true, u"\"a,b\"", u"c", true},
      {u"\"a,b\",c", u",", false, false, u"\"a", u"b\",c", true},
      {u"a,\"b\"", u",\"", true, true, u"a", u"\"b\"", true},
  };
  for (const Case& c : cases) {
    const TokenCut cut = CutScriptToken(c.source, c.delimiters, c.skip, c.quoted);
    // The source is narrowed one code unit at a time for the failure message, which reads
    // correctly for these ASCII sources.
    EXPECT_EQ(cut.token, c.token) << std::string(c.source.begin(), c.source.end());
    EXPECT_EQ(cut.rest, c.rest) << std::string(c.source.begin(), c.source.end());
    EXPECT_EQ(cut.endedByDelimiter, c.endedByDelimiter) << std::string(c.source.begin(), c.source.end());
  }
}

// A pair maps only when each side maps back to the other: ÿ and Ÿ map both ways. Final sigma,
// dotless ı and dotted İ have no such partner and stay as they are. Full-width Latin maps to
// full-width capitals, and kana are unchanged.
TEST(StringCaseTables, MapOnlyPairsThatMapBack) {
  EXPECT_EQ(platform::UpperCaseChar(u'a'), u'A');
  EXPECT_EQ(platform::UpperCaseChar(u'ÿ'), u'Ÿ');
  EXPECT_EQ(platform::LowerCaseChar(u'Ÿ'), u'ÿ');
  EXPECT_EQ(platform::UpperCaseChar(u'ς'), u'ς');
  EXPECT_EQ(platform::UpperCaseChar(u'ı'), u'ı');
  EXPECT_EQ(platform::LowerCaseChar(u'İ'), u'İ');
  EXPECT_EQ(platform::UpperCaseChar(u'ｚ'), u'Ｚ');
  EXPECT_EQ(platform::UpperCaseChar(u'あ'), u'あ');
}

// The syntax check wants two arguments for FORMAT; a program that skipped it
// (or EVAL) reaches the one-argument form, the general number form.
TEST(StringFormat, OneArgumentGivesTheGeneralForm) {
  testing::TestHost host;
  TUScript engine(host, Language::English);
  struct Case {
    std::u16string_view argument;
    std::u16string_view expected;
  };
  // A text argument gives empty text, and RunFailed must still be false, so FORMAT does not fail
  // the run on it.
  const Case cases[] = {{u"1.5", u"1.5"}, {u"1234567.25", u"1234567.25"}, {u"\"ab\"", u""}};
  for (const Case& c : cases) {
    ScriptValue result;
    // The argument is handed over as source text and evaluated in the global frame, just as a
    // script call would be.
    CallBuiltin(engine, LookupBuiltin(u"FORMAT"), c.argument, engine.GlobalFrame, result);
    ASSERT_FALSE(engine.RunFailed);
    EXPECT_EQ(ValueToText(result), c.expected);
  }
}

}  // namespace
}  // namespace kobu
