/*
 * Tests the syntax check that runs after a script loads. Each script is built from lines with
 * BuildProgramText and loaded into a fresh TUScript that has the builtin library installed. Check
 * then runs, and the outcome is read from RunFailed, from the messages the host showed and from
 * the last log line. Error tables fix each message and the statement it is reported at, in English
 * and in Japanese. A fixture shows that the check executes nothing and leaves the engine able to
 * run. CheckPlayTest writes a real file and follows the shell's order: read, build, load,
 * CheckAfterLoad, run, EndRun. It keeps one ProgramFileTimes across plays, so an unchanged file is
 * not checked again.
 */
#include "engine/syntax_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// W and U convert between the UTF-8 text of the tests and the engine's UTF-16.
std::u16string W(std::string_view utf8) { return platform::Utf8ToWide(utf8); }
std::string U(std::u16string_view text) { return platform::WideToUtf8(text); }

// The lambdas capture the engine and host by reference, so the options must not outlive either of
// them.
ProgramBuildOptions BuildOptions(TUScript& engine, testing::TestHost& host) {
  ProgramBuildOptions options;
  options.language = engine.language();
  options.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  options.runFailed = [&engine] { return engine.RunFailed.load(); };
  options.showMessage = [&host](std::u16string_view text) { host.ShowMessage(text, u"build"); };
  return options;
}

// The error as the log keeps it (after the log line's time stamp), with its
// "SyntaxError-n" number that the message box shows as blanks: message and
// location.
std::pair<std::string, std::string> LoggedError(const TUScript& engine) {
  // A placeholder message makes an empty log fail the comparison with readable text.
  if (engine.LogLineList().empty()) return {"<nothing logged>", ""};
  std::string text = U(engine.LogLineList().back());
  // Everything up to and including the first double blank is the time stamp and is dropped.
  if (const std::size_t stamp = text.find("  "); stamp != std::string::npos) text.erase(0, stamp + 2);
  const std::size_t cr = text.find('\r');
  return {text.substr(0, cr), cr == std::string::npos ? "" : text.substr(cr + 1)};
}

// Fields after loaded are filled only when the load succeeded, and message and location only when
// the check failed.
struct CheckOutcome {
  bool loaded = false;
  bool passed = false;
  std::size_t messages = 0;
  std::string message;
  std::string location;
  std::string shown;
  bool checkModeAfter = false;
};

// Builds, loads and checks a script in a fresh engine.
CheckOutcome CheckScript(const Strings& source, Language language = Language::English) {
  testing::TestHost host;
  TUScript engine(host, language);
  InstallBuiltinLibrary(engine);
  std::vector<std::u16string> lines;
  for (const std::string& line : source) lines.push_back(W(line));
  ProgramFileTimes times;
  CheckOutcome outcome;
  ProgramBuildResult built = BuildProgramText(u"", std::move(lines), times, BuildOptions(engine, host));
  // A failed build returns loaded false, which callers reject with ASSERT_TRUE(outcome.loaded).
  if (!built.ok) return outcome;
  engine.Load(built.lines);
  outcome.loaded = !engine.RunFailed;
  if (!outcome.loaded) return outcome;
  // Check is only reached after a clean load.
  engine.Check();
  outcome.passed = !engine.RunFailed;
  outcome.messages = host.messages.size();
  for (const auto& message : host.messages) outcome.shown += message.text + "\n";
  if (!outcome.passed) std::tie(outcome.message, outcome.location) = LoggedError(engine);
  // CheckMode is kept so the tests can show that the check turns it off again, even after an
  // error.
  outcome.checkModeAfter = engine.CheckMode;
  return outcome;
}

class SyntaxCheckTest : public ::testing::Test {
 protected:
  // The builtin library has to be installed before Load builds anything that calls built-ins.
  SyntaxCheckTest() { InstallBuiltinLibrary(engine); }

  // If the build or load fails, this stops through ASSERT and prints the messages the host showed.
  void Load(const Strings& source) {
    std::vector<std::u16string> lines;
    for (const std::string& line : source) lines.push_back(W(line));
    ProgramFileTimes times;
    ProgramBuildResult built = BuildProgramText(u"", std::move(lines), times, BuildOptions(engine, host));
    ASSERT_TRUE(built.ok);
    engine.Load(built.lines);
    ASSERT_FALSE(engine.RunFailed) << Shown();
  }

  // Loads and checks; answers whether the check passed.
  bool Check(const Strings& source) {
    Load(source);
    engine.Check();
    return !engine.RunFailed;
  }

  // Joins every shown message, one per line, for failure output.
  std::string Shown() const {
    std::string all;
    for (const auto& message : host.messages) all += message.text + "\n";
    return all;
  }

  // host is declared before engine because engine's initializer takes host. Reversing the two
  // would hand the engine a host that is not yet constructed.
  testing::TestHost host;
  TUScript engine{host, Language::English};
};

// what labels the case in SCOPED_TRACE.
struct ErrorCase {
  const char* what;
  Strings source;
  const char* message;   // the logged message
  const char* location;  // the location line
};

// Every error of the pass, each with the statement it is reported at.
const ErrorCase kErrorCases[] = {
    // Functions and their parameter lists.
    {"function without FEND",
     {"F(1)", "FUNCTION F(A)", "RESULT = A"},
     "FEND There is no sentence: F",
     "at line 2: FUNCTION F(A)"},
    {"unclosed parameter list", {"P(1)", "PROCEDURE P(A", "FEND"}, "SyntaxError-125", "at line 2: PROCEDURE P(A"},
    {"trailing comma in parameters", {"PROCEDURE P(A,)", "FEND"}, "SyntaxError-126", "at line 1: PROCEDURE P(A,)"},
    {"VAR with a default, not called",
     {"PROCEDURE P(VAR A = 1)", "FEND"},
     "SyntaxError-120",
     "at line 1: PROCEDURE P(VAR A = 1)"},
    {"default before a plain parameter, not called",
     {"FUNCTION F(A = 1, B)", "RESULT = A", "FEND"},
     "SyntaxError-121",
     "at line 1: FUNCTION F(A = 1, B)"},
    {"empty parameter", {"PROCEDURE P(, A)", "FEND"}, "SyntaxError-126", "at line 1: PROCEDURE P(, A)"},
    {"parameter name with a blank",
     {"PROCEDURE P(A B)", "FEND"},
     "variable name which is not right: A B",
     "at line 1: PROCEDURE P(A B)"},
    // Single-line IF.
    {"nested single-line IF",
     {"IF 1 THEN IF 2 THEN PRINT 1"},
     "SyntaxError-85",
     "at line 1: IF 1 THEN IF 2 THEN PRINT 1"},
    {"statements after THEN",
     {"IF 1 THEN B = 1; C = 2"},
     "The multi-declaration of the IF line is NG",
     "at line 1: IF 1 THEN B = 1; C = 2"},
    {"text as IF condition", {"IF \"x\" THEN PRINT 1"}, "SyntaxError-87", "at line 1: IF \"x\" THEN PRINT 1"},
    {"THEN part checked", {"IF 1 THEN PRINT Y"}, "It isn't defined: Y", "at line 1: IF 1 THEN PRINT Y"},
    {"ELSE part checked",
     {"IF 1 THEN X = 1 ELSE PRINT Y"},
     "It isn't defined: Y",
     "at line 1: IF 1 THEN X = 1 ELSE PRINT Y"},
    // Block heads.
    {"text as IFB condition", {"IFB \"a\" THEN", "ENDIF"}, "SyntaxError-90", "at line 1: IFB \"a\" THEN"},
    {"text as ELSEIF condition", {"IFB 1 THEN", "ELSEIF \"a\"", "ENDIF"}, "SyntaxError-90", "at line 2: ELSEIF \"a\""},
    {"text as WHILE condition", {"WHILE \"a\"", "WEND"}, "SyntaxError-90", "at line 1: WHILE \"a\""},
    {"UNTIL reads an unknown name", {"REPEAT", "UNTIL Z = 1"}, "It isn't defined: Z", "at line 2: UNTIL Z = 1"},
    {"SELECT reads an unknown name", {"SELECT Q", "SELEND"}, "It isn't defined: Q", "at line 1: SELECT Q"},
    {"CASE reads an unknown name", {"SELECT 1", "CASE Q", "SELEND"}, "It isn't defined: Q", "at line 2: CASE Q"},
    {"FOR start", {"FOR I = \"a\" TO 3", "NEXT"}, "SyntaxError-95", "at line 1: FOR I = \"a\" TO 3"},
    {"FOR limit", {"FOR I = 1 TO \"b\"", "NEXT"}, "SyntaxError-96", "at line 1: FOR I = 1 TO \"b\""},
    {"FOR step", {"FOR I = 1 TO 3 STEP \"c\"", "NEXT"}, "SyntaxError-97", "at line 1: FOR I = 1 TO 3 STEP \"c\""},
    {"FOR variable is a constant",
     {"CONST C = 1", "FOR C = 1 TO 2", "NEXT"},
     "Value cannot be substituted for the constant",
     "at line 2: FOR C = 1 TO 2"},
    // Jumps.
    {"EXIT with a value", {"EXIT 1"}, "SyntaxError-100", "at line 1: EXIT 1"},
    {"BREAK outside a loop", {"BREAK"}, "There is BREAK sentence outside the loop", "at line 1: BREAK"},
    {"CONTINUE outside a loop",
     {"IF 1 THEN CONTINUE"},
     "There is CONTINUE sentence outside the loop",
     "at line 1: IF 1 THEN CONTINUE"},
    {"BREAK 3 in two loops",
     {"FOR I = 1 TO 2", "WHILE I", "BREAK 3", "WEND", "NEXT"},
     "Number of BREAK is wrong",
     "at line 3: BREAK 3"},
    {"CONTINUE count not a plain number",
     {"REPEAT", "CONTINUE 01", "UNTIL 1"},
     "Number of CONTINUE is wrong",
     "at line 2: CONTINUE 01"},
    {"BREAK after its loop ended",
     {"FOR I = 1 TO 2", "NEXT", "BREAK"},
     "There is BREAK sentence outside the loop",
     "at line 3: BREAK"},
    // Declarations.
    {"DIM name with an operator", {"DIM A+B"}, "SyntaxError-70", "at line 1: DIM A+B"},
    {"DIM name starting with a digit", {"DIM 3A"}, "SyntaxError-70", "at line 1: DIM 3A"},
    {"DIM with an open bracket", {"DIM A[3"}, "SyntaxError-71", "at line 1: DIM A[3"},
    {"DIM with an empty bound", {"DIM A[]"}, "SyntaxError-71", "at line 1: DIM A[]"},
    {"DIM with a text bound", {"DIM A[\"x\"]"}, "SyntaxError-71", "at line 1: DIM A[\"x\"]"},
    {"HASHTBL with a bracket", {"HASHTBL H[1]"}, "SyntaxError-73", "at line 1: HASHTBL H[1]"},
    // WITH.
    {"WITH GLOBAL", {"WITH GLOBAL", "ENDWITH"}, "SyntaxError-101", "at line 1: WITH GLOBAL"},
    {"WITH THIS outside a module", {"WITH THIS", "ENDWITH"}, "SyntaxError-102", "at line 1: WITH THIS"},
    {"ENDWITH alone", {"ENDWITH"}, "It doesn't pair with \"WITH\"", "at line 1: ENDWITH"},
    {"member call outside WITH", {".FOO(1)"}, "SyntaxError-105", "at line 1: .FOO(1)"},
    // Assignments.
    {"assignment without target", {"= 5"}, "SyntaxError-103", "at line 1: = 5"},
    {"Pascal assignment", {"X := 5"}, "SyntaxError-103", "at line 1: X := 5"},
    {"assignment without value", {"X ="}, "SyntaxError-104", "at line 1: X ="},
    {"target starting with a digit", {"1X = 5"}, "SyntaxError-76", "at line 1: 1X = 5"},
    {"target is a constant",
     {"CONST C = 1", "C = 2"},
     "Value cannot be substituted for the constant",
     "at line 2: C = 2"},
    {"target is a text block",
     {"TEXTBLOCK T", "abc", "ENDTEXTBLOCK", "T = 2"},
     "Value cannot be substituted for the constant",
     "at line 4: T = 2"},
    {"target is a named constant", {"VK_A = 5"}, "It has already been defined: VK_A", "at line 1: VK_A = 5"},
    {"target is an expression", {"X + 1 = 5"}, "variable name which is not right: X + 1", "at line 1: X + 1 = 5"},
    {"undeclared array element", {"A[1] = 5"}, "A: Array without declaration", "at line 1: A[1] = 5"},
    {"OPTION EXPLICIT", {"OPTION EXPLICIT", "X = 1"}, "It isn't defined: X", "at line 2: X = 1"},
    {"hash table without index", {"HASHTBL H", "H = 1"}, "SyntaxError-78", "at line 2: H = 1"},
    {"index of a target checked", {"DIM A[2]", "A[Q] = 1"}, "It isn't defined: Q", "at line 2: A[Q] = 1"},
    // Name reads.
    {"read before assignment", {"X = X + 1"}, "It isn't defined: X", "at line 1: X = X + 1"},
    {"read in a later function",
     {"X = 1", "P()", "PROCEDURE P()", "PRINT X", "FEND"},
     "It isn't defined: X",
     "at line 4: PRINT X"},
    {"unknown array", {"PRINT UNDEF[1]"}, "SyntaxError of [ ]", "at line 1: PRINT UNDEF[1]"},
    {"hash table with three indexes",
     {"HASHTBL H", "PRINT H[1, 2, 3]"},
     "SyntaxError-79",
     "at line 2: PRINT H[1, 2, 3]"},
    {"index of a read checked", {"DIM A[2]", "PRINT A[Q]"}, "It isn't defined: Q", "at line 2: PRINT A[Q]"},
    {"private module variable from outside",
     {"PRINT M.X", "MODULE M", "DIM X = 1", "ENDMODULE"},
     "It isn't defined: M.X",
     "at line 1: PRINT M.X"},
    {"expression error", {"PRINT 1 +"}, "expression is wrong. or a type isn't correct.", "at line 1: PRINT 1 +"},
    // Calls.
    {"too many arguments",
     {"PRINT F(1, 2)", "FUNCTION F(A)", "RESULT = A", "FEND"},
     "The number of the argument isn't suitable: F",
     "at line 1: PRINT F(1, 2)"},
    {"too few arguments",
     {"PRINT F()", "FUNCTION F(A, B = 2)", "RESULT = A", "FEND"},
     "The number of the argument isn't suitable: F",
     "at line 1: PRINT F()"},
    {"VAR with a default", {"P(1)", "PROCEDURE P(VAR A = 2)", "FEND"}, "SyntaxError-120", "at line 1: P(1)"},
    {"default before a plain parameter",
     {"P(1, 2)", "PROCEDURE P(A = 1, B)", "FEND"},
     "SyntaxError-121",
     "at line 1: P(1, 2)"},
    {"argument checked", {"P(Q)", "PROCEDURE P(A)", "FEND"}, "It isn't defined: Q", "at line 1: P(Q)"},
    {"array argument names nothing", {"P(Q)", "PROCEDURE P(A[])", "FEND"}, "It isn't defined: Q", "at line 1: P(Q)"},
    {"THREAD argument count",
     {"THREAD P(1, 2)", "PROCEDURE P(A)", "FEND"},
     "The number of the argument isn't suitable: P",
     "at line 1: THREAD P(1, 2)"},
    {"main procedure called", {"X = __MAIN__()"}, "Don't call __MAIN__", "at line 1: X = __MAIN__()"},
    {"unknown function", {"PRINT NOSUCH(1)"}, "SyntaxError-25:NOSUCH", "at line 1: PRINT NOSUCH(1)"},
    {"unknown procedure statement", {"NOSUCH"}, "SyntaxError-25:NOSUCH", "at line 1: NOSUCH"},
    {"unclosed user call", {"P(1", "PROCEDURE P(A)", "FEND"}, "Function isn't properly close", "at line 1: P(1"},
    {"built-in argument count", {"PRINT COPY(\"abc\")"}, "Argument is lacking:COPY", "at line 1: PRINT COPY(\"abc\")"},
    {"built-in argument checked", {"PRINT LENGTH(Q)"}, "It isn't defined: Q", "at line 1: PRINT LENGTH(Q)"},
};

TEST(SyntaxCheck, ReportsEveryErrorAtItsStatement) {
  for (const ErrorCase& error : kErrorCases) {
    SCOPED_TRACE(error.what);
    const CheckOutcome outcome = CheckScript(error.source);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.messages, 1u);
    EXPECT_EQ(outcome.message, error.message);
    EXPECT_EQ(outcome.location, error.location);
    EXPECT_FALSE(outcome.checkModeAfter);
  }
}

// Scripts that are fine, with the forms that must not be mistaken for errors.
TEST(SyntaxCheck, AcceptsCorrectScripts) {
  // Some scripts hold forms close to the errors above, none of which may be reported. BREAK inside
  // IFB inside FOR takes its depth from the FOR, and BREAK 2 sits inside two loops. One call
  // relies on a default parameter and one passes an array by VAR. Module members are reached
  // through PUBLIC names, WITH and THIS. Member use on an OLE object is accepted, as are
  // predefined names and "IF (X)THEN" with no blank. P is called without parentheses, and 5 MOD 0
  // passes the check.
  const Strings scripts[] = {
      {"X = 1", "PRINT X + 1", "FOR I = 1 TO 3", "IFB I = 2 THEN", "BREAK", "ELSEIF I = 3", "CONTINUE 1", "ELSE",
       "PRINT I", "ENDIF", "NEXT"},
      {"FOR I = 1 TO 2", "FOR J = 1 TO 2", "BREAK 2", "NEXT", "NEXT"},
      {"REPEAT", "X = 1", "UNTIL X = 1", "WHILE X < 3", "X = X + 1", "WEND"},
      {"SELECT 2", "CASE 1", "PRINT 1", "DEFAULT", "PRINT 2", "SELEND"},
      {"TRY", "X = 1", "EXCEPT", "PRINT TRY_ERRMSG + TRY_ERRLINE", "ENDTRY"},
      {"N = 2", "DIM A[3], B[2][N], C = 5, D[] = 1, 2, 3", "A[1] = C", "PRINT A[1] + B[0][1] + D[2]"},
      {"HASHTBL H", "H[\"a\"] = 1", "H = HASH_REMOVEALL", "PRINT H[\"a\"] + H[0, HASH_KEY]"},
      {"PUBLIC G = 1", "PRINT G", "P()", "PROCEDURE P()", "G = G + 1", "PRINT G + PARAM_STR[0]", "FEND"},
      {"PRINT F(1) + F(1, 2)", "FUNCTION F(A, B = 2)", "RESULT = A + B", "FEND"},
      {"DIM A[3]", "P(A)", "PROCEDURE P(VAR B[])", "PRINT B[0]", "FEND"},
      {"PRINT M.GETX() + M.Y", "WITH M", "PRINT .Y", ".P()", "ENDWITH", "MODULE M", "DIM X = 1", "PUBLIC Y = 2",
       "FUNCTION GETX()", "RESULT = X + THIS.X", "FEND", "PROCEDURE P()", "WITH THIS", "PRINT .Y", "ENDWITH", "FEND",
       "ENDMODULE"},
      {"PRINT G_TIME_YY + G_IMG_X + TRUE + NULL + EMPTY + NOTHING", "PRINT ALL_WIN_ID[0] + EVENT_PRM[0]"},
      {"PRINT LENGTH(\"abc\") + COPY(\"abc\", 2)", "ID = GETID(\"x\")", "CLKITEM(ID, \"OK\")"},
      {"OBJ = CREATEOLEOBJ(\"x\")", "OBJ.Visible = TRUE", "OBJ.Foo(1)", "PRINT OBJ.Name"},
      {"IF 1 THEN X = 1 ELSE X = 2", "IF (X)THEN PRINT X", "EXITEXIT X"},
      {"THREAD P(1)", "PROCEDURE P(A)", "FEND"},
      {"CONST C = 2", "PRINT C * 2", "TEXTBLOCK T", "text", "ENDTEXTBLOCK", "PRINT T"},
      {"OPTION EXPLICIT", "DIM X", "X = 1", "PRINT X"},
      {"P", "PROCEDURE P", "FEND"},
      {"PRINT 5 MOD 0"},
  };
  for (const Strings& script : scripts) {
    // The first line of the script labels the trace.
    SCOPED_TRACE(script.front());
    const CheckOutcome outcome = CheckScript(script);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.passed) << outcome.shown;
  }
}

TEST_F(SyntaxCheckTest, RunsNothing) {
  // The public declaration sets G to 1. Main then sets it to 5 and F sets it to 7 once run, so a G
  // still at 1 after the check shows that neither ran.
  ASSERT_TRUE(
      Check({"PUBLIC G = 1", "G = 5", "PRINT G", "X = F()", "FUNCTION F()", "PRINT 2", "G = 7", "RESULT = 1", "FEND"}));
  EXPECT_TRUE(host.output.empty());
  // Find must give a slot of 0 or more for a declared global, and the value is read at element 0
  // of that slot.
  const int slot = engine.GlobalFrame.variableNames.Find(u"G");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(ValueToText(engine.GlobalFrame.variableValues[static_cast<std::size_t>(slot)][0]), u"1");
  EXPECT_FALSE(engine.CheckMode);
  // The run that follows still works, with the expressions the check compiled.
  engine.Run(u"__MAIN__", {});
  EXPECT_FALSE(engine.RunFailed) << Shown();
  EXPECT_EQ(host.output, (std::vector<std::string>{"5", "2"}));
}

TEST_F(SyntaxCheckTest, StopsAtTheFirstError) {
  // Only A is reported: the check stops there and never reaches B.
  EXPECT_FALSE(Check({"PRINT A", "PRINT B"}));
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(LoggedError(engine).first, "It isn't defined: A");
}

// Errors that the loader's passes left in statements are reported with their line.
TEST(SyntaxCheck, ReportsLoadErrorMarkers) {
  const ErrorCase cases[] = {
      {"block pass", {"X = 1", "IFB X THEN", "PRINT X"}, "It doesn't have ENDIF toward IFB", "at line 2: IFB X THEN"},
      {"NEXT with a name", {"FOR I = 1 TO 2", "NEXT I"}, "Must describe nothing to NEXT", "at line 1: FOR I = 1 TO 2"},
      {"loader", {"X = 1", "Y = (F(1).A"}, "SyntaxError-45", "at line 2: Y = (F(1).A"},
      {"declarations", {"OPTION FOO"}, "OPTION:SyntaxError", "at line 1: OPTION FOO"},
      {"module body",
       {"PRINT 1", "MODULE M", "IF 1 THEN X = 1", "ENDMODULE"},
       "SyntaxError-40",
       "at line 3: IF 1 THEN X = 1"},
      {"FUNCTION without RESULT", {"FUNCTION F()", "X = 1", "FEND"}, "It doesn't have RESULT: F", "at line 3: FEND"},
      // The first marker in textual order of the functions, not a later one.
      {"first of two",
       {"BREAK", "P()", "PROCEDURE P()", "IFB 1", "FEND"},
       "There is BREAK sentence outside the loop",
       "at line 1: BREAK"},
  };
  for (const ErrorCase& error : cases) {
    SCOPED_TRACE(error.what);
    const CheckOutcome outcome = CheckScript(error.source, Language::English);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.message, error.message);
    EXPECT_EQ(outcome.location, error.location);
  }
}

TEST_F(SyntaxCheckTest, ShowsSyntaxErrorNumbersAsBlanks) {
  EXPECT_FALSE(Check({"EXIT 1"}));
  ASSERT_EQ(host.messages.size(), 1u);
  // "EXIT 1" logs "SyntaxError-100", and in the text shown before the carriage return the four
  // characters "-100" become four blanks after "SyntaxError".
  EXPECT_EQ(host.messages[0].text.substr(0, host.messages[0].text.find('\r')), "SyntaxError    ");
}

// Both the messages and the location prefix change with the language: "at line N: " becomes "N行目:
// ".
TEST(SyntaxCheckJapanese, ReportsInJapanese) {
  const ErrorCase cases[] = {
      {"FEND", {"F(1)", "FUNCTION F(A)", "RESULT = A"}, "関数: F の FEND 文がありません", "2行目: FUNCTION F(A)"},
      {"not defined", {"X = X + 1"}, "変数: X が定義されていません", "1行目: X = X + 1"},
      {"argument count", {"P(1, 2)", "PROCEDURE P(A)", "FEND"}, "関数: P 引数の数が合いません", "1行目: P(1, 2)"},
      {"multi IF", {"IF 1 THEN B = 1; C = 2"}, "IF行のマルチ宣言はNG", "1行目: IF 1 THEN B = 1; C = 2"},
      {"WITH", {"ENDWITH"}, "WITH文と対になっていない", "1行目: ENDWITH"},
      {"constant", {"CONST C = 1", "C = 2"}, "定数には値を代入できません", "2行目: C = 2"},
      {"private",
       {"PRINT M.X", "MODULE M", "DIM X = 1", "ENDMODULE"},
       "変数: M.X は参照できません",
       "1行目: PRINT M.X"},
      {"brackets", {"PRINT UNDEF[1]"}, "[ ]内の構文が間違っています", "1行目: PRINT UNDEF[1]"},
      {"BREAK number", {"WHILE 1", "BREAK 2", "WEND"}, "BREAK 数 が間違っています", "2行目: BREAK 2"},
      {"parameter name", {"PROCEDURE P(A B)", "FEND"}, "正しくない変数名です: A B", "1行目: PROCEDURE P(A B)"},
  };
  for (const ErrorCase& error : cases) {
    SCOPED_TRACE(error.what);
    const CheckOutcome outcome = CheckScript(error.source, Language::Japanese);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.message, error.message);
    EXPECT_EQ(outcome.location, error.location);
  }
}

// ---- the check in the play sequence

class CheckPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, named after the test, under the temp directory. It is cleared
    // first so files left over from an earlier run cannot change which plays are checked.
    folder = std::filesystem::temp_directory_path() /
             ("kobu_check_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    script = folder / "main.kbs";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The file is written in binary mode so the newlines reach it exactly as written.
  void Write(const std::string& text) {
    std::ofstream(script, std::ios::binary) << text;
    // A later write must look newer than the remembered time.
    std::filesystem::last_write_time(script, std::filesystem::file_time_type::clock::now() + modified_);
    // The offset starts 10 seconds ahead and grows by 10 with each write. Every write therefore
    // lands strictly after the one before, even when the writes fall within one tick of the file
    // clock.
    modified_ += std::chrono::seconds(10);
  }

  // checked tells whether CheckAfterLoad ran the check, failed gives RunFailed after the run, and
  // output holds what was printed.
  struct Play {
    bool checked = false;
    bool failed = false;
    std::vector<std::string> output;
  };

  // One play as the shell does it: build, load, check when needed, run, end.
  Play PlayOnce(bool always = false) {
    // Host and engine are new for each play. Only the fixture's times lives on between plays,
    // which is what lets a later play see what an earlier one remembered.
    testing::TestHost host;
    TUScript engine(host, Language::English);
    InstallBuiltinLibrary(engine);
    const ProgramBuildOptions options = BuildOptions(engine, host);
    std::vector<std::u16string> lines;
    const std::u16string path = W(script.string());
    EXPECT_TRUE(ReadScriptFile(path, lines, options));
    ProgramBuildResult built = BuildProgramText(path, std::move(lines), times, options);
    EXPECT_TRUE(built.ok);
    Play play;
    engine.Load(built.lines);
    // The decision combines the build's checkNeeded, the shared times and always, and the return
    // value tells whether the check ran.
    play.checked = CheckAfterLoad(engine, built.checkNeeded, times, always);
    // Run is skipped when the load or the check failed, and EndRun is called either way.
    if (!engine.RunFailed) engine.Run(u"__MAIN__", {});
    play.failed = engine.RunFailed;
    engine.EndRun();
    play.output = host.output;
    return play;
  }

  std::filesystem::path folder;
  std::filesystem::path script;
  // Shared by every play in a test, and updated by the build and by CheckAfterLoad.
  ProgramFileTimes times;

 private:
  // The next time offset used by Write.
  std::chrono::seconds modified_{10};
};

TEST_F(CheckPlayTest, ChecksAnUnchangedScriptOnlyOnTheFirstPlay) {
  Write("PRINT 1\n");
  // The first play of a new file checks it. The second play of the same file skips the check and
  // still runs, printing "1".
  const Play first = PlayOnce();
  EXPECT_TRUE(first.checked);
  EXPECT_FALSE(first.failed);
  const Play second = PlayOnce();
  EXPECT_FALSE(second.checked);
  EXPECT_EQ(second.output, (std::vector<std::string>{"1"}));
  // A changed file is checked again; asking always checks.
  Write("PRINT 2\n");
  EXPECT_TRUE(PlayOnce().checked);
  EXPECT_FALSE(PlayOnce().checked);
  EXPECT_TRUE(PlayOnce(/*always=*/true).checked);
}

TEST_F(CheckPlayTest, ChecksAgainAfterAFailedCheck) {
  // Read before assignment: only the check rejects it, a run would print.
  Write("FOR I = 1 TO 2\nIFB I = 2 THEN\nPRINT Y\nENDIF\nY = I\nNEXT\n");
  const Play first = PlayOnce();
  EXPECT_TRUE(first.checked);
  EXPECT_TRUE(first.failed);
  // The failed check stops the run, so nothing is printed. Because the failure is not recorded as
  // a pass, the next play checks again.
  EXPECT_TRUE(first.output.empty());
  EXPECT_TRUE(PlayOnce().checked);
}

TEST_F(CheckPlayTest, ChecksAgainAfterAFailedLoad) {
  // MODULE without ENDMODULE fails at load, so no check is made.
  Write("MODULE M\n");
  EXPECT_FALSE(PlayOnce().checked);
  // The load failed, so the unchanged file counts as new at the next play.
  Write("PRINT 1\n");
  // Setting the file an hour back makes the check below depend on the failed load rather than on a
  // newer file time.
  std::filesystem::last_write_time(script, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_TRUE(PlayOnce().checked);
}

}  // namespace
}  // namespace kobu
