#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "builtins/file_fields.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "shell/settings_file.h"
#include "test_files.h"
#include "test_host.h"

namespace kobu {
namespace {

namespace fs = std::filesystem;

using testing::ReadBytes;
using testing::Utf8;
using testing::WriteBytes;

// A script path for a file of the test folder, as a script literal.
std::u16string Literal(const fs::path& path) {
  std::u16string text = u"\"";
  text += path.u16string();
  text += u"\"";
  return text;
}

class FileBuiltinsTest : public ::testing::Test {
 protected:
  FileBuiltinsTest() : engine(host, Language::English) {
    InstallBuiltinLibrary(engine);
    // Waits between attempts on a held file pass on the test's clock.
    engine.FileRetry.sleep = [this](unsigned milliseconds) {
      waited += milliseconds;
      if (onWait) onWait();
    };
  }
  ~FileBuiltinsTest() override { engine.EndRun(); }

  ScriptValue Call(std::u16string_view name, std::u16string_view arguments) {
    ScriptValue result = ScriptValue::Int32(0);
    DispatchBuiltin(engine, LookupBuiltin(name), arguments, engine.GlobalFrame, result);
    return result;
  }
  std::string CallText(std::u16string_view name, std::u16string_view arguments) {
    return Utf8(ValueToText(Call(name, arguments)));
  }
  int Open(const fs::path& path, std::u16string_view mode) {
    std::u16string arguments = Literal(path) + u", " + std::u16string(mode);
    return static_cast<int>(Call(u"FOPEN", arguments).NumberValue());
  }
  std::u16string Id(int id) { return platform::Utf8ToWide(std::to_string(id)); }
  std::string LastError() const { return host.messages.empty() ? std::string() : host.messages.back().text; }

  // Removed last: the engine closes its files first.
  testing::TempFolder temp;
  fs::path folder = temp.path();
  testing::TestHost host;
  TUScript engine;
  unsigned waited = 0;           // milliseconds waited for held files
  std::function<void()> onWait;  // what another program does meanwhile
};

// ---- encodings

struct WriteCase {
  const char16_t* mode;
  std::string expected;  // bytes of the file after writing "A" and "ü"
};

TEST_F(FileBuiltinsTest, WriteModesChooseTheEncoding) {
  const WriteCase cases[] = {
      {u"F_WRITE", "A\r\n\xFC\r\n"},       // automatic: ANSI holds the text
      {u"F_WRITE1", "A\r\n\xFC\r\n"},      // ANSI
      {u"F_WRITE8", "A\r\n\xC3\xBC\r\n"},  // UTF-8
      {u"F_WRITE8B",
       "\xEF\xBB\xBF"
       "A\r\n\xC3\xBC\r\n"},  // UTF-8 with BOM
      {u"F_WRITE16", std::string("\xFF\xFE"
                                 "A\0\r\0\n\0\xFC\0\r\0\n\0",
                                 14)},  // UTF-16LE
      {u"F_WRITE + F_NOCR", "A\r\n\xFC"},
      {u"F_WRITE + F_WRITE8 + F_WRITE16", std::string("\xFF\xFE"
                                                      "A\0\r\0\n\0\xFC\0\r\0\n\0",
                                                      14)},
  };
  if (platform::AnsiCodePage() != 1252) GTEST_SKIP() << "expects the Western code page";
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(Utf8(c.mode));
    const fs::path path = folder / "out.txt";
    const int id = Open(path, c.mode);
    ASSERT_EQ(id, 1);
    Call(u"FPUT", Id(id) + u", \"A\"");
    Call(u"FPUT", Id(id) + u", \"ü\"");
    EXPECT_EQ(CallText(u"FCLOSE", Id(id)), "1");
    EXPECT_EQ(ReadBytes(path), c.expected);
  }
}

// F_WRITE writes a file back in the encoding it was read in.
TEST_F(FileBuiltinsTest, WriteKeepsTheEncodingReadIn) {
  const std::string files[] = {
      std::string("\xFF\xFE"
                  "x\0\r\0\n\0",
                  8),
      "\xEF\xBB\xBF"
      "x\r\n",
      "\xC3\xA9x\r\n",
  };
  for (const std::string& original : files) {
    const fs::path path = folder / "keep.txt";
    WriteBytes(path, original);
    const int id = Open(path, u"F_READ + F_WRITE");
    ASSERT_GT(id, 0);
    Call(u"FPUT", Id(id) + u", \"y\"");
    Call(u"FCLOSE", Id(id));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 2), original.substr(0, 2));
    EXPECT_EQ(bytes.size(), original.size() + (original[0] == '\xFF' ? 6 : 3));
  }
}

// ---- exclusive use

TEST_F(FileBuiltinsTest, ExclusiveFileIsHeldUntilClosed) {
  const fs::path path = folder / "held.txt";
  WriteBytes(path, "one\r\n");
  const int id = Open(path, u"F_READ + F_WRITE + F_EXCLUSIVE");
  ASSERT_EQ(id, 1);
  EXPECT_EQ(CallText(u"FGET", Id(id) + u", 1"), "one");
  // Nobody else gets it, not even this program through another slot.
  platform::ExclusiveFile other;
  EXPECT_FALSE(other.Open(path.u16string(), false, false));
  EXPECT_EQ(Open(path, u"F_READ"), -1);
  EXPECT_EQ(Open(path, u"F_EXCLUSIVE"), -1);
  Call(u"FPUT", Id(id) + u", \"two\"");
  EXPECT_EQ(CallText(u"FCLOSE", Id(id)), "1");
  EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
  EXPECT_TRUE(other.Open(path.u16string(), true, false));
}

TEST_F(FileBuiltinsTest, ExclusiveWriteCreatesAMissingFileAtOnce) {
  const fs::path path = folder / "new.txt";
  const int id = Open(path, u"F_WRITE + F_EXCLUSIVE");
  ASSERT_EQ(id, 1);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(Open(path, u"F_READ"), -1);
  Call(u"FCLOSE", Id(id));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(Open(folder / "absent.txt", u"F_EXCLUSIVE"), -1);
}

// A script's open files are released by the end of the run, unwritten.
TEST_F(FileBuiltinsTest, EndRunReleasesOpenFilesWithoutWriting) {
  const fs::path path = folder / "left.txt";
  WriteBytes(path, "old\r\n");
  const int id = Open(path, u"F_READ + F_WRITE + F_EXCLUSIVE");
  ASSERT_EQ(id, 1);
  Call(u"FPUT", Id(id) + u", \"new\", 1");
  engine.EndRun();
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  platform::ExclusiveFile other;
  EXPECT_TRUE(other.Open(path.u16string(), true, false));
}

// Another program holds the file for a moment: FOPEN waits for it with the
// messages processed, and opens it once it is let go.
TEST_F(FileBuiltinsTest, FileHeldForAMomentIsOpenedOnceReleased) {
  const fs::path path = folder / "held.txt";
  WriteBytes(path, "one\r\n");
  for (const std::u16string_view mode : {u"F_READ", u"F_READ + F_WRITE + F_EXCLUSIVE"}) {
    platform::ExclusiveFile other;
    ASSERT_TRUE(other.Open(path.u16string(), true, false));
    int waits = 0;
    onWait = [&] {
      if (++waits == 2) other.Close();
    };
    waited = 0;
    const long pumps = host.pumpCount;
    const int id = Open(path, mode);
    EXPECT_EQ(id, 1) << Utf8(mode);
    EXPECT_EQ(waited, 2u * 80) << Utf8(mode);
    EXPECT_GT(host.pumpCount, pumps) << Utf8(mode);
    EXPECT_EQ(CallText(u"FGET", Id(id) + u", 1"), "one");
    Call(u"FCLOSE", Id(id));
  }
  EXPECT_TRUE(host.messages.empty());
}

// ---- failing writes

class ReadOnlyFileTest : public FileBuiltinsTest {
 protected:
  void SetUp() override {
    path = folder / "locked.txt";
    WriteBytes(path, "keep\r\n");
    testing::MakeReadOnly(path);
  }
  fs::path path;
};

TEST_F(ReadOnlyFileTest, OpeningForReadAndWriteFails) {
  EXPECT_EQ(Open(path, u"F_READ + F_WRITE"), -1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(Open(path, u"F_READ"), 1);
}

TEST_F(ReadOnlyFileTest, CloseReportsAndKeepsTheOldContent) {
  const int id = Open(path, u"F_WRITE");
  ASSERT_EQ(id, 1);
  Call(u"FPUT", Id(id) + u", \"replaced\"");
  EXPECT_EQ(CallText(u"FCLOSE", Id(id)), "0");
  EXPECT_EQ(waited, 9u * 80);  // ten attempts
  EXPECT_EQ(LastError(), Utf8(path.u16string()) + "：Can't be written in");
  EXPECT_EQ(ReadBytes(path), "keep\r\n");
  // The slot is free again, and a quiet FCLOSE says nothing.
  host.messages.clear();
  engine.RunFailed = false;
  ASSERT_EQ(Open(path, u"F_WRITE"), 1);
  EXPECT_EQ(CallText(u"FCLOSE", u"1, TRUE"), "0");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReadOnlyFileTest, WriteIniThatFailsIsReported) {
  const fs::path ini = folder / "locked.ini";
  WriteBytes(ini, "[S]\r\nK=1\r\n");
  testing::MakeReadOnly(ini);
  Call(u"WRITEINI", u"\"S\", \"K\", \"2\", " + Literal(ini));
  EXPECT_EQ(LastError(), Utf8(ini.u16string()) + "：Can't be written in");
  EXPECT_EQ(ReadBytes(ini), "[S]\r\nK=1\r\n");
  host.messages.clear();
  engine.RunFailed = false;
  // Writing the value the file already holds changes nothing and is no failure.
  Call(u"WRITEINI", u"\"S\", \"K\", \"1\", " + Literal(ini));
  EXPECT_TRUE(host.messages.empty());
}

// ---- INI files without a name

// Without a file the INI built-ins use the main window's caption with .INI in
// the current directory; a script embedded in the executable uses the
// program's own settings file instead.
TEST_F(FileBuiltinsTest, IniWithoutFileFollowsTheCaptionOrTheSettings) {
  const std::u16string previous = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeCurrentDirectory(folder.u16string()));
  engine.MainCaption = u"demo.kbs";
  Call(u"WRITEINI", u"\"S\", \"K\", \"12\"");
  EXPECT_EQ(CallText(u"READINI", u"\"S\", \"K\", \"demo\""), "12");
  EXPECT_TRUE(fs::exists(folder / "demo.INI") || fs::exists(folder / "demo.ini"));

  SettingsFile settings(folder.u16string(), u"kobu.exe", (folder / "appdata").u16string());
  engine.OwnSettings = &settings;
  engine.RunsEmbeddedScript = true;
  Call(u"WRITEINI", u"\"S\", \"K\", \"embedded\"");
  EXPECT_EQ(Utf8(settings.ReadSetting(u"S", u"K")), "embedded");
  EXPECT_EQ(CallText(u"READINI", u"\"S\", \"K\""), "embedded");
  Call(u"DELETEINI", u"\"S\", \"K\"");
  EXPECT_EQ(Utf8(settings.ReadSetting(u"S", u"K")), "");
  EXPECT_EQ(CallText(u"READINI", u"\"S\", \"K\", \"demo.INI\""), "12");
  engine.OwnSettings = nullptr;
  EXPECT_TRUE(host.messages.empty());
  ASSERT_TRUE(platform::ChangeCurrentDirectory(previous));
}

// ---- GETDIR orders

TEST_F(FileBuiltinsTest, GetdirOrdersBySizeAndTimeKeepingNameOrderOnTies) {
  struct File {
    const char* name;
    std::size_t size;
    int age;  // hours before now
  };
  // Sizes tie for b and c; times tie for a and d.
  const File files[] = {{"d.txt", 7, 5}, {"C.txt", 3, 1}, {"a.txt", 9, 5}, {"b.txt", 3, 2}};
  const auto now = fs::file_time_type::clock::now();
  for (const File& file : files) {
    WriteBytes(folder / file.name, std::string(file.size, 'x'));
    fs::last_write_time(folder / file.name, now - std::chrono::hours(file.age));
  }
  const auto listing = [&](std::u16string_view order) {
    Call(u"GETDIR", Literal(folder) + u", \"*.txt\", 0, " + std::u16string(order));
    std::string names;
    for (int i = 0; i < 4; ++i) {
      names += Utf8(ValueToText(engine.GetValue(u"GETDIR_FILES[" + Id(i) + u"]", engine.GlobalFrame)));
      names += ' ';
    }
    return names;
  };
  EXPECT_EQ(listing(u"0"), "a.txt b.txt C.txt d.txt ");
  EXPECT_EQ(listing(u"1"), "b.txt C.txt d.txt a.txt ");
  EXPECT_EQ(listing(u"3"), "a.txt d.txt b.txt C.txt ");
}

// ---- comma text

TEST(CommaText, ReadsAsStringListsDo) {
  const struct {
    std::u16string_view line;
    std::vector<std::u16string> entries;
  } cases[] = {
      {u"a,b", {u"a", u"b"}},
      {u"a b", {u"a", u"b"}},
      {u" \"x, y\" ,z", {u"x, y", u"z"}},
      {u"\"say \"\"hi\"\"\",", {u"say \"hi\"", u""}},
      {u",a,,b", {u"", u"a", u"", u"b"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.line));
    EXPECT_EQ(ParseCommaText(c.line), c.entries);
  }
}

TEST(CommaText, WritesWhatItReadsBack) {
  const std::vector<std::u16string> entries = {u"plain", u"two words", u"", u"q\"uote", u"a,b"};
  EXPECT_EQ(Utf8(ToCommaText(entries)), "plain,\"two words\",,\"q\"\"uote\",\"a,b\"");
  EXPECT_EQ(ParseCommaText(ToCommaText(entries)), entries);
  EXPECT_EQ(Utf8(ToCommaText({u""})), "\"\"");
  EXPECT_EQ(Utf8(ToTabText({u"a,1", u"b"})), "a,1\tb");
  EXPECT_EQ(ParseTabText(u"a,1\t\tb"), (std::vector<std::u16string>{u"a,1", u"", u"b"}));
}

}  // namespace
}  // namespace kobu
