/*
 * Tests the path from script text to one program text. PreprocessLine canonicalises each line, and
 * WrapFileBody puts the statements before the first definition into a named procedure.
 * BuildProgramText reads the main script and every CALLed file into a single line list. The
 * fixture's Build reads a data-folder file with ReadScriptFile and hands it to BuildProgramText
 * with the fixture's ProgramFileTimes, so builds in one test share that timing state. Build
 * messages arrive through options.showMessage in messages_, and tests compare them with the
 * expected texts.
 */
#include "engine/program_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/name_list.h"
#include "platform/codepage.h"

namespace kobu {
namespace {

using Lines = std::vector<std::u16string>;

// Turns each '/' into '\\', so a folder path such as "C:/data/x" becomes "C:\\data\\x". That is
// the separator the build writes into CALL lines.
std::u16string Backslashed(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

// KOBU_TEST_DATA is treated as UTF-8 and widened, so it can be joined with the UTF-16 names the
// build uses.
std::u16string DataFolder() { return platform::Utf8ToWide(std::string(KOBU_TEST_DATA) + "/program_text"); }

// Runs PreprocessLine over a file's lines with one state, as a build does.
Lines Preprocess(const Lines& input, bool mainPass = true) {
  // One state serves the whole input, so continuation joins and text blocks carry from line to
  // line. A fresh state per line would break the joining and text-block tests.
  LinePreprocessState state;
  // The module numbering is passed only in the main pass. With a null pointer, MODULE and CLASS
  // lines stay unnumbered.
  ModuleNumbers modules;
  Lines output;
  for (const std::u16string& line : input) {
    // The flag PreprocessLine gets by reference is reset for each line and is never read
    // afterwards.
    bool textBlockBody = false;
    output.push_back(PreprocessLine(line, state, mainPass ? &modules : nullptr, textBlockBody));
  }
  return output;
}

TEST(PreprocessLine, CanonicalisesOneLine) {
  struct Case {
    std::u16string input;
    std::u16string expected;
  };
  // Each pair shows a rule. A '//' inside quotes stays, while one outside cuts the line. Tabs and
  // ideographic spaces outside quotes become single spaces, and the ends are trimmed. A name
  // before a dot is upper-cased, while a member after it keeps its case except in a PROCEDURE
  // header. A comment-only line becomes empty.
  const Case cases[] = {
      {u"  print \"a // b\" // comment", u"PRINT \"a // b\""},
      {u"\tx\u3000=\t\"a\tb\u3000c\"\u3000", u"X = \"a\tb\u3000c\""},
      {u"obj.Visible = obj.Item(1).Name", u"OBJ.Visible = OBJ.Item(1).Name"},
      {u"x = a.b$c_d@e + f", u"X = A.b$c_d@e + F"},
      {u"def_dll MessageBoxW(hwnd, wstring):int:user32", u"DEF_DLL MessageBoxW(hwnd, wstring):int:user32"},
      {u"procedure p(a.Value, \"q\")", u"PROCEDURE P(A.VALUE, \"q\")"},
      // A quoted CALL target with an ideographic space is upper-cased whole.
      {u"if a then call \"c:\\my\u3000dir\\s.kbs\"", u"IF A THEN CALL \"C:\\MY\u3000DIR\\S.KBS\""},
      {u"print \"x\u3000y\"", u"PRINT \"x\u3000y\""},
      {u"// only a comment", u""},
      {u"a = 1; b = 2", u"A = 1; B = 2"},
  };
  // The failing input is printed as UTF-8 to show which case broke.
  for (const Case& c : cases) {
    EXPECT_EQ(Preprocess({c.input}), Lines{c.expected}) << platform::WideToUtf8(c.input);
  }
}

// A line ending in '_' gives an empty line, and its text moves on to the next. The output
// therefore has exactly as many lines as the input.
TEST(PreprocessLine, JoinsContinuationLinesKeepingTheLineCount) {
  EXPECT_EQ(Preprocess({u"x = 1 + _", u" 2"}), (Lines{u"", u"X = 1 + 2"}));
  // A comment after the '_' is removed first, so the '_' still counts as the line's end.
  EXPECT_EQ(Preprocess({u"s = \"a\" + _ // note", u"\t\"b\" + _", u"\"c\" // end"}),
            (Lines{u"", u"", u"S = \"a\" + \"b\" + \"c\""}));
  // The joined text is cut at a comment again.
  EXPECT_EQ(Preprocess({u"x = 1 _", u"// gone"}), (Lines{u"", u"X = 1"}));
}

// Lines between TEXTBLOCK and ENDTEXTBLOCK pass through untouched, with comments, tabs and a
// trailing '_'. ENDTEXTBLOCK is itself canonicalised and ends the block, so "y = 2" is processed
// again.
TEST(PreprocessLine, TextBlockBodiesStayAsWritten) {
  const Lines input{u"textblock Help", u"  Raw text // not a comment\t", u"x = 1 _", u"  endtextblock", u"y = 2"};
  EXPECT_EQ(Preprocess(input),
            (Lines{u"TEXTBLOCK HELP", u"  Raw text // not a comment\t", u"x = 1 _", u"ENDTEXTBLOCK", u"Y = 2"}));
}

// Numbers go to names in order of first appearance, whatever the case. "MODULE A" gets 0 again,
// and class b gets 1.
TEST(PreprocessLine, NumbersModulesInTheMainPassOnly) {
  const Lines input{u"module a", u"endmodule", u"class b", u"endclass", u"MODULE A", u"endmodule"};
  EXPECT_EQ(Preprocess(input),
            (Lines{u"MODULE A 0", u"ENDMODULE", u"CLASS B 1", u"ENDCLASS", u"MODULE A 0", u"ENDMODULE"}));
  // Without a ModuleNumbers the line is still canonicalised but carries no number.
  EXPECT_EQ(Preprocess({u"module a"}, false), Lines{u"MODULE A"});
}

// Statements before the first FUNCTION, PROCEDURE or MODULE go into a PROCEDURE named by the
// second argument and closed by FEND. An empty file still gets an empty procedure.
TEST(WrapFileBody, BodyBeforeTheFirstDefinitionBecomesAProcedure) {
  struct Case {
    Lines input;
    Lines expected;
  };
  const Case cases[] = {
      {{u"x = 1", u"function f()", u"fend"}, {u"PROCEDURE __MAIN__()", u"x = 1", u"FEND", u"function f()", u"fend"}},
      {{u"x = 1"}, {u"PROCEDURE __MAIN__()", u"x = 1", u"FEND"}},
      {{}, {u"PROCEDURE __MAIN__()", u"FEND"}},
      {{u"module m", u"endmodule"}, {u"PROCEDURE __MAIN__()", u"FEND", u"module m", u"endmodule"}},
      // A definition word inside a text block is text.
      {{u"textblock t", u"function no", u"endtextblock", u"procedure p()", u"fend"},
       {u"PROCEDURE __MAIN__()", u"textblock t", u"function no", u"endtextblock", u"FEND", u"procedure p()", u"fend"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.input;
    // ASSERT stops the test on a failed wrap, because comparing lines after that would tell
    // nothing.
    ASSERT_TRUE(WrapFileBody(lines, u"__MAIN__", {}));
    EXPECT_EQ(lines, c.expected);
  }
}

// A FEND before any definition closes nothing, so WrapFileBody returns false. It reports the fault
// through showMessage in the chosen language, and the leading comment line makes no difference.
TEST(WrapFileBody, FendBeforeAnyDefinitionFails) {
  for (Language language : {Language::Japanese, Language::English}) {
    std::u16string shown;
    ProgramBuildOptions options;
    options.language = language;
    options.showMessage = [&](std::u16string_view text) { shown = text; };
    Lines lines{u"  // intro", u"fend", u"function f()"};
    EXPECT_FALSE(WrapFileBody(lines, u"__MAIN__", options));
    EXPECT_EQ(shown,
              language == Language::Japanese ? u"FEND文の位置がおかしい" : u"Position of the FEND sentence is strange");
  }
}

class BuildProgramTextTest : public ::testing::Test {
 protected:
  // Every build resolves bare CALL names against the data folder and collects its messages. Tests
  // can then check both the result and that nothing was reported.
  BuildProgramTextTest() {
    options_.baseDirectory = DataFolder();
    options_.showMessage = [this](std::u16string_view text) { messages_.emplace_back(text); };
  }

  // ReadScriptFile must succeed before the build. times_ is shared by every Build call within one
  // test.
  ProgramBuildResult Build(const char* mainFile) {
    const std::u16string path = DataFolder() + u"/" + platform::Utf8ToWide(mainFile);
    Lines lines;
    EXPECT_TRUE(ReadScriptFile(path, lines, options_));
    return BuildProgramText(path, lines, times_, options_);
  }

  // This is the data folder as it appears in built CALL lines: backslashed and ASCII upper-cased.
  std::u16string Upper() const { return ToUpperAscii(Backslashed(DataFolder())); }

  ProgramBuildOptions options_;
  ProgramFileTimes times_;
  std::vector<std::u16string> messages_;
};

// Each CALLed file appears once, as its own PROCEDURE named by its full upper-case path, even when
// two files reach it by different relative paths. Every CALL line is rewritten to that full name.
TEST_F(BuildProgramTextTest, GathersCalledFilesOnceAcrossFolders) {
  const ProgramBuildResult result = Build("main.kbs");
  // The first message, if there is one, explains a failed build.
  ASSERT_TRUE(result.ok) << (messages_.empty() ? "" : platform::WideToUtf8(messages_[0]));
  const std::u16string u = Upper();
  const Lines expected{
      u"PROCEDURE __MAIN__()",
      u"",
      u"X = 1",
      u"CALL " + u + u"\\SUB.KBS(1, \"a\")",
      u"CALL " + u + u"\\SUB.KBS",
      u"CALL " + u + u"\\LIB\\DEEP.KBS; PRINT X",
      u"FEND",
      u"FUNCTION F(A)",
      u"RESULT = A",
      u"FEND",
      u"PROCEDURE " + u + u"\\SUB.KBS()",
      u"PRINT PARAM_STR[0]",
      u"FEND",
      u"PROCEDURE " + u + u"\\LIB\\DEEP.KBS()",
      // "..\" leads from lib back to the folder of sub.kbs, already loaded.
      u"CALL " + u + u"\\SUB.KBS",
      // A bare name resolves in the folder of the file that CALLs it.
      u"CALL " + u + u"\\LIB\\INNER.KBS",
      u"FEND",
      u"PROCEDURE " + u + u"\\LIB\\INNER.KBS()",
      u"PRINT \"inner\"",
      u"FEND",
  };
  EXPECT_EQ(result.lines, expected);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BuildProgramTextTest, MissingFileFailsWithItsKey) {
  const ProgramBuildResult result = Build("missing.kbs");
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(messages_.size(), 1u);
  // The message names the missing file by the same full upper-case key a loaded file would get.
  EXPECT_EQ(messages_[0], u"FILE Not Found :" + Upper() + u"\\NOTHERE.KBS");
}

TEST_F(BuildProgramTextTest, RewritesCallTargets) {
  struct Case {
    std::u16string line;
    std::u16string expected;  // after "CALL " and the data folder
  };
  const std::u16string u = Upper();
  const Case cases[] = {
      // '/' separates only in the path; in the arguments it divides.
      {u"call ./lib/inner(4/2)", u"CALL " + u + u"\\LIB\\INNER.KBS(4/2)"},
      {u"call lib\\..\\sub.KBS", u"CALL LIB\\..\\SUB.KBS"},
      {u"x = 1; call sub ; y = 2", u"X = 1; CALL " + u + u"\\SUB.KBS; Y = 2"},
      {u"call \"s\" + \"ub\"", u"CALL " + u + u"\\SUB.KBS"},
      // Quoted arguments are no reason to evaluate the target.
      {u"call \"s\" + \"ub\"(1, \"Two\")", u"CALL " + u + u"\\SUB.KBS(1, \"Two\")"},
      {u"call sub(\"a;b\"); x", u"CALL " + u + u"\\SUB.KBS(\"a;b\"); X"},
  };
  // A quoted or computed target goes to evaluateAtLoad. This stub maps only the one concatenation
  // to "sub" and turns any other text into "?".
  options_.evaluateAtLoad = [](std::u16string_view text) -> std::u16string {
    return text == u"\"s\" + \"ub\"" ? u"sub" : u"?";
  };
  for (const Case& c : cases) {
    messages_.clear();
    ProgramFileTimes times;
    // With an empty path, the given line is the whole script. result.lines[0] is the wrapping
    // procedure header, and [1] is the rewritten line.
    const ProgramBuildResult result = BuildProgramText(u"", {c.line}, times, options_);
    // Only the path with a folder and ".." expects "CALL LIB". It is kept as written, not joined
    // to the base folder, and is not found.
    if (c.expected.starts_with(u"CALL LIB")) {
      // Taken as written, relative to the process's folder: not found there.
      EXPECT_FALSE(result.ok);
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0], u"FILE Not Found :LIB\\..\\SUB.KBS");
      continue;
    }
    ASSERT_TRUE(result.ok) << platform::WideToUtf8(c.line);
    ASSERT_GE(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[1], c.expected);
  }
}

TEST_F(BuildProgramTextTest, FailedTargetEvaluationStopsTheBuild) {
  bool failed = false;
  options_.evaluateAtLoad = [&](std::u16string_view) -> std::u16string {
    failed = true;
    return u"";
  };
  // The evaluation sets the failure flag, runFailed reports it, and the build returns not ok.
  options_.runFailed = [&] { return failed; };
  EXPECT_FALSE(BuildProgramText(u"", {u"call undefined_name + \".kbs\""}, times_, options_).ok);
}

TEST_F(BuildProgramTextTest, FendFirstInACalledFileFails) {
  // A scratch folder under the system temp directory holds a called file whose first line is FEND.
  const auto folder = std::filesystem::temp_directory_path() / "kobu_program_text_fend";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bad.kbs") << "fend\r\n";
  options_.baseDirectory = folder.u16string();
  EXPECT_FALSE(BuildProgramText(u"", {u"call bad"}, times_, options_).ok);
  // The fault in the called file is reported once, in English under the fixture's default options.
  EXPECT_EQ(messages_, Lines{u"Position of the FEND sentence is strange"});
  std::filesystem::remove_all(folder);
}

TEST_F(BuildProgramTextTest, ChecksOnlyWhenAFileIsNewOrChanged) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kobu_program_text_times";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "main.kbs") << "call part\r\n";
  std::ofstream(folder / "part.kbs") << "print 1\r\n";
  options_.baseDirectory = folder.u16string();
  const std::u16string mainPath = (folder / "main.kbs").u16string();
  // Each build rereads main.kbs and reuses times_. checkNeeded therefore says whether any file's
  // write time differs from the one the previous build recorded.
  const auto build = [&] {
    Lines lines;
    EXPECT_TRUE(ReadScriptFile(mainPath, lines, options_));
    const ProgramBuildResult result = BuildProgramText(mainPath, lines, times_, options_);
    EXPECT_TRUE(result.ok);
    return result.checkNeeded;
  };
  // The first build has no recorded times, so it needs a check, and the identical rebuild right
  // after needs none.
  EXPECT_TRUE(build());
  EXPECT_FALSE(build());
  // A CALLed file that changed.
  fs::last_write_time(folder / "part.kbs", fs::last_write_time(folder / "part.kbs") + std::chrono::seconds(5));
  EXPECT_TRUE(build());
  EXPECT_FALSE(build());
  // After a failed run the shell forgets the times.
  times_.Forget();
  EXPECT_TRUE(build());
  // Text without a file is always checked.
  EXPECT_TRUE(BuildProgramText(u"", {u"print 1"}, times_, options_).checkNeeded);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kobu
