/*
 * Tests the code-page layer and the text-file loader and saver. It covers decoding and encoding
 * Shift-JIS, Windows-1252 and UTF-8, encoding detection and line splitting in LoadTextFile, and
 * the bytes SaveTextFile writes for each encoding. Reads use sample files under the KOBU_TEST_DATA
 * folder. Writes go to a temporary folder for each test, and the folder's file list is checked
 * afterwards so that no extra file is left behind. Failure paths set the retry options to a few
 * attempts with a sleep that returns at once, and count pump calls to show whether a retry
 * happened.
 */
#include "engine/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "test_files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace kobu {
namespace {

// "日本語" in Shift-JIS (code page 932).
constexpr char kSjisNihongo[] = "\x93\xfa\x96\x7b\x8c\xea";

TEST(CodePage, DecodesAndEncodesShiftJis) {
  std::u16string text;
  // The final true asks for strict decoding, which must still succeed on valid bytes.
  ASSERT_TRUE(platform::DecodeBytes(932, kSjisNihongo, text, true));
  EXPECT_EQ(text, u"日本語");
  bool lossless = false;
  // ASCII and the backslash stay single bytes, and lossless reports that nothing was replaced.
  EXPECT_EQ(platform::EncodeText(932, u"a日本語\\", &lossless), std::string("a") + kSjisNihongo + "\\");
  EXPECT_TRUE(lossless);
  // Half-width katakana are single bytes.
  EXPECT_EQ(platform::DecodeBytes(932, "\xb1"), u"ｱ");
}

TEST(CodePage, InvalidBytesBecomeReplacementsOrFailWhenStrict) {
  // A lead byte followed by a byte that cannot trail it, and a lead byte at the end.
  const std::string broken = "a\x81\x20z\x82";
  std::u16string text;
  // Strict decoding rejects the text outright. Lenient decoding succeeds and puts replacements in
  // place of the bad bytes.
  EXPECT_FALSE(platform::DecodeBytes(932, broken, text, true));
  ASSERT_TRUE(platform::DecodeBytes(932, broken, text, false));
  // Windows has its own replacement for 932 (U+30FB); nothing may vanish.
  const auto isReplacement = [](char16_t c) { return c == u'\xFFFD' || c == u'\x30FB'; };
  EXPECT_EQ(text.front(), u'a');
  // z is searched for rather than indexed, so the test does not fix how many units the broken pair
  // decodes to.
  EXPECT_NE(text.find(u'z'), std::u16string::npos);
  EXPECT_TRUE(isReplacement(text[1])) << static_cast<int>(text[1]);
  EXPECT_TRUE(isReplacement(text.back())) << static_cast<int>(text.back());
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  struct Case {
    unsigned codePage;
    std::u16string text;
    std::string bytes;
  };
  // A '?' stands for a character the code page cannot hold. In the last row both characters exist
  // in 1252, so each maps to a single byte.
  const Case cases[] = {
      {932, u"xé", "x?"},  // no best-fit "e"
      {932, u"\U0001F600!",
       "?"
       "?!"},  // one '?' per UTF-16 unit
      {1252, u"日", "?"},
      {1252, u"é€", "\xe9\x80"},
  };
  for (const Case& c : cases) {
    bool lossless = true;
    EXPECT_EQ(platform::EncodeText(c.codePage, c.text, &lossless), c.bytes) << c.codePage;
    // None of the texts contains a literal '?', so lossless must be false exactly when a '?'
    // appears in the output.
    EXPECT_EQ(lossless, c.bytes.find('?') == std::string::npos) << c.codePage;
  }
  // The yen sign has no code of its own in 932: it does not survive.
  bool lossless = true;
  // Only the lossless flag is checked here, not the bytes.
  platform::EncodeText(932, u"\u00A5", &lossless);
  EXPECT_FALSE(lossless);
}

TEST(CodePage, Windows1252HighHalf) {
  EXPECT_EQ(platform::DecodeBytes(1252, "\x80\x81\x9f\xe9"), u"€\u0081Ÿé");
  // 1252 has no double-byte characters, so 0x81 is a lead byte only in 932. In 932, 0xA0 and 0x41
  // are single-byte characters.
  EXPECT_FALSE(platform::IsLeadByte(1252, 0x81));
  EXPECT_TRUE(platform::IsLeadByte(932, 0x81));
  EXPECT_TRUE(platform::IsLeadByte(932, 0xE0));
  EXPECT_FALSE(platform::IsLeadByte(932, 0xA0));
  EXPECT_FALSE(platform::IsLeadByte(932, 0x41));
}

TEST(CodePage, Utf8RoundTripAndValidation) {
  const std::u16string text = u"aé日\U0001F600";
  const std::string bytes = platform::WideToUtf8(text);
  // The four characters take 1, 2, 3 and 4 bytes, the last being a character outside the 16-bit
  // range.
  EXPECT_EQ(bytes, "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
  EXPECT_EQ(platform::Utf8ToWide(bytes), text);
  EXPECT_TRUE(platform::IsValidUtf8(bytes));
  // Each bad sequence must fail validation and still decode, with at least one U+FFFD in place of
  // the bad bytes.
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\x97", "\x80"}) {
    EXPECT_FALSE(platform::IsValidUtf8(bad)) << bad;
    EXPECT_NE(platform::Utf8ToWide(bad).find(u'\xFFFD'), std::u16string::npos);
  }
  // An unpaired surrogate cannot be written as UTF-8.
  EXPECT_EQ(platform::WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

// Sample files live below the folder compiled in as KOBU_TEST_DATA, in its text_file subfolder.
std::u16string DataPath(const char* name) {
  return platform::Utf8ToWide(std::string(KOBU_TEST_DATA) + "/text_file/" + name);
}

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using Lines = std::vector<std::u16string>;

TEST(LoadTextFile, DetectsEncodingAndSplitsLines) {
  struct Case {
    const char* file;
    TextEncoding encoding;
    Lines lines;
  };
  const Case cases[] = {
      {"utf8_bom_ja.txt", TextEncoding::Utf8Bom, {u"日本語", u"abc"}},
      {"utf8_ja.txt", TextEncoding::Utf8, {u"こんにちは", u"line2"}},
      {"utf16le.txt", TextEncoding::Utf16Le, {u"日本", u"b"}},
      {"bom_only.txt", TextEncoding::Ansi, {}},
      {"ascii.txt", TextEncoding::Ansi, {u"a", u"b", u"c", u"", u"d"}},
  };
  for (const Case& c : cases) {
    // Both outputs start with wrong values, so the test proves the loader overwrites them. For
    // bom_only.txt the lines must come back empty.
    Lines lines{u"stale"};
    TextEncoding encoding = TextEncoding::AnsiOnly;
    ASSERT_TRUE(LoadTextFile(DataPath(c.file), lines, encoding)) << c.file;
    EXPECT_EQ(encoding, c.encoding) << c.file;
    EXPECT_EQ(lines, c.lines) << c.file;
  }
}

TEST(LoadTextFile, ShiftJisAndUtf16BigEndianAreReadAsAnsi) {
  Lines lines;
  TextEncoding encoding = TextEncoding::Utf8;
  ASSERT_TRUE(LoadTextFile(DataPath("sjis.txt"), lines, encoding));
  EXPECT_EQ(encoding, TextEncoding::Ansi);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], platform::AnsiToWide(kSjisNihongo));
  // The decoded text depends on the system code page, so 日本語 is only required where that code page
  // is 932.
  if (platform::AnsiCodePage() == 932) {
    EXPECT_EQ(lines[0], u"日本語");
  }
  EXPECT_EQ(lines[1], u"x");

  ASSERT_TRUE(LoadTextFile(DataPath("utf16be.txt"), lines, encoding));
  EXPECT_EQ(encoding, TextEncoding::Ansi);
  ASSERT_EQ(lines.size(), 1u);
  // A big-endian UTF-16 file is not recognized, so it must not come back as the text ab.
  EXPECT_NE(lines[0], u"ab");
}

TEST(LoadTextFile, MissingFileFailsAtOnce) {
  int pumps = 0;
  TextFileOptions options;
  // The pump count shows that a missing file fails without any retry.
  options.retry.pump = [&] { ++pumps; };
  Lines lines{u"stale"};
  TextEncoding encoding = TextEncoding::Utf8;
  EXPECT_FALSE(LoadTextFile(DataPath("no_such_file.txt"), lines, encoding, options));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(pumps, 0);
}

#ifndef _WIN32
TEST(LoadTextFile, UnreadableFileIsRetriedWithPumping) {
  TempFolder folder;
  // A FIFO exists but is no file to read; it must neither hang nor pass.
  ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0666), 0);
  int pumps = 0;
  TextFileOptions options;
  options.retry.pump = [&] { ++pumps; };
  // Three attempts with a sleep that returns at once keep the retries instant.
  options.retry.attempts = 3;
  options.retry.sleep = [](unsigned) {};
  Lines lines;
  TextEncoding encoding;
  EXPECT_FALSE(LoadTextFile(folder.File("pipe"), lines, encoding, options));
  // Pumping happens only between attempts, so three attempts give two pumps.
  EXPECT_EQ(pumps, 2);
}

TEST(LoadTextFile, AcceptsBackslashSeparators) {
  std::u16string path = DataPath("ascii.txt");
  const std::size_t slash = path.rfind(u'/');
  // Only the last separator becomes a backslash, and the loader must still find the file on POSIX.
  path[slash] = u'\\';
  Lines lines;
  TextEncoding encoding;
  EXPECT_TRUE(LoadTextFile(path, lines, encoding));
  EXPECT_EQ(lines.size(), 5u);
}
#endif

TEST(SaveTextFile, WritesEachEncoding) {
  TempFolder folder;
  const Lines lines{u"a", u"日本"};
  // Every line ends with CR LF, including the last one.
  const std::string utf8 = "a\r\n\xe6\x97\xa5\xe6\x9c\xac\r\n";
  struct Case {
    TextEncoding encoding;
    std::string bytes;
  };
  // The UTF-16 bytes contain NULs, which would end the string literal early, so their length of 16
  // is given explicitly.
  const Case cases[] = {
      {TextEncoding::Utf8, utf8},
      {TextEncoding::Utf8Bom, "\xef\xbb\xbf" + utf8},
      {TextEncoding::Utf16Le, std::string("\xff\xfe"
                                          "a\0\r\0\n\0\xe5\x65\x2c\x67\r\0\n\0",
                                          16)},
      {TextEncoding::AnsiOnly, platform::WideToAnsi(u"a\r\n日本\r\n")},
  };
  for (const Case& c : cases) {
    const std::u16string path = folder.File("out.txt");
    ASSERT_TRUE(SaveTextFile(path, lines, c.encoding, Language::English)) << static_cast<int>(c.encoding);
    EXPECT_EQ(ReadBytes(folder.path() / "out.txt"), c.bytes) << static_cast<int>(c.encoding);
    if (c.encoding == TextEncoding::AnsiOnly) continue;
    Lines back;
    TextEncoding detected;
    ASSERT_TRUE(LoadTextFile(path, back, detected));
    EXPECT_EQ(back, lines);
    EXPECT_EQ(detected, c.encoding);
  }
  // Every save went to out.txt, so a single file left means no temporary file survived.
  EXPECT_EQ(folder.Names().size(), 1u);
}

TEST(SaveTextFile, AutomaticPicksAnsiOnlyWhenLossless) {
  const bool japaneseSystem = platform::AnsiCodePage() == 932;
  struct Case {
    std::u16string line;
    Language language;
    std::string bytes;
  };
  // Ansi writes plain system code-page bytes when every character fits, and UTF-8 otherwise. The
  // yen sign becomes a backslash only for Japanese. The expected bytes depend on whether the
  // system code page is 932.
  const Case cases[] = {
      {u"PRINT 1", Language::English, "PRINT 1\r\n"},
      // Text the system code page lacks goes out as UTF-8, unfolded.
      {u"\u00A5\u0100", Language::Japanese, "\xc2\xa5\xc4\x80\r\n"},
      // The yen sign is folded to a backslash for Japanese messages only.
      {u"C:\u00A5dir", Language::Japanese, "C:\\dir\r\n"},
      {u"C:\u00A5dir", Language::English,
       japaneseSystem ? "C:\xc2\xa5"
                        "dir\r\n"
                      : "C:\xa5"
                        "dir\r\n"},
      {u"日本", Language::English, japaneseSystem ? "\x93\xfa\x96\x7b\r\n" : "\xe6\x97\xa5\xe6\x9c\xac\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeTextFile({c.line}, TextEncoding::Ansi, c.language), c.bytes);
  }
  // Passing false drops the line ending after the last line.
  EXPECT_EQ(EncodeTextFile({u"a", u"b"}, TextEncoding::Utf8, Language::English, false), "a\r\nb");
  // No lines give no bytes at all, not even a line ending.
  EXPECT_EQ(EncodeTextFile({}, TextEncoding::Utf8, Language::English), "");
}

TEST(SaveTextFile, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const auto target = folder.path() / "keep.txt";
  WriteBytes(target, "old\r\n");
  TextFileOptions options;
  options.retry.attempts = 2;
  options.retry.sleep = [](unsigned) {};

  // A read-only file is not replaced.
  std::filesystem::permissions(
      target,
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  // Saving over a read-only file fails after its retries. The file's bytes and the folder's file
  // list stay as they were.
  EXPECT_FALSE(SaveTextFile(target.u16string(), {u"new"}, TextEncoding::Utf8, Language::English, options));
  EXPECT_EQ(ReadBytes(target), "old\r\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.txt"});

  // Neither is a folder, and a file in a missing folder is not created.
  std::filesystem::create_directory(folder.path() / "sub");
  // A folder as the target fails and is left as a folder.
  EXPECT_FALSE(
      SaveTextFile((folder.path() / "sub").u16string(), {u"x"}, TextEncoding::Utf8, Language::English, options));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub"));
  EXPECT_FALSE(SaveTextFile((folder.path() / "none" / "x.txt").u16string(), {u"x"}, TextEncoding::Utf8,
                            Language::English, options));
  // Only keep.txt and sub exist: nothing was created for the path inside the missing folder.
  EXPECT_EQ(folder.Names().size(), 2u);
}

#ifndef _WIN32
// The write itself fails halfway (the file size limit stands in for a full disk).
TEST(SaveTextFile, WriteFailingMidwayKeepsTheOldFileAndNoTemporary) {
  TempFolder folder;
  const auto target = folder.path() / "keep.txt";
  WriteBytes(target, "old\r\n");
  // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead of
  // ending the test process.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // The 1000 lines take 1000 × (21 + 2) = 23000 bytes, far more than the 4096-byte limit, so the
  // write stops partway.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  TextFileOptions options;
  options.retry.attempts = 2;
  options.retry.sleep = [](unsigned) {};
  const bool savedOk = SaveTextFile(target.u16string(), Lines(1000, u"a line of some length"), TextEncoding::Utf8,
                                    Language::English, options);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  // The limit and the signal handler were restored before any check, so a failed expectation
  // cannot leave them in force.
  EXPECT_FALSE(savedOk);
  EXPECT_EQ(ReadBytes(target), "old\r\n");
  // Only the original file remains, and no partly written temporary file is left.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.txt"});
}
#endif

TEST(SaveTextFile, ReplacesExistingContentWhole) {
  TempFolder folder;
  const auto target = folder.path() / "t.txt";
  // The 10000 bytes of old content far exceed the 7 new bytes, so the file must be replaced whole,
  // not overwritten in place.
  WriteBytes(target, std::string(10000, 'x'));
  ASSERT_TRUE(SaveTextFile(target.u16string(), {u"short"}, TextEncoding::Ansi, Language::English));
  EXPECT_EQ(ReadBytes(target), "short\r\n");
  EXPECT_EQ(folder.Names().size(), 1u);
}

}  // namespace
}  // namespace kobu
