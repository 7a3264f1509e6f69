/*
 * Tests the INI layer and the settings file built on it. IniFile parses bytes and reads sections
 * and keys without regard to case. It writes by editing only the affected lines and keeps the
 * detected encoding, changing an ANSI file to UTF-8 only for text with no ANSI form. SettingsFile
 * puts KOBU.INI beside the executable and moves to an application-data copy when that folder or
 * file cannot be written; it also supplies defaults. Each fixture test runs in a fresh temporary
 * folder that TearDown removes, and the value helpers come last.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

#include "engine/ini_file.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/settings_keys.h"
#include "test_files.h"

namespace kobu {
namespace {

namespace fs = std::filesystem;

using testing::MakeReadOnly;
using testing::ReadBytes;
using testing::WriteBytes;

// Converts names and values to UTF-8 for gtest failure messages.
std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(text); }

// A text the system code page can hold (and that is not ASCII), so that ANSI
// files are really ANSI whichever code page the test runs under.
std::u16string AnsiText() { return platform::AnsiCodePage() == 932 ? u"日本語" : u"café"; }
// Hangul is in neither code page 932 nor 1252.
constexpr std::u16string_view kNonAnsiText = u"한국어";

// A fresh folder with an "exe" folder and an application-data folder in it.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random suffix gives each run its own root folder.
    root_ = fs::temp_directory_path() / ("kobu_settings_" + std::to_string(random()));
    fs::create_directories(root_ / "exe");
    exeDir_ = root_ / "exe";
    // The application-data folder is only named here, not created. Tests can then check whether a
    // write creates it.
    appData_ = root_ / "appdata" / "KOBU";
  }
  void TearDown() override { testing::RemoveTree(root_); }

  // The executable name decides the settings file name. "kobu.exe" gives KOBU.INI, as ExeDirFile
  // shows.
  SettingsFile MakeSettings() { return SettingsFile(exeDir_.u16string(), u"kobu.exe", appData_.u16string()); }
  fs::path ExeIni() const { return exeDir_ / "KOBU.INI"; }
  fs::path AppDataIni() const { return appData_ / "KOBU.INI"; }

  fs::path root_, exeDir_, appData_;
};

// The folder and the last extension are dropped, and the rest is upper-cased. A name without an
// extension simply gets ".INI".
TEST(SettingsFileName, IsTheExecutableNameWithIniInUpperCase) {
  EXPECT_EQ(SettingsFileName(u"kobu.exe"), u"KOBU.INI");
  EXPECT_EQ(SettingsFileName(u"C:\\Tools\\My.Tool.exe"), u"MY.TOOL.INI");
  EXPECT_EQ(SettingsFileName(u"runner"), u"RUNNER.INI");
}

// ---- INI semantics

constexpr std::string_view kSample =
    "top=outside any section\r\n"
    "[Set]\r\n"
    "; comment=not a key\r\n"
    "  Alpha  =  spaced value  \r\n"
    "alpha=second alpha\r\n"
    "Quoted=\"in quotes\"\r\n"
    "Single='single'\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    "no equals sign\r\n"
    "[ other ]\r\n"
    "k=other value\r\n"
    "[SET]\r\n"
    "Later=in the duplicate section\r\n";

TEST(IniFile, ReadsWithWindowsIniRules) {
  IniFile ini;
  ini.Parse(kSample);
  struct Case {
    std::u16string_view section, key;
    std::optional<std::u16string> expected;
  };
  // Keys before any section cannot be reached with an empty section name. A key or section name
  // that is empty never matches. A lone quote is kept as the value, while a matching pair is
  // removed.
  const Case cases[] = {
      {u"SET", u"ALPHA", u"spaced value"},  // case-insensitive, blanks dropped, first key wins
      {u"set", u"quoted", u"in quotes"},
      {u"Set", u"Single", u"single"},
      {u"Set", u"Lone", u"\""},
      {u"Set", u"Empty", u""},
      {u"Set", u"; comment", std::nullopt},
      {u"Set", u"no equals sign", std::nullopt},
      {u"Set", u"Later", std::nullopt},  // only the first section of a name counts
      {u"OTHER", u"K", u"other value"},
      {u"", u"top", std::nullopt},
      {u"Set", u"", std::nullopt},
      {u"Missing", u"k", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.Read(c.section, c.key), c.expected) << Utf8(c.section) << "/" << Utf8(c.key);
  }
}

// Write returns Unchanged when the stored value already equals the new one. The key is matched
// without regard to case, and "x = 1" is rewritten without its blanks.
TEST(IniFile, WritingChangesOnlyTheLineConcerned) {
  IniFile ini;
  ini.Parse("; header\n[A]\nx = 1\n\n; about B\n[B]\ny=2\n; trailing comment\n\n[C]\nz=3");
  ASSERT_EQ(ini.Write(u"a", u"X", u"10"), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.Write(u"A", u"x", u"10"), IniFile::WriteResult::Unchanged);
  ASSERT_EQ(ini.Write(u"B", u"new", u"n"), IniFile::WriteResult::Written);
  ASSERT_EQ(ini.Write(u"C", u"w", u"4"), IniFile::WriteResult::Written);
  // Section D does not exist, so it is appended after a blank line.
  ASSERT_EQ(ini.Write(u"D", u"v", u"5"), IniFile::WriteResult::Written);
  // Keys keep the spelling of the file, new keys follow the section's last key,
  // the file's own line breaks are reused and a new section is set apart.
  EXPECT_EQ(ini.Bytes(),
            "; header\n[A]\nx=10\n\n; about B\n[B]\ny=2\nnew=n\n; trailing comment\n\n[C]\nz=3\nw=4\n\n[D]\nv=5\n");
}

// With no line break in the file to copy, CRLF is used.
TEST(IniFile, AnEmptyFileGetsWindowsLineBreaks) {
  IniFile ini;
  ini.Parse("");
  ASSERT_EQ(ini.Write(u"S", u"k", u"v"), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nk=v\r\n");
  ASSERT_EQ(ini.Write(u"S", u"k2", u"v2"), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nk=v\r\nk2=v2\r\n");
}

TEST(IniFile, RefusesNamesThatWouldBreakTheFileAndCutValuesAtLineBreaks) {
  IniFile ini;
  ini.Parse("[S]\r\nk=v\r\n");
  // Refused are empty names and names holding ']', '=', a line break, or a leading ';' or '['.
  // Each would end or start a section, a key or a comment.
  const std::pair<std::u16string_view, std::u16string_view> badNames[] = {
      {u"", u"k"},    {u"S", u""},     {u"S]", u"k"}, {u"S\r\n[T", u"k"},
      {u"S", u"a=b"}, {u"S", u"k\nx"}, {u"S", u";k"}, {u"S", u"[k"},
  };
  for (const auto& [section, key] : badNames) {
    EXPECT_EQ(ini.Write(section, key, u"v"), IniFile::WriteResult::InvalidName) << Utf8(section) << "/" << Utf8(key);
  }
  // The value is cut at its first line break, so "[Evil]" never becomes a section.
  ASSERT_EQ(ini.Write(u"S", u"k", u"first\r\n[Evil]\r\nx=y"), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nk=first\r\n");
  EXPECT_EQ(ini.Read(u"Evil", u"x"), std::nullopt);
}

TEST(IniFile, DeleteAndEraseRemoveEveryOccurrence) {
  IniFile ini;
  // Unlike Read, deletion reaches every section of the name in any case. k=5 under [a] goes too.
  // Erasing "a" drops both [A] and [a], with the comment inside [A].
  ini.Parse("[A]\nk=1\nK=2\nkeep=3\n; note\n[B]\nk=4\n[a]\nk=5\nother=6\n");
  EXPECT_TRUE(ini.DeleteKey(u"A", u"k"));
  EXPECT_EQ(ini.Bytes(), "[A]\nkeep=3\n; note\n[B]\nk=4\n[a]\nother=6\n");
  EXPECT_FALSE(ini.DeleteKey(u"A", u"k"));
  EXPECT_FALSE(ini.DeleteKey(u"Missing", u"keep"));
  EXPECT_TRUE(ini.EraseSection(u"a"));
  EXPECT_EQ(ini.Bytes(), "[B]\nk=4\n");
  EXPECT_FALSE(ini.EraseSection(u"A"));
}

TEST(IniFile, DetectsEncodings) {
  struct Case {
    std::string bytes;
    IniEncoding encoding;
  };
  // A byte-order mark decides first. Otherwise, valid UTF-8 with non-ASCII content counts as
  // UTF-8, while plain ASCII and invalid UTF-8 such as a lone 0xE9 count as ANSI. The length of 18
  // keeps the UTF-16 text's zero bytes.
  const Case cases[] = {
      {"[S]\r\nk=plain\r\n", IniEncoding::Ansi},
      {"[S]\r\nk=" + Utf8(u"日本") + "\r\n", IniEncoding::Utf8},
      {"\xEF\xBB\xBF[S]\r\nk=x\r\n", IniEncoding::Utf8Bom},
      {std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0x\0", 18), IniEncoding::Utf16Le},
      {"[S]\r\nk=\xE9t\xE9\r\n", IniEncoding::Ansi},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.Parse(c.bytes);
    EXPECT_EQ(ini.encoding(), c.encoding) << c.bytes;
    EXPECT_TRUE(ini.Read(u"S", u"k").has_value()) << c.bytes;
  }
}

TEST(IniFile, Utf16FilesStayUtf16) {
  IniFile ini;
  ini.Parse(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0x\0", 18));
  // Hangul written to a UTF-16 file needs no change of encoding, and reparsing the output returns
  // both values.
  ASSERT_EQ(ini.Write(u"S", u"j", kNonAnsiText), IniFile::WriteResult::Written);
  IniFile again;
  again.Parse(ini.Bytes());
  EXPECT_EQ(again.encoding(), IniEncoding::Utf16Le);
  EXPECT_EQ(again.Read(u"S", u"k"), u"x");
  EXPECT_EQ(again.Read(u"S", u"j"), kNonAnsiText);
}

TEST(IniFile, AnAnsiFileBecomesUtf8OnlyForTextWithoutAnAnsiForm) {
  const std::string ansi = platform::WideToAnsi(AnsiText());
  IniFile ini;
  ini.Parse("[S]\r\nold=" + ansi + "\r\n");
  ASSERT_EQ(ini.encoding(), IniEncoding::Ansi);
  ASSERT_EQ(ini.Read(u"S", u"old"), AnsiText());

  // Text with an ANSI form is stored as ANSI bytes. The first value without one turns the whole
  // file into UTF-8, including the earlier values.
  ASSERT_EQ(ini.Write(u"S", u"ansi", AnsiText()), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.encoding(), IniEncoding::Ansi);
  EXPECT_EQ(ini.Bytes(), "[S]\r\nold=" + ansi + "\r\nansi=" + ansi + "\r\n");

  ASSERT_EQ(ini.Write(u"S", u"wide", kNonAnsiText), IniFile::WriteResult::Written);
  EXPECT_EQ(ini.encoding(), IniEncoding::Utf8);
  const std::string utf8 = Utf8(AnsiText());
  EXPECT_EQ(ini.Bytes(), "[S]\r\nold=" + utf8 + "\r\nansi=" + utf8 + "\r\nwide=" + Utf8(kNonAnsiText) + "\r\n");
}

TEST(IniFile, ReadsUtf8LinesInAnAnsiFile) {
  // An ANSI file where another writer stored one value as UTF-8: each value
  // is read in the form it survives in.
  const std::string ansi = platform::WideToAnsi(AnsiText());
  IniFile ini;
  ini.Parse("[S]\r\na=" + ansi + "\r\nu=" + Utf8(kNonAnsiText) + "\r\n");
  EXPECT_EQ(ini.encoding(), IniEncoding::Ansi);
  EXPECT_EQ(ini.Read(u"S", u"a"), AnsiText());
  EXPECT_EQ(ini.Read(u"S", u"u"), kNonAnsiText);
}

// ---- the settings file

TEST_F(SettingsFileTest, WritesBesideTheExecutableAndReadsBack) {
  // With no file anywhere, the first write creates the file beside the executable and leaves
  // application data untouched.
  SettingsFile settings = MakeSettings();
  EXPECT_EQ(settings.ExeDirFile(), ExeIni().u16string());
  EXPECT_EQ(settings.AppDataFile(), AppDataIni().u16string());
  settings.WriteSetting(u"SET", u"LogLines", u"500");
  EXPECT_EQ(ReadBytes(ExeIni()), "[SET]\r\nLogLines=500\r\n");
  EXPECT_EQ(settings.ReadSetting(u"set", u"loglines"), u"500");
  EXPECT_FALSE(settings.SettingsInAppData);
  EXPECT_FALSE(fs::exists(AppDataIni()));
}

TEST_F(SettingsFileTest, RoundTripKeepsTheRestOfTheFile) {
  const std::string original = "; my settings\r\n[SET]\r\nPlayHotKey=1,2\r\n\r\n[LUNCHMENU]\r\nT1=Notes\r\n";
  WriteBytes(ExeIni(), original);
  SettingsFile settings = MakeSettings();
  settings.WriteSetting(u"SET", u"PlayHotKey", u"5,1");
  settings.WriteSetting(u"LUNCHMENU", u"S1", u"notes.kbs");
  // Comments, blank lines and other sections survive the rewrites. The new key S1 follows T1, the
  // last key of its section.
  EXPECT_EQ(ReadBytes(ExeIni()),
            "; my settings\r\n[SET]\r\nPlayHotKey=5,1\r\n\r\n[LUNCHMENU]\r\nT1=Notes\r\nS1=notes.kbs\r\n");
  EXPECT_EQ(settings.ReadSetting(SettingId::PlayHotKey), u"5,1");
}

TEST_F(SettingsFileTest, DeleteAndEraseLeaveOtherSectionsAlone) {
  WriteBytes(ExeIni(),
             "[SET]\r\nSetFile=a.kbs\r\nStopForm=1\r\n[EXTR_SECTION]\r\nCOM_REFILE=x\r\n[SCHEDULE]\r\nS1=b\r\n");
  SettingsFile settings = MakeSettings();
  // DeleteSetting removes only SetFile from SET. EraseSettingSection drops EXTR_SECTION with its
  // key, so ComReFile then reads empty.
  settings.DeleteSetting(SettingId::SetFile);
  settings.EraseSettingSection(kSectionExtra);
  EXPECT_EQ(ReadBytes(ExeIni()), "[SET]\r\nStopForm=1\r\n[SCHEDULE]\r\nS1=b\r\n");
  EXPECT_EQ(settings.ReadSetting(SettingId::SetFile), u"");
  EXPECT_EQ(settings.ReadSetting(SettingId::ComReFile), u"");
}

TEST_F(SettingsFileTest, AMissingFileReadsEmptyAndIsNotCreatedByDeletes) {
  SettingsFile settings = MakeSettings();
  EXPECT_EQ(settings.ReadSetting(u"SET", u"LogLines"), u"");
  // Deleting or erasing in a missing file creates neither file.
  settings.DeleteSetting(u"SET", u"LogLines");
  settings.EraseSettingSection(u"SET");
  EXPECT_FALSE(fs::exists(ExeIni()));
  EXPECT_FALSE(fs::exists(AppDataIni()));
  EXPECT_FALSE(settings.AnySettingsFileExists());
}

TEST_F(SettingsFileTest, AbsentKeysHaveTheirDefaults) {
  SettingsFile settings = MakeSettings();
  const std::pair<SettingId, std::u16string_view> defaults[] = {
      {SettingId::PlayHotKey, u"1,2"},
      {SettingId::StopHotKey, u"2,2"},
      {SettingId::RecHotKey, u"3,2"},
      {SettingId::TrayHotKey, u"14,5"},
      {SettingId::LunchMenuHotKey, u"14,0"},
      {SettingId::LogLines, u"200"},
      {SettingId::DefaultFont, u","},
      {SettingId::StopForm, u"0"},
      {SettingId::LaunchMenuPosition, u"0,0"},
      {SettingId::MaxNumber, u"40"},
      {SettingId::LogPath, u""},
      {SettingId::SetFile, u""},
  };
  for (const auto& [id, expected] : defaults) {
    EXPECT_EQ(settings.ReadSettingOrDefault(id), expected) << Utf8(SettingKeyOf(id).key);
  }
  // Position depends on the screen size. 1920 by 1080 gives 1680,940, which is 240 and 140 less.
  EXPECT_EQ(SettingDefault(SettingId::Position, 1920, 1080), u"1680,940");
}

TEST_F(SettingsFileTest, StartDefaultsFillOnlyEmptyKeys) {
  WriteBytes(ExeIni(), "[SET]\r\nPlayHotKey=7,1\r\nLogLines=\r\n");
  SettingsFile settings = MakeSettings();
  // A default is written only where the key is missing or empty. PlayHotKey keeps 7,1, the empty
  // LogLines gets 200, and Position for 1280 by 1024 is 1040 and 884.
  WriteStartDefaults(settings, exeDir_.u16string(), 1280, 1024, Language::English, false);
  EXPECT_EQ(settings.ReadSetting(SettingId::PlayHotKey), u"7,1");
  EXPECT_EQ(settings.ReadSetting(SettingId::LogLines), u"200");
  EXPECT_EQ(settings.ReadSetting(SettingId::Position), u"1040,884");
  EXPECT_EQ(settings.ReadSetting(SettingId::LaunchMenuPosition), u"0,0");
  EXPECT_EQ(settings.ReadSetting(SettingId::MaxNumber), u"40");
  EXPECT_EQ(settings.ReadSetting(SettingId::SetFile), u"");
  EXPECT_EQ(settings.ReadSetting(u"LUNCHMENU", u"T1"), u"");
}

TEST_F(SettingsFileTest, TheFirstJapaneseStartOffersTheSample) {
  fs::create_directories(exeDir_ / "sample");
  WriteBytes(exeDir_ / "sample" / fs::path(u"サンプル.KBS"), "PRINT 1\r\n");
  SettingsFile settings = MakeSettings();
  // In Japanese with the last argument true, the sample file is added as launch-menu entry 1, with
  // a path relative to the executable's folder. Once the settings file is deleted, the same call
  // in English adds nothing.
  WriteStartDefaults(settings, exeDir_.u16string(), 800, 600, Language::Japanese, true);
  EXPECT_EQ(settings.ReadSetting(u"LUNCHMENU", u"T1"), u"サンプル");
  EXPECT_EQ(settings.ReadSetting(u"LUNCHMENU", u"S1"), u".\\sample\\サンプル.KBS");

  fs::remove(ExeIni());
  WriteStartDefaults(settings, exeDir_.u16string(), 800, 600, Language::English, true);
  EXPECT_EQ(settings.ReadSetting(u"LUNCHMENU", u"T1"), u"");
}

TEST_F(SettingsFileTest, AnAnsiSettingsFileTurnsUtf8ForTextWithoutAnAnsiForm) {
  const std::string ansi = platform::WideToAnsi(AnsiText());
  WriteBytes(ExeIni(), "[SET]\r\nLogPath=" + ansi + "\r\n");
  SettingsFile settings = MakeSettings();
  EXPECT_EQ(settings.ReadSetting(SettingId::LogPath), AnsiText());
  // T1 stays ANSI, and a new section is set apart by a blank line. T2 turns the file to UTF-8, and
  // LogPath still reads back the same text afterwards.
  settings.WriteSetting(u"LUNCHMENU", u"T1", AnsiText());
  EXPECT_EQ(ReadBytes(ExeIni()), "[SET]\r\nLogPath=" + ansi + "\r\n\r\n[LUNCHMENU]\r\nT1=" + ansi + "\r\n");
  settings.WriteSetting(u"LUNCHMENU", u"T2", kNonAnsiText);
  const std::string utf8 = Utf8(AnsiText());
  EXPECT_EQ(ReadBytes(ExeIni()),
            "[SET]\r\nLogPath=" + utf8 + "\r\n\r\n[LUNCHMENU]\r\nT1=" + utf8 + "\r\nT2=" + Utf8(kNonAnsiText) + "\r\n");
  EXPECT_EQ(settings.ReadSetting(SettingId::LogPath), AnsiText());
  EXPECT_EQ(settings.ReadSetting(u"LUNCHMENU", u"T2"), kNonAnsiText);
}

TEST_F(SettingsFileTest, AByteOrderMarkIsDroppedOnFirstUse) {
  const std::string body = "[SET]\r\nLogPath=" + Utf8(kNonAnsiText) + "\r\n";
  WriteBytes(ExeIni(), "\xEF\xBB\xBF" + body);
  SettingsFile settings = MakeSettings();
  // The first read rewrites a file that has a byte-order mark as the same UTF-8 text without it.
  EXPECT_EQ(settings.ReadSetting(SettingId::LogPath), kNonAnsiText);
  EXPECT_EQ(ReadBytes(ExeIni()), body);
}

TEST_F(SettingsFileTest, ReadsFindTheApplicationDataCopyWhenTheExecutablesFolderHasNone) {
  fs::create_directories(appData_);
  WriteBytes(AppDataIni(), "[SET]\r\nLogLines=300\r\n");
  SettingsFile settings = MakeSettings();
  // With only the application-data copy present, reads use it and SettingsInAppData becomes true.
  // Later writes go there, and no file is created beside the executable.
  EXPECT_EQ(settings.ReadSetting(SettingId::LogLines), u"300");
  EXPECT_TRUE(settings.SettingsInAppData);
  settings.WriteSetting(SettingId::StopForm, u"1");
  EXPECT_EQ(ReadBytes(AppDataIni()), "[SET]\r\nLogLines=300\r\nStopForm=1\r\n");
  EXPECT_FALSE(fs::exists(ExeIni()));
}

TEST_F(SettingsFileTest, AReadOnlySettingsFileMovesToApplicationData) {
  const std::string original = "; keep me\r\n[SET]\r\nLogLines=300\r\n";
  WriteBytes(ExeIni(), original);
  MakeReadOnly(ExeIni());
  SettingsFile settings = MakeSettings();
  // ProbeSettingsWritable finds the executable's file read-only. It copies the file byte for byte
  // into application data and switches to the copy, leaving the original as it was.
  ProbeSettingsWritable(settings);
  EXPECT_TRUE(settings.SettingsInAppData);
  EXPECT_EQ(ReadBytes(ExeIni()), original);
  EXPECT_EQ(ReadBytes(AppDataIni()), original);

  settings.WriteSetting(SettingId::StopForm, u"1");
  EXPECT_EQ(ReadBytes(ExeIni()), original);
  EXPECT_EQ(ReadBytes(AppDataIni()), "; keep me\r\n[SET]\r\nLogLines=300\r\nStopForm=1\r\n");

  // The next start finds the settings where they went.
  SettingsFile nextStart = MakeSettings();
  // The flag is set from whether the copy exists before the first read, so StopForm comes from
  // application data.
  nextStart.SettingsInAppData = fs::exists(AppDataIni());
  EXPECT_EQ(nextStart.ReadSetting(SettingId::StopForm), u"1");
}

TEST_F(SettingsFileTest, AnUnwritableFolderMovesTheSettingsToApplicationData) {
  // A file where the executable's folder should be: nothing can be created in it.
  WriteBytes(root_ / "notafolder", "x");
  SettingsFile settings((root_ / "notafolder").u16string(), u"kobu.exe", appData_.u16string());
  // KOBU.INI cannot be created under a path that is a file. The write goes to application data
  // instead and creates that folder.
  settings.WriteSetting(u"SET", u"LogLines", u"250");
  EXPECT_TRUE(settings.SettingsInAppData);
  EXPECT_EQ(ReadBytes(AppDataIni()), "[SET]\r\nLogLines=250\r\n");
  EXPECT_EQ(settings.ReadSetting(u"SET", u"LogLines"), u"250");
}

TEST_F(SettingsFileTest, EmbeddedScriptsWriteNothingUnlessForced) {
  SettingsFile settings = MakeSettings();
  // EmbedNoWrite blocks writes to the settings file. The fifth argument forces one, and a write to
  // an explicitly named file still takes place.
  settings.EmbedNoWrite = true;
  settings.WriteSetting(u"SET", u"LogLines", u"250");
  EXPECT_FALSE(fs::exists(ExeIni()));
  settings.WriteSetting(u"SET", u"LogLines", u"250", {}, true);
  EXPECT_EQ(settings.ReadSetting(u"SET", u"LogLines"), u"250");
  const fs::path other = root_ / "other.ini";
  settings.WriteSetting(u"S", u"k", u"v", other.u16string());
  EXPECT_EQ(ReadBytes(other), "[S]\r\nk=v\r\n");
}

TEST_F(SettingsFileTest, NamedFilesResolveAgainstTheCurrentDirectoryAndNeverFallBack) {
  const std::u16string saved = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeCurrentDirectory(exeDir_.u16string()));
  SettingsFile settings = MakeSettings();
  // Relative names, with or without ".\\" or "../", resolve against the current directory at the
  // time of the write. The directory is restored before the files are read back.
  settings.WriteSetting(u"S", u"k", u"v", u"script.ini");
  settings.WriteSetting(u"S", u"k", u"w", u".\\dot.ini");
  settings.WriteSetting(u"S", u"k", u"p", u"../parent.ini");
  EXPECT_EQ(settings.ReadSetting(u"S", u"k", u"script.ini"), u"v");
  ASSERT_TRUE(platform::ChangeCurrentDirectory(saved));
  EXPECT_EQ(ReadBytes(exeDir_ / "script.ini"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(ReadBytes(exeDir_ / "dot.ini"), "[S]\r\nk=w\r\n");
  EXPECT_EQ(ReadBytes(root_ / "parent.ini"), "[S]\r\nk=p\r\n");

  // A named file that cannot be written keeps its content; nothing moves.
  const fs::path locked = root_ / "locked.ini";
  WriteBytes(locked, "[S]\r\nk=old\r\n");
  MakeReadOnly(locked);
  // A read-only named file keeps its content, and the write does not trigger the move to
  // application data.
  settings.WriteSetting(u"S", u"k", u"new", locked.u16string());
  EXPECT_EQ(ReadBytes(locked), "[S]\r\nk=old\r\n");
  EXPECT_FALSE(settings.SettingsInAppData);
  EXPECT_FALSE(fs::exists(AppDataIni()));
}

#ifdef _WIN32
TEST_F(SettingsFileTest, AFileHeldByAnotherProgramIsWaitedFor) {
  WriteBytes(ExeIni(), "[SET]\r\nLogLines=300\r\n");
  int held = -1;
  // Opening with _SH_DENYRW holds the file, so the settings code's own opens fail while the handle
  // is held.
  ASSERT_EQ(_wsopen_s(&held, ExeIni().c_str(), _O_RDONLY, _SH_DENYRW, 0), 0);
  SettingsFile settings = MakeSettings();
  int pumps = 0;
  // The other program lets go while the messages are processed after the first failed attempt.
  settings.SetMessagePump([&] {
    if (++pumps == 1) _close(held);
  });
  // A no-op sleep lets the retries run without waiting.
  settings.SetSleep([](unsigned) {});
  EXPECT_EQ(settings.ReadSetting(SettingId::LogLines), u"300");
  EXPECT_EQ(pumps, 20);
}
#endif

// ---- value helpers

TEST(SettingValues, PiecesFlagsAndScheduleCount) {
  // SettingPieces trims each comma-separated piece and drops the empty ones. SettingFlag is true
  // only when the first non-empty piece is exactly "1".
  EXPECT_EQ(SettingPieces(u" 14 ,, 5 "), (std::vector<std::u16string>{u"14", u"5"}));
  EXPECT_EQ(SettingPieces(u","), std::vector<std::u16string>{});
  const std::pair<std::u16string_view, bool> flags[] = {
      {u"1", true}, {u" 1,0", true}, {u",1", true}, {u"10", false}, {u"0,1", false}, {u"", false},
  };
  for (const auto& [text, on] : flags) EXPECT_EQ(SettingFlag(text), on) << Utf8(text);
  // Empty, non-numeric and too-small counts give 40, and anything above 400 is capped at 400, even
  // a number too long for an int.
  const std::pair<std::u16string_view, int> counts[] = {
      {u"", 40}, {u"12", 40}, {u"100", 100}, {u"401", 400}, {u"abc", 40}, {u"99999999999999999999", 400},
  };
  for (const auto& [text, count] : counts) EXPECT_EQ(ScheduleEntryCount(text), count) << Utf8(text);
  // Keys are built as "S" with the entry, "-C" with the second number, and "M" with the timer
  // number.
  EXPECT_EQ(LaunchSubStartKey(3, 12), u"S3-C12");
  EXPECT_EQ(ScheduleTimerKey(40), u"M40");
}

}  // namespace
}  // namespace kobu
