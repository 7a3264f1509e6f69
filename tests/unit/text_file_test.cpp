#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {
namespace {

// "日本語" in Shift-JIS (code page 932).
constexpr char kSjisNihongo[] = "\x93\xfa\x96\x7b\x8c\xea";

TEST(CodePage, DecodesAndEncodesShiftJis) {
  std::u16string text;
  ASSERT_TRUE(platform::DecodeBytes(932, kSjisNihongo, text, true));
  EXPECT_EQ(text, u"日本語");
  bool lossless = false;
  EXPECT_EQ(platform::EncodeText(932, u"a日本語\\", &lossless), std::string("a") + kSjisNihongo + "\\");
  EXPECT_TRUE(lossless);
  // Half-width katakana are single bytes.
  EXPECT_EQ(platform::DecodeBytes(932, "\xb1"), u"ｱ");
}

TEST(CodePage, InvalidBytesBecomeReplacementsOrFailWhenStrict) {
  // A lead byte followed by a byte that cannot trail it, and a lead byte at the end.
  const std::string broken = "a\x81\x20z\x82";
  std::u16string text;
  EXPECT_FALSE(platform::DecodeBytes(932, broken, text, true));
  ASSERT_TRUE(platform::DecodeBytes(932, broken, text, false));
  EXPECT_EQ(text.front(), u'a');
  EXPECT_NE(text.find(u'\xFFFD'), std::u16string::npos);
  EXPECT_NE(text.find(u'z'), std::u16string::npos);
  EXPECT_EQ(text.back(), u'\xFFFD');
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  struct Case {
    unsigned codePage;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {932, u"xé", "x?"},            // no best-fit "e"
      {932, u"\U0001F600!", "?!"},  // one '?' for a surrogate pair
      {1252, u"日", "?"},
      {1252, u"é€", "\xe9\x80"},
  };
  for (const Case& c : cases) {
    bool lossless = true;
    EXPECT_EQ(platform::EncodeText(c.codePage, c.text, &lossless), c.bytes) << c.codePage;
    EXPECT_EQ(lossless, c.bytes.find('?') == std::string::npos) << c.codePage;
  }
  // The yen sign has no code of its own in 932: it does not survive.
  bool lossless = true;
  platform::EncodeText(932, u"\u00A5", &lossless);
  EXPECT_FALSE(lossless);
}

TEST(CodePage, Windows1252HighHalf) {
  EXPECT_EQ(platform::DecodeBytes(1252, "\x80\x81\x9f\xe9"), u"€\u0081Ÿé");
  EXPECT_FALSE(platform::IsLeadByte(1252, 0x81));
  EXPECT_TRUE(platform::IsLeadByte(932, 0x81));
  EXPECT_TRUE(platform::IsLeadByte(932, 0xE0));
  EXPECT_FALSE(platform::IsLeadByte(932, 0xA0));
  EXPECT_FALSE(platform::IsLeadByte(932, 0x41));
}

TEST(CodePage, Utf8RoundTripAndValidation) {
  const std::u16string text = u"aé日\U0001F600";
  const std::string bytes = platform::WideToUtf8(text);
  EXPECT_EQ(bytes, "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
  EXPECT_EQ(platform::Utf8ToWide(bytes), text);
  EXPECT_TRUE(platform::IsValidUtf8(bytes));
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\x97", "\x80"}) {
    EXPECT_FALSE(platform::IsValidUtf8(bad)) << bad;
    EXPECT_NE(platform::Utf8ToWide(bad).find(u'\xFFFD'), std::u16string::npos);
  }
  // An unpaired surrogate cannot be written as UTF-8.
  EXPECT_EQ(platform::WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace kobu
