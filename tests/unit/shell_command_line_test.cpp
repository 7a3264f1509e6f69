/*
 * Checks how the shell reads its start. ParseCommandLine turns the argument list, without the
 * executable, into a start mode, a script text and a second argument. SplitCommandLine cuts a raw
 * command line into arguments. RelaunchCommandLine builds the line a restart uses, and one test
 * feeds that line back through both functions. The script-selection tests then take the script
 * text apart into its file, parameters, repeat count and a path resolved against the executable's
 * directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shell/command_line.h"
#include "shell/script_selection.h"

namespace kobu {
namespace {

// Converts UTF-16 to UTF-8 so that failed expectations print readable text; every comparison here
// goes through it.
std::string U(std::u16string_view text) { return platform::WideToUtf8(text); }

TEST(ShellCommandLine, StartModesAndScriptText) {
  struct Case {
    std::vector<std::u16string> arguments;
    int mode;
    std::u16string scriptArgText;
    std::u16string secondArg;
    bool unavailable;
  };
  // Separate arguments are joined by carriage returns in the script text, and a leading switch is
  // dropped from it. So {"/k", "a.kbs"} gives "a.kbs", while {"a.kbs", "/k"} keeps both as
  // "a.kbs\r/k". Only the recording and conversion switches set the unavailable flag.
  const Case cases[] = {
      {{}, kStartInteractive, u"", u"", false},
      {{u"a.kbs"}, kStartRunOnce, u"a.kbs", u"", false},
      {{u"/k", u"a.kbs"}, kStartHandOver, u"a.kbs", u"", false},
      {{u"/K", u"a.kbs"}, kStartHandOver, u"a.kbs", u"", false},
      {{u"/l", u"a.kbs"}, kStartLoadOnly, u"a.kbs", u"", false},
      {{u"/L", u"a.kbs"}, kStartLoadOnly, u"a.kbs", u"", false},
      // Switches count only first and only in their own spelling.
      {{u"a.kbs", u"/k"}, kStartRunOnce, u"a.kbs\r/k", u"", false},
      {{u"/REC", u"a.kbs"}, kStartRunOnce, u"/REC\ra.kbs", u"", false},
      {{u"a.kbs", u"one", u"two words"}, kStartRunOnce, u"a.kbs\rone\rtwo words", u"", false},
      {{u"/rec", u"out.kbs"}, kStartRecord, u"out.kbs", u"", true},
      // Later arguments of the conversion modes replace the target.
      {{u"/a", u"a.kbs", u"b.kbs", u"c.kbs"}, kStartProtect, u"a.kbs", u"c.kbs", true},
      {{u"/_exe_bild", u"a.kbs", u"out"}, kStartExeBuild, u"a.kbs", u"out", true},
      // The relaunch marker and what follows it are not arguments.
      {{u"KOBU_REBOOT_$2"}, kStartRunOnce, u"", u"", false},
      {{u"a.kbs", u"KOBU_REBOOT_$2", u"x"}, kStartRunOnce, u"a.kbs", u"", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // Labels each case by its first argument only; the empty case needs its own text because
    // front() on an empty vector is undefined.
    const std::string label = c.arguments.empty() ? "(none)" : U(c.arguments.front());
    EXPECT_EQ(line.StartMode, c.mode) << label;
    EXPECT_EQ(U(line.ScriptArgText), U(c.scriptArgText)) << label;
    EXPECT_EQ(U(line.SecondArg), U(c.secondArg)) << label;
    EXPECT_EQ(line.UnavailableSwitch.has_value(), c.unavailable) << label;
  }
  EXPECT_TRUE(ParseCommandLine({u"/kumikomi"}).SkipCreation);
}

TEST(ShellCommandLine, SplitsByTheWindowsRules) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  };
  // Quotes may hold spaces, an empty pair gives an empty argument, and runs of spaces separate
  // only once. Backslashes are literal unless a quote follows them. In the raw text a\\"b c" the
  // two backslashes become one and the quote opens "b c", giving a\b c. A \" gives a literal
  // quote.
  const Case cases[] = {
      {u"\"C:\\Program Files\\kobu.exe\" a.kbs", {u"C:\\Program Files\\kobu.exe", u"a.kbs"}},
      {u"kobu.exe  \"C:\\my dir\\スクリプト 1.kbs\"   -R3", {u"kobu.exe", u"C:\\my dir\\スクリプト 1.kbs", u"-R3"}},
      {u"kobu.exe \"two words\" \"\"", {u"kobu.exe", u"two words", u""}},
      {u"kobu.exe a\\\\\"b c\" d\\e", {u"kobu.exe", u"a\\b c", u"d\\e"}},
      {u"kobu.exe \\\"x\\\"", {u"kobu.exe", u"\"x\""}},
  };
  for (const Case& c : cases) {
    const std::vector<std::u16string> arguments = SplitCommandLine(c.line);
    // Asserted first so that the loop below never indexes past the shorter list.
    ASSERT_EQ(arguments.size(), c.arguments.size()) << U(c.line);
    for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(U(arguments[i]), U(c.arguments[i])) << U(c.line);
  }
}

TEST(ShellCommandLine, RelaunchLineComesBackAsARunWithoutScript) {
  const std::u16string exe = u"C:\\Program Files\\kobu\\kobu.exe";
  EXPECT_EQ(U(RelaunchCommandLine(exe, kStartInteractive)), U(u"\"" + exe + u"\""));
  const std::u16string line = RelaunchCommandLine(exe, kStartRunOnce);
  EXPECT_EQ(U(line), U(u"\"" + exe + u"\" KOBU_REBOOT_$2"));
  std::vector<std::u16string> arguments = SplitCommandLine(line);
  // Drops the executable, since ParseCommandLine takes only the arguments after it.
  arguments.erase(arguments.begin());
  // The marker must come back as a run-once start with an empty script text, so it is never taken
  // as a script name.
  const CommandLine parsed = ParseCommandLine(arguments);
  EXPECT_EQ(parsed.StartMode, kStartRunOnce);
  EXPECT_TRUE(parsed.ScriptArgText.empty());
}

TEST(ShellScriptSelection, ExtensionRule) {
  struct Case {
    std::u16string selection;
    std::u16string result;
  };
  // Text holding ".kbs" in any case is kept as it is. Otherwise the extension of the last name is
  // replaced by ".KBS", or ".KBS" is added. A dot in a directory, as in dir.v2\a, is not taken for
  // an extension.
  const Case cases[] = {
      {u"a", u"a.KBS"},
      {u"a.txt", u"a.KBS"},
      {u"a.kbs", u"a.kbs"},
      {u"dir.v2\\a", u"dir.v2\\a.KBS"},
      // Without ".KBS" anywhere the extension of the whole text changes, arguments and all.
      {u"a one.two", u"a one.KBS"},
      {u"C:\\x\\a.Kbs one", u"C:\\x\\a.Kbs one"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(WithScriptExtension(c.selection)), U(c.result)) << U(c.selection);
}

TEST(ShellScriptSelection, ArgumentsAndRepeatCount) {
  struct Case {
    std::u16string selection;
    bool crSeparated;
    std::u16string file;
    std::vector<std::u16string> params;
    std::int32_t repeat;
  };
  // With crSeparated, the text splits only at carriage returns and empty pieces are skipped.
  // Otherwise it splits at spaces with quotes grouping, and the file runs up to its .kbs. A piece
  // -R or -r followed by a whole, possibly negative, number sets the count and is removed. Pieces
  // such as -Rx, a bare -R or -R3x stay parameters. Without such a piece the count is 0.
  const Case cases[] = {
      {u"a.kbs\rone\rtwo words", true, u"a.kbs", {u"one", u"two words"}, 0},
      {u"C:\\my dir\\日本 語.KBS\r-R3", true, u"C:\\my dir\\日本 語.KBS", {}, 3},
      {u"a.kbs\r-r2\r-Rx\r-R", true, u"a.kbs", {u"-Rx", u"-R"}, 2},
      {u"a.kbs\r\r/k", true, u"a.kbs", {u"/k"}, 0},
      {u"  a.kbs   one  \"two words\" -R5", false, u"a.kbs", {u"one", u"two words"}, 5},
      {u"C:\\my dir\\a b.kbs x", false, u"C:\\my dir\\a b.kbs", {u"x"}, 0},
      {u"a.kbs -R-2 -R3x", false, u"a.kbs", {u"-R3x"}, -2},
      {u"a", false, u"a.KBS", {}, 0},
  };
  for (const Case& c : cases) {
    const ScriptSelectionParts parts = SplitScriptSelection(c.selection, c.crSeparated);
    EXPECT_EQ(U(parts.file), U(c.file)) << U(c.selection);
    EXPECT_EQ(parts.RepeatCount, c.repeat) << U(c.selection);
    ASSERT_EQ(parts.ScriptParams.size(), c.params.size()) << U(c.selection);
    for (std::size_t i = 0; i < c.params.size(); ++i)
      EXPECT_EQ(U(parts.ScriptParams[i]), U(c.params[i])) << U(c.selection);
  }
}

TEST(ShellScriptSelection, NamesRelativeToTheExecutable) {
  struct Case {
    std::u16string name;
    std::u16string path;
  };
  const std::u16string exeDir = u"C:\\tools\\kobu\\";
  const Case cases[] = {
      {u".\\sample\\a.KBS", u"C:\\tools\\kobu\\sample\\a.KBS"},
      {u"./a.KBS", u"C:\\tools\\kobu\\a.KBS"},
      {u"..\\a.KBS", u"C:\\tools\\a.KBS"},
      {u"../x/a.KBS", u"C:\\tools\\x/a.KBS"},
      {u"a.KBS", u"a.KBS"},
      {u"D:\\a.KBS", u"D:\\a.KBS"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(ResolveFromExeDir(c.name, exeDir)), U(c.path)) << U(c.name);
}

}  // namespace
}  // namespace kobu
