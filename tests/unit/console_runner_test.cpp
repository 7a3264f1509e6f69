/*
 * Tests the console front end. ParseConsoleArguments turns command-line words into ConsoleOptions.
 * RunConsoleScript runs a script file, sends PRINT lines and error text to two separate streams,
 * and returns the process status. The fixture gives each test its own temporary folder, writes
 * script files into it, and passes two tmpfile streams that are read back after the run. The
 * runner changes the current directory to the script's folder, so SetUp saves the directory and
 * TearDown restores it before deleting the folder.
 */
#include "shell/console_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {
namespace {

std::string U(std::u16string_view text) { return platform::WideToUtf8(text); }

// Options are read only up to the first non-option word. That word is the script, and everything
// after it, even "--check", becomes a parameter. A missing script, an unknown language or an
// unknown option fails with the usage text.
TEST(ConsoleRunnerArguments, OptionsComeBeforeTheScript) {
  struct Case {
    std::vector<std::u16string> arguments;
    bool ok;
    bool checkOnly;
    bool noDialogs;
    std::optional<Language> language;
    const char* script;
    std::vector<std::u16string> parameters;
  };
  const Case cases[] = {
      {{u"a.kbs"}, true, false, false, std::nullopt, "a.kbs", {}},
      {{u"--check", u"--lang=ja", u"--no-dialogs", u"a.kbs", u"x", u"--check"},
       true,
       true,
       true,
       Language::Japanese,
       "a.kbs",
       {u"x", u"--check"}},
      {{u"--lang=en", u"日本.kbs", u"引数"}, true, false, false, Language::English, "日本.kbs", {u"引数"}},
      {{}, false, false, false, std::nullopt, "", {}},
      {{u"--check"}, false, true, false, std::nullopt, "", {}},
      {{u"--lang=fr", u"a.kbs"}, false, false, false, std::nullopt, "", {}},
      {{u"--bogus", u"a.kbs"}, false, false, false, std::nullopt, "", {}},
  };
  for (const Case& c : cases) {
    // Each case is labelled by its first argument, or "(none)" when there are no arguments.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : U(c.arguments[0]));
    ConsoleOptions options;
    std::u16string error;
    // On a mismatch the parser's error text is printed.
    ASSERT_EQ(ParseConsoleArguments(c.arguments, options, error), c.ok) << U(error);
    if (!c.ok) {
      EXPECT_NE(U(error).find("usage: kobuc"), std::string::npos);
      continue;
    }
    EXPECT_EQ(options.checkOnly, c.checkOnly);
    EXPECT_EQ(options.noDialogs, c.noDialogs);
    EXPECT_EQ(options.language, c.language);
    EXPECT_EQ(U(options.script), c.script);
    EXPECT_EQ(options.parameters, c.parameters);
  }
}

// Runs a script file through the console runner, capturing both streams.
class ConsoleRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed with the test name, so each test writes to its
    // own folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("kobu_console_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    saved_ = platform::CurrentDirectory();
  }
  void TearDown() override {
    // The runner makes the script's folder the current directory.
    ASSERT_TRUE(platform::ChangeCurrentDirectory(saved_));
    std::filesystem::remove_all(folder_);
  }

  std::u16string Write(const std::string& name, const std::string& text) {
    // Binary mode writes the text byte for byte. The temporary stream is closed at the end of the
    // statement, so the file is complete before the runner reads it.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    // Returns the full path as UTF-16, the form ConsoleOptions.script takes.
    return platform::Utf8ToWide((folder_ / name).string());
  }

  int Run(ConsoleOptions options) {
    // Read closes both streams after the run.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunConsoleScript(options, out, err);
    output = Read(out);
    errors = Read(err);
    return status;
  }

  static std::string Read(std::FILE* file) {
    std::string text;
    // The runner leaves each stream positioned at its end, so it is rewound before the 4096-byte
    // chunks are read until fread returns 0.
    std::rewind(file);
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    return text;
  }

  ConsoleOptions Options(std::u16string script, std::vector<std::u16string> parameters = {}) {
    ConsoleOptions options;
    // English is fixed so messages can be compared with the English texts.
    options.language = Language::English;
    options.script = std::move(script);
    options.parameters = std::move(parameters);
    return options;
  }

  std::filesystem::path folder_;
  std::u16string saved_;
  std::string output;
  std::string errors;
};

TEST_F(ConsoleRunnerTest, PrintGoesToStandardOutputAsUtf8Lines) {
  // CALL sub(2) runs sub.kbs from the same folder with "2" as its PARAM_STR[0], and UTF-8 text
  // passes through unchanged.
  const std::u16string script = Write("main.kbs", "PRINT \"a\" + PARAM_STR[0]\nPRINT \"日本語\"\nCALL sub(2)\n");
  Write("sub.kbs", "PRINT \"sub \" + PARAM_STR[0]\n");
  EXPECT_EQ(Run(Options(script, {u"b"})), 0);
  EXPECT_EQ(output, "ab\n日本語\nsub 2\n");
  EXPECT_EQ(errors, "");
}

TEST_F(ConsoleRunnerTest, ErrorGoesToStandardErrorAndEndsWithStatusOne) {
  // Status is 1, PRINT 2 is never reached, and standard error gets the message line followed by
  // the location line.
  const std::u16string script = Write("main.kbs", "PRINT 1\nZERO = 0\nX = 1 MOD ZERO\nPRINT 2\n");
  EXPECT_EQ(Run(Options(script)), 1);
  EXPECT_EQ(output, "1\n");
  EXPECT_EQ(errors, "a type isn't correct. or overflow.\nat line 3: X = 1 MOD ZERO\n");
}

TEST_F(ConsoleRunnerTest, ExitExitSetsTheStatus) {
  // EXITEXIT 4 ends the run at once with status 4.
  const std::u16string script = Write("main.kbs", "PRINT 1\nEXITEXIT 4\nPRINT 2\n");
  EXPECT_EQ(Run(Options(script)), 4);
  EXPECT_EQ(output, "1\n");
}

TEST_F(ConsoleRunnerTest, CheckOnlyRunsNothing) {
  // A check-only run of a good script returns 0 and prints nothing. An unknown name fails with 1,
  // and the name appears in the error text.
  const std::u16string good = Write("good.kbs", "PRINT 1\n");
  ConsoleOptions options = Options(good);
  options.checkOnly = true;
  EXPECT_EQ(Run(options), 0);
  EXPECT_EQ(output, "");
  options.script = Write("bad.kbs", "PRINT UNKNOWN_NAME\n");
  EXPECT_EQ(Run(options), 1);
  EXPECT_NE(errors.find("UNKNOWN_NAME"), std::string::npos) << errors;
}

TEST_F(ConsoleRunnerTest, MissingScriptOrCalledFile) {
  // A missing main script and a missing CALLed file both end with status 1 and a "FILE Not Found
  // :" prefix. Nothing is printed, since the CALL is the first line.
  EXPECT_EQ(Run(Options(platform::Utf8ToWide((folder_ / "nothing.kbs").string()))), 1);
  EXPECT_EQ(errors.rfind("FILE Not Found :", 0), 0u) << errors;
  const std::u16string script = Write("main.kbs", "CALL missing.kbs\n");
  EXPECT_EQ(Run(Options(script)), 1);
  EXPECT_EQ(errors.rfind("FILE Not Found :", 0), 0u) << errors;
  EXPECT_EQ(output, "");
}

TEST_F(ConsoleRunnerTest, JapaneseMessages) {
  const std::u16string script = Write("main.kbs", "ZERO = 0\nX = 1 MOD ZERO\n");
  ConsoleOptions options = Options(script);
  options.language = Language::Japanese;
  EXPECT_EQ(Run(options), 1);
  // The Japanese run gives the same status and line, with the Japanese message and location
  // prefix.
  EXPECT_EQ(errors, "型が合っていない or オーバーフロー\n2行目: X = 1 MOD ZERO\n");
}

}  // namespace
}  // namespace kobu
