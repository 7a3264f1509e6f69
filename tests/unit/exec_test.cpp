/*
 * Tests the script executor apart from the call dispatcher. Each test builds program text from
 * UTF-8 source lines, loads it into a TUScript engine, copies the statements of the __MAIN__
 * function into a THensuFmt frame, and runs that frame whole with RunFrame or one statement at a
 * time with ExecuteStatement. It then checks the lines the host collected from PRINT, the messages
 * it showed, the engine's flags and the frame's try and loop stacks. Two tables of cases cover
 * control flow and error messages. Single tests cover exit codes, stopping and pausing through the
 * message pump, time slices, statement caching, WITH, COM error modes, nesting depth, deferred
 * errors, warnings and the log file; host hooks let a test act between statements.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/program_text.h"
#include "engine/text_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "test_host.h"

namespace kobu {
namespace {

using Lines = std::vector<std::u16string>;
using Strings = std::vector<std::string>;

// Test scripts and expected texts are written as UTF-8 literals, and the engine takes UTF-16, so
// every script line and path passes through this conversion.
std::u16string W(std::string_view utf8) { return platform::Utf8ToWide(utf8); }

Lines ToLines(const std::vector<std::string>& source) {
  Lines lines;
  for (const std::string& line : source) lines.push_back(W(line));
  return lines;
}

// The test host, and a hook that runs after each PRINT line: how a test
// makes a statement slow.
class ExecHost : public testing::TestHost {
 public:
  // The base host records the text before the hook runs, so a hook that reads the host's counters
  // sees the state after this write; the hook runs once per write.
  void WriteOutput(std::u16string_view text) override {
    TestHost::WriteOutput(text);
    if (onOutput) onOutput();
  }
  // Empty unless a test sets it; an empty function is never called.
  std::function<void()> onOutput;
};

// Loads a script and runs its main body in a frame of its own (the way the
// call dispatcher runs a procedure), so that the executor is tested apart.
class ExecTest : public ::testing::Test {
 protected:
  // Routes the builder's load-time callbacks to this fixture's engine and host, so expressions
  // evaluated at load and messages from the build go where the run's own output goes. An ASSERT in
  // this void helper ends only the helper, so the caller must check the state itself, as Run does.
  void Load(const std::vector<std::string>& source) {
    ProgramFileTimes times;
    ProgramBuildOptions options;
    options.language = language_;
    options.evaluateAtLoad = [this](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
    options.runFailed = [this] { return engine.RunFailed.load(); };
    // Build messages land in host.messages beside run errors, so the tests' one-message checks
    // also catch a message raised while building.
    options.showMessage = [this](std::u16string_view text) { host.ShowMessage(text, u"build"); };
    // An empty path means the program has no file of its own; only the file-based test passes a
    // real path and base directory.
    ProgramBuildResult built = BuildProgramText(u"", ToLines(source), times, options);
    ASSERT_TRUE(built.ok);
    // Fills FuncNames, FuncEntries, Statements and StmtKinds, which PrepareFrame and the tests
    // read afterwards.
    engine.Load(built.lines);
  }

  // Prepares the frame of a function the way a call does.
  void PrepareFrame(THensuFmt& frame, std::u16string_view name) {
    // Find gives a negative index for a missing name; the assertion stops before that index is
    // used to read FuncEntries.
    const int index = engine.FuncNames.Find(name);
    ASSERT_GE(index, 0);
    // Resetting the frame clears the pc, stacks and flags of an earlier run, because the same
    // `main` member is reused when one test calls Run several times.
    frame = THensuFmt();
    frame.base = engine.FuncEntries[static_cast<std::size_t>(index)];
    // Copies the statements after the header up to the first FEND (that statement itself is left
    // out), or up to the end of Statements if none follows; body index 0 is the statement just
    // after the header.
    for (std::size_t i = static_cast<std::size_t>(frame.base) + 1;
         i < engine.Statements.size() && engine.Statements[i] != u"FEND"; ++i) {
      frame.body.push_back(engine.Statements[i]);
    }
    frame.pc = 0;
  }

  // Loads, checks the load, then runs the main body in the fixture's own frame so a test can
  // inspect that frame afterwards. Several tests call it more than once on one engine, so engine
  // state such as options, flags and the log carries over between calls.
  void Run(const std::vector<std::string>& source) {
    Load(source);
    // Per the error table, a line that fails to parse does not set RunFailed here; its error is
    // shown only when the run reaches it. The shown messages are printed when this check fails.
    ASSERT_FALSE(engine.RunFailed) << Shown();
    PrepareFrame(main, u"__MAIN__");
    engine.RunFrame(main);
  }

  // Joins every shown message with a trailing newline, for use as failure detail in the
  // assertions.
  std::string Shown() const {
    std::string all;
    for (const auto& message : host.messages) all += message.text + "\n";
    return all;
  }

  // Converts the engine's log lines to UTF-8 so they compare with plain string literals.
  Strings Log() const {
    Strings lines;
    for (const std::u16string& line : engine.LogLineList()) lines.push_back(platform::WideToUtf8(line));
    return lines;
  }

  // Feeds only the build options in Load; the engine below is always English, and the Japanese
  // test builds its own engine.
  Language language_ = Language::English;
  ExecHost host;
  // Declared after `host` because it is built with that host, and members are constructed in
  // declaration order.
  TUScript engine{host, Language::English};
  THensuFmt main;
};

// One control-flow case: a script for the main body and the PRINT lines it must produce, in order.
struct FlowCase {
  // Becomes the test's name, so it must be unique and made only of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> script;
  Strings output;
};

// clang-format off
const FlowCase kFlowCases[] = {
  {"SingleLineIf", {"A = 2", "IF A = 2 THEN PRINT \"yes\" ELSE PRINT \"no\"", "IF A = 3 THEN PRINT \"yes\" ELSE PRINT \"no\"",
                    "IF (A > 1)THEN PRINT \"paren\""},
   {"yes", "no", "paren"}},
  {"SingleLineIfNumericText", {"IF \"1\" THEN PRINT 1", "IF \"0\" THEN PRINT 0 ELSE PRINT \"zero\""}, {"1", "zero"}},
  {"IfbChain", {"FOR I = 1 TO 4", "IFB I = 1 THEN", "PRINT \"one\"", "ELSEIF I = 2", "PRINT \"two\"",
                "ELSEIF I = 3 THEN", "PRINT \"three\"", "ELSE", "PRINT \"other\"", "ENDIF", "NEXT"},
   {"one", "two", "three", "other"}},
  {"IfbWithoutElse", {"IFB 0", "PRINT 1", "ENDIF", "PRINT 2"}, {"2"}},
  {"NestedIfb", {"IFB 1", "IFB 0", "PRINT 1", "ELSE", "PRINT 2", "ENDIF", "PRINT 3", "ELSE", "PRINT 4", "ENDIF"},
   {"2", "3"}},
  {"SelectIgnoresCaseWithoutFallThrough", {"S = \"abc\"", "SELECT S", "CASE \"x\"", "PRINT 1", "CASE \"ABC\"",
                                           "PRINT 2", "CASE \"abc\"", "PRINT 3", "DEFAULT", "PRINT 4", "SELEND"},
   {"2"}},
  {"SelectDefault", {"SELECT 5", "CASE 1", "PRINT 1", "DEFAULT", "PRINT \"d\"", "SELEND", "PRINT \"after\""},
   {"d", "after"}},
  {"SelectNumberAgainstText", {"SELECT 2", "CASE \"two\"", "PRINT 1", "CASE \"2\"", "PRINT 2", "SELEND"}, {"2"}},
  {"SelectNoMatchNoDefault", {"SELECT 9", "CASE 1", "PRINT 1", "SELEND", "PRINT 2"}, {"2"}},
  {"SelectSameStr", {"OPTION SAMESTR", "SELECT \"abc\"", "CASE \"ABC\"", "PRINT 1", "CASE \"abc\"", "PRINT 2", "SELEND"},
   {"2"}},
  {"ForCounts", {"FOR I = 1 TO 3", "PRINT I", "NEXT", "PRINT I"}, {"1", "2", "3", "4"}},
  {"ForNoRound", {"FOR I = 1 TO 0", "PRINT I", "NEXT", "PRINT \"done\""}, {"done"}},
  {"ForDownward", {"FOR I = 5 TO 1 STEP -1", "PRINT I", "NEXT"}, {"5", "4", "3", "2", "1"}},
  {"ForFractionalStep", {"FOR I = 0 TO 1 STEP 0.25", "PRINT I", "NEXT"}, {"0", "0.25", "0.5", "0.75", "1"}},
  {"ForBodyAssignmentLastsUntilNext", {"FOR I = 1 TO 3", "PRINT I", "I = 100", "NEXT"}, {"1", "2", "3"}},
  {"ForBoundsEvaluatedOnce", {"N = 2", "FOR I = 1 TO N", "N = 10", "PRINT I", "NEXT"}, {"1", "2"}},
  {"While", {"I = 0", "WHILE I < 3", "I = I + 1", "PRINT I", "WEND"}, {"1", "2", "3"}},
  {"RepeatUntil", {"I = 0", "REPEAT", "I = I + 1", "PRINT I", "UNTIL I >= 2"}, {"1", "2"}},
  {"ContinueInRepeatSkipsUntil", {"I = 0", "REPEAT", "I = I + 1", "IF I = 1 THEN CONTINUE", "PRINT I", "UNTIL I >= 1"},
   {"2"}},
  {"BreakLeavesInnermostLoop", {"FOR I = 1 TO 2", "FOR J = 1 TO 3", "IF J = 2 THEN BREAK", "PRINT I * 10 + J", "NEXT",
                                "NEXT"},
   {"11", "21"}},
  {"BreakTwoLeavesBothLoops", {"FOR I = 1 TO 3", "FOR J = 1 TO 3", "IFB J = 2", "BREAK 2", "ENDIF", "PRINT I * 10 + J",
                               "NEXT", "NEXT", "PRINT \"out\""},
   {"11", "out"}},
  {"ContinueTwoContinuesOuterLoop", {"FOR I = 1 TO 2", "FOR J = 1 TO 3", "IF J = 2 THEN CONTINUE 2",
                                     "PRINT I * 10 + J", "NEXT", "PRINT \"never\"", "NEXT"},
   {"11", "21"}},
  {"ContinueInWhile", {"I = 0", "WHILE I < 4", "I = I + 1", "IF I MOD 2 = 0 THEN CONTINUE", "PRINT I", "WEND"},
   {"1", "3"}},
  {"BreakThroughSelect", {"FOR I = 1 TO 5", "SELECT I", "CASE 3", "BREAK", "SELEND", "PRINT I", "NEXT"}, {"1", "2"}},
  {"ExitLeavesTheFunction", {"PRINT 1", "FOR I = 1 TO 3", "IF I = 2 THEN EXIT", "PRINT I * 10", "NEXT", "PRINT 2"},
   {"1", "10"}},
  {"TryExceptCatchesAndGoesOn", {"TRY", "PRINT 1", "X = 1 MOD 0", "PRINT \"skipped\"", "EXCEPT",
                                 "PRINT TRY_ERRMSG", "PRINT TRY_ERRLINE", "ENDTRY", "PRINT 3"},
   {"1", "a type isn't correct. or overflow.", "at line 3: X = 1 MOD 0", "3"}},
  {"TryExceptWithoutError", {"TRY", "PRINT 1", "EXCEPT", "PRINT 2", "ENDTRY", "PRINT 3"}, {"1", "3"}},
  {"TryFinallyWithoutError", {"TRY", "PRINT 1", "FINALLY", "PRINT 2", "ENDTRY", "PRINT 3"}, {"1", "2", "3"}},
  {"ErrorInsideNestedBlocksOfTry", {"TRY", "FOR I = 1 TO 3", "IFB I = 2", "WHILE 1", "X = 1 MOD 0", "WEND", "ENDIF",
                                    "PRINT I", "NEXT", "EXCEPT", "PRINT \"caught\"", "ENDTRY", "PRINT \"after\""},
   {"1", "caught", "after"}},
  {"TryInsideLoopCatchesEachRound", {"FOR I = 1 TO 3", "TRY", "IF I = 2 THEN X = 1 MOD 0", "PRINT I", "EXCEPT",
                                     "PRINT \"e\" + I", "ENDTRY", "NEXT"},
   {"1", "e2", "3"}},
  {"NestedTryInnerFinallyOuterExcept", {"TRY", "TRY", "X = 1 MOD 0", "FINALLY", "PRINT \"finally\"", "ENDTRY",
                                        "EXCEPT", "PRINT \"except\"", "ENDTRY", "PRINT \"end\""},
   {"finally", "except", "end"}},
  {"ErrorInExceptBodyCaughtFurtherOut", {"TRY", "TRY", "X = 1 MOD 0", "EXCEPT", "Y = 1 MOD 0", "PRINT \"no\"", "ENDTRY",
                                         "PRINT \"no\"", "EXCEPT", "PRINT \"outer\"", "ENDTRY", "PRINT \"end\""},
   {"outer", "end"}},
  {"ExitInsideTryRunsFinally", {"TRY", "PRINT 1", "EXIT", "FINALLY", "PRINT \"finally\"", "ENDTRY", "PRINT 2"},
   {"1", "finally"}},
  {"BreakInsideTryRunsEveryFinallyOfTheLoop", {"FOR I = 1 TO 3", "TRY", "TRY", "IF I = 2 THEN BREAK", "PRINT I",
                                               "FINALLY", "PRINT \"in\" + I", "ENDTRY", "FINALLY", "PRINT \"out\" + I",
                                               "ENDTRY", "NEXT", "PRINT \"end\""},
   {"1", "in1", "out1", "in2", "out2", "end"}},
  {"BreakInExceptBody", {"FOR I = 1 TO 3", "TRY", "X = 1 MOD 0", "EXCEPT", "BREAK", "ENDTRY", "NEXT", "PRINT I"},
   {"1"}},
  {"TryErrMsgClearedByNextTry", {"TRY", "X = 1 MOD 0", "EXCEPT", "ENDTRY", "TRY", "PRINT \"[\" + TRY_ERRMSG + \"]\"",
                                 "EXCEPT", "ENDTRY"},
   {"[]"}},
  {"PrintOfFailedExpressionWritesNothing", {"TRY", "PRINT 1 MOD 0", "EXCEPT", "ENDTRY", "PRINT 2"}, {"2"}},
  {"PrintDisplayForm", {"PRINT \"a<#CR>b<#TAB>c\""}, {"a<#CR>b<#TAB>c"}},
  {"ErrorInCalleeCaughtByCallersExcept", {"TRY", "F()", "PRINT \"no\"", "EXCEPT", "PRINT TRY_ERRMSG", "PRINT TRY_ERRLINE",
                                           "ENDTRY", "PROCEDURE F()", "TRY", "X = 1 MOD 0", "FINALLY",
                                           "PRINT \"f-finally\"", "ENDTRY", "PRINT \"no\"", "FEND"},
   {"f-finally", "a type isn't correct. or overflow.", "at line 2: F()"}},
  {"ExitLeavesOnlyTheCallee", {"F()", "PRINT \"back\"", "PROCEDURE F()", "PRINT 1", "EXIT", "PRINT 2", "FEND"},
   {"1", "back"}},
  {"AssignmentOfAComparison", {"B = 1", "C = 2", "A = B = C", "PRINT A", "C = 1", "A = B = C", "PRINT A"}, {"0", "1"}},
  {"StatementsSplitBySemicolons", {"A = 1; B = 2; PRINT A + B"}, {"3"}},
};
// clang-format on

class ExecFlow : public ExecTest, public ::testing::WithParamInterface<FlowCase> {};

// Besides the output, checks that the run ends cleanly: no message, no failure, and the try and
// loop stacks empty with no EXCEPT body left open. BREAK, CONTINUE, EXIT and caught errors must
// therefore pop every entry they jump over.
TEST_P(ExecFlow, PrintsTheExpectedLines) {
  Run(GetParam().script);
  EXPECT_EQ(host.output, GetParam().output);
  EXPECT_TRUE(host.messages.empty()) << Shown();
  EXPECT_FALSE(engine.RunFailed);
  EXPECT_TRUE(main.tryStack.empty());
  EXPECT_TRUE(main.loopStack.empty());
  EXPECT_EQ(main.activeExceptCount, 0);
}

// The lambda names each instance after its case, so a failure reports e.g.
// Exec/ExecFlow.PrintsTheExpectedLines/ForDownward.
INSTANTIATE_TEST_SUITE_P(Exec, ExecFlow, ::testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One failing case: the single message shown (the error text, "\r", then the location with the
// line's source as written) and the output printed before the error ended the run.
struct ErrorCase {
  const char* name;
  std::vector<std::string> script;
  std::string message;  // as shown (English)
  Strings output;
};

// clang-format off
const ErrorCase kErrorCases[] = {
  {"StepZero", {"PRINT 1", "FOR I = 1 TO 5 STEP 0", "NEXT", "PRINT 2"},
   "STEP value is a zero\rat line 2: FOR I = 1 TO 5 STEP 0", {"1"}},
  {"ForBoundNotNumeric", {"FOR I = 1 TO \"x\"", "NEXT"},
   "Values other than numerical value were specified\rat line 1: FOR I = 1 TO \"x\"", {}},
  {"ConditionNotNumeric", {"IF \"abc\" THEN PRINT 1"},
   "IF:The condition cannot be evaluated as a number\rat line 1: IF \"abc\" THEN PRINT 1", {}},
  {"WhileConditionNotNumeric", {"WHILE \"abc\"", "WEND"},
   "WHILE-WEND:The condition cannot be evaluated as a number\rat line 1: WHILE \"abc\"", {}},
  {"ErrorEndsTheRun", {"PRINT 1", "X = 1 MOD 0", "PRINT 2"},
   "a type isn't correct. or overflow.\rat line 2: X = 1 MOD 0", {"1"}},
  {"ErrorInsideTryFinallyRunsFinallyFirst", {"TRY", "X = 1 MOD 0", "FINALLY", "PRINT \"finally\"", "ENDTRY", "PRINT 2"},
   "a type isn't correct. or overflow.\rat line 2: X = 1 MOD 0", {"finally"}},
  {"BreakOutsideLoop", {"PRINT 1", "BREAK", "PRINT 2"},
   "There is BREAK sentence outside the loop\rat line 2: BREAK", {"1"}},
  {"ContinueCountBeyondLoops", {"FOR I = 1 TO 2", "CONTINUE 2", "NEXT"},
   "Number of CONTINUE is wrong\rat line 2: CONTINUE 2", {}},
  {"LoadErrorShownWithoutItsNumber", {"PRINT 1", "X = (A).B(", "PRINT 2"},
   "SyntaxError   \rat line 2: X = (A).B(", {"1"}},
  {"UnboundedRecursion", {"F()", "PROCEDURE F()", "F()", "FEND"},
   "Blocks are nested or functions recurse too deeply\rat line 3: F()", {}},
  {"EscapesShownAsWritten", {"X = \"<#CR>\" + 1 MOD 0"},
   "a type isn't correct. or overflow.\rat line 1: X = \"<#CR>\" + 1 MOD 0", {}},
};
// clang-format on

class ExecErrors : public ExecTest, public ::testing::WithParamInterface<ErrorCase> {};

// Exactly one message is expected, because an uncaught error ends the run and nothing after it
// executes. The output shows how far the script got, e.g. "1" for StepZero.
TEST_P(ExecErrors, ShowTheMessageWithItsLocation) {
  Run(GetParam().script);
  EXPECT_TRUE(engine.RunFailed);
  ASSERT_EQ(host.messages.size(), 1u) << Shown();
  EXPECT_EQ(host.messages[0].text, GetParam().message);
  EXPECT_EQ(host.output, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Exec, ExecErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds and runs with a separate Japanese engine on the fixture's host, by hand, without the
// fixture's load callbacks. LOGFILE=2 turns the log on. The shown message writes spaces where the
// log keeps the error's number, and both use the Japanese location form.
TEST_F(ExecTest, JapaneseLocationAndTheLogKeepsTheSyntaxErrorNumber) {
  TUScript japanese(host, Language::Japanese);
  ProgramFileTimes times;
  ProgramBuildOptions options;
  options.language = Language::Japanese;
  ProgramBuildResult built = BuildProgramText(u"", ToLines({"OPTION LOGFILE=2", "X = (A).B("}), times, options);
  japanese.Load(built.lines);
  THensuFmt frame;
  const int index = japanese.FuncNames.Find(u"__MAIN__");
  frame.base = japanese.FuncEntries[static_cast<std::size_t>(index)];
  for (std::size_t i = static_cast<std::size_t>(frame.base) + 1; japanese.Statements[i] != u"FEND"; ++i) {
    frame.body.push_back(japanese.Statements[i]);
  }
  // Runs the frame directly; there is no RunFailed check before it, because a syntax error is
  // reported only when the line runs.
  japanese.RunFrame(frame);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "SyntaxError   \r2行目: X = (A).B(");
  ASSERT_EQ(japanese.LogLineList().size(), 1u);
  EXPECT_EQ(platform::WideToUtf8(japanese.LogLineList()[0]), "SyntaxError-45\r2行目: X = (A).B(");
}

// For I = 1 the WHILE prints 1 and BREAKs; for I = 2, EXITEXIT evaluates 7 + 2 = 9 and that
// becomes ExitCode. The run ends at once: both loops and the final PRINT are skipped, ExitAllFlag
// and StopLevel 1 are set, and no message is shown.
TEST_F(ExecTest, ExitExitEndsTheRunWithItsCode) {
  Run({"FOR I = 1 TO 3", "WHILE 1", "IF I = 2 THEN EXITEXIT 7 + I", "PRINT I", "BREAK", "WEND", "NEXT",
       "PRINT \"no\""});
  EXPECT_EQ(host.output, (Strings{"1"}));
  EXPECT_EQ(engine.ExitCode, 9);
  EXPECT_TRUE(engine.ExitAllFlag);
  EXPECT_EQ(engine.StopLevel, 1);
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

TEST_F(ExecTest, ExitExitRunsFinallyOnlyWithOptFinally) {
  // Without OPTFINALLY, the FINALLY part is skipped on EXITEXIT.
  Run({"TRY", "EXITEXIT", "FINALLY", "PRINT \"finally\"", "ENDTRY"});
  EXPECT_TRUE(host.output.empty());
  host.output.clear();
  // ExitAllFlag stays set on the engine after a run; clearing it lets the second run start. The
  // second run also shows that a text argument to EXITEXIT still ends the run.
  engine.ExitAllFlag = false;
  Run({"OPTION OPTFINALLY", "TRY", "EXITEXIT \"x\"", "FINALLY", "PRINT \"finally\"", "ENDTRY"});
  EXPECT_EQ(host.output, (Strings{"finally"}));
  EXPECT_EQ(engine.StopLevel, 1);
}

// The pump hook sets StopLevel once more than three pumps have happened; without it the WHILE 1
// loop would never end. A stop sets the frame's exitFlag and shows no message.
TEST_F(ExecTest, StopFromTheMessagePumpEndsAnEndlessLoop) {
  host.onPump = [this] {
    if (host.pumpCount > 3) engine.StopLevel = 1;
  };
  Run({"WHILE 1", "X = 1", "WEND", "PRINT \"no\""});
  EXPECT_TRUE(host.output.empty());
  EXPECT_TRUE(main.exitFlag);
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

TEST_F(ExecTest, StopRunsFinallyOnlyWithOptFinally) {
  host.onPump = [this] {
    if (host.pumpCount > 3) engine.StopLevel = 1;
  };
  Run({"TRY", "WHILE 1", "X = 1", "WEND", "FINALLY", "PRINT \"finally\"", "ENDTRY"});
  EXPECT_TRUE(host.output.empty());

  // pumpCount carries over from the first run; resetting it makes the hook wait for three more
  // pumps before stopping the second run.
  host.pumpCount = 0;
  Run({"OPTION OPTFINALLY", "TRY", "WHILE 1", "X = 1", "WEND", "FINALLY", "PRINT \"finally\"", "ENDTRY"});
  EXPECT_EQ(host.output, (Strings{"finally"}));
  EXPECT_EQ(engine.StopLevel, 1);  // restored after the FINALLY part
}

// Runs PRINT 1 by itself, then pauses, so RunFrame resumes at the second statement while paused.
// The hook counts pumps only while paused and unpauses on the third. Exactly three such pumps,
// with PRINT 2 after them, show that the engine keeps pumping and runs no statement while paused.
TEST_F(ExecTest, PauseHoldsTheScriptBetweenStatementsWithMessagesFlowing) {
  long pumpsWhilePaused = 0;
  host.onPump = [&] {
    if (engine.Paused) {
      if (++pumpsWhilePaused == 3) engine.Paused = false;
    }
  };
  Load({"PRINT 1", "PRINT 2"});
  PrepareFrame(main, u"__MAIN__");
  engine.ExecuteStatement(main);
  engine.Paused = true;
  engine.RunFrame(main);
  EXPECT_EQ(pumpsWhilePaused, 3);
  EXPECT_EQ(host.output, (Strings{"1", "2"}));
}

TEST_F(ExecTest, MessagesArePumpedOnATimeSliceNotEveryStatement) {
  // 20000 rounds of two statements each is 40000 statements; fewer than 10000 pumps shows that
  // messages are not pumped on every statement.
  Run({"FOR I = 1 TO 20000", "X = I", "NEXT"});
  EXPECT_LT(host.pumpCount, 10000);
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

// The clock is not read every statement; a run of slow statements after many
// fast ones must still end each time slice within a few statements.
TEST_F(ExecTest, SlowStatementsAfterFastOnesStillEndTheirTimeSlices) {
  // -1 means "not yet set"; the first PRINT records the pump count reached after the 20000 fast
  // rounds.
  long pumpsBeforeSlow = -1;
  host.onOutput = [&] {
    if (pumpsBeforeSlow < 0) pumpsBeforeSlow = host.pumpCount;
    platform::SleepMilliseconds(11);  // longer than a time slice, also on a clock of 4 ms steps
  };
  // Called, so that the body runs with its stored forms as in a real run.
  Run({"SLOW_AFTER_FAST()", "PROCEDURE SLOW_AFTER_FAST()", "FOR I = 1 TO 20000", "X = I", "NEXT", "FOR J = 1 TO 40",
       "PRINT J", "NEXT", "FEND"});
  // Forty slow PRINTs of 11 ms each; at least 15 pumps after the first one shows that most of them
  // ended a time slice.
  ASSERT_EQ(host.output.size(), 40u) << Shown();
  // At most one stride of statements (two per round) passes before the clock
  // is read; from then on every slow PRINT ends a slice.
  EXPECT_GE(host.pumpCount - pumpsBeforeSlow, 15);
}

TEST_F(ExecTest, StatementsAreClassifiedOnceButThenPartsEveryTime) {
  Run({"FOR I = 1 TO 2", "A = I", "IF I THEN B = I", "CALL_ME_NOT = 0", "NEXT"});
  // Reads the engine's cached kind for a body statement after the run; 0 means the statement was
  // not cached.
  const auto kindAt = [this](int pc) { return engine.StmtKinds[static_cast<std::size_t>(main.base + pc)]; };
  EXPECT_EQ(kindAt(0), 0);  // FOR heads are never cached
  EXPECT_EQ(kindAt(1), 1);  // assignment
  EXPECT_EQ(kindAt(2), 0);  // single-line IF: its THEN part is not cached
}

TEST_F(ExecTest, WithSetsAndRestoresTheTarget) {
  // Steps through the four statements one at a time. WITH M sets the target to the text "M", the
  // nested WITH 5 replaces it with 5, the first ENDWITH restores "M" from withStack, and the last
  // one empties the target and the stack.
  Load({"WITH M", "WITH 5", "ENDWITH", "ENDWITH", "MODULE M", "ENDMODULE"});
  PrepareFrame(main, u"__MAIN__");
  // The MODULE lines do not appear among the statements of the main function, so the body holds
  // only the four WITH lines.
  ASSERT_EQ(main.body.size(), 4u);
  engine.ExecuteStatement(main);
  ASSERT_TRUE(main.withTarget.IsWide());
  EXPECT_EQ(main.withTarget.WideText(), u"M");
  engine.ExecuteStatement(main);
  EXPECT_EQ(ValueToText(main.withTarget), u"5");
  engine.ExecuteStatement(main);
  EXPECT_EQ(main.withTarget.WideText(), u"M");
  engine.ExecuteStatement(main);
  EXPECT_TRUE(main.withTarget.IsEmpty());
  EXPECT_TRUE(main.withStack.empty());
}

TEST_F(ExecTest, ComErrorModes) {
  // Set before the run so the test can see COM_ERR_IGN clear it. The second Run reuses the engine,
  // so ComErrorIgnore is still true until COM_ERR_RET clears it.
  engine.ComErrorFlag = true;
  Run({"COM_ERR_IGN"});
  EXPECT_TRUE(engine.ComErrorIgnore);
  EXPECT_FALSE(engine.ComErrorFlag);
  Run({"COM_ERR_RET"});
  EXPECT_FALSE(engine.ComErrorIgnore);
}

TEST_F(ExecTest, DeepBlockNestingEndsWithAnErrorNotACrash) {
  std::vector<std::string> script;
  engine.StackBudget = 128 * 1024;  // a small budget keeps the script short
  constexpr int kDepth = 5000;
  // 5000 nested IFB blocks with only PRINT 1 at the innermost level; the run must end with the
  // nesting error before that PRINT, so nothing is printed.
  for (int i = 0; i < kDepth; ++i) script.push_back("IFB 1");
  script.push_back("PRINT 1");
  for (int i = 0; i < kDepth; ++i) script.push_back("ENDIF");
  Run(script);
  EXPECT_TRUE(engine.RunFailed);
  ASSERT_EQ(host.messages.size(), 1u);
  // Only the text before "\r" is compared, so the location is not checked.
  EXPECT_EQ(host.messages[0].text.substr(0, host.messages[0].text.find('\r')),
            "Blocks are nested or functions recurse too deeply");
  EXPECT_TRUE(host.output.empty());
}

TEST_F(ExecTest, ErrorDeferredToACallersExcept) {
  // A frame whose caller has an active EXCEPT: the error ends the frame after
  // its FINALLY part and is left for the caller, without a message.
  Load({"TRY", "FINALLY", "PRINT \"finally\"", "ENDTRY", "X = 1 MOD 0", "PRINT \"no\""});
  // activeExceptCount = 1 makes this frame behave as if its caller had an open EXCEPT body.
  PrepareFrame(main, u"__MAIN__");
  main.activeExceptCount = 1;
  main.pc = 0;
  engine.ExecuteStatement(main);  // TRY
  // Jumps past FINALLY, its PRINT and ENDTRY to the failing line, so the TRY entered above is
  // still open when the error is raised. The error runs that FINALLY part ("finally"), stores its
  // text in tryMessage and sets deferredError and exitFlag; it shows nothing and does not set
  // RunFailed.
  main.pc = 4;
  engine.ExecuteStatement(main);
  EXPECT_TRUE(main.deferredError);
  EXPECT_TRUE(main.exitFlag);
  EXPECT_FALSE(engine.RunFailed);
  EXPECT_TRUE(host.messages.empty()) << Shown();
  EXPECT_EQ(host.output, (Strings{"finally"}));
  EXPECT_EQ(platform::WideToUtf8(main.tryMessage), "a type isn't correct. or overflow.");
}

// ---- log

TEST_F(ExecTest, LogModesStampTheLines) {
  // Four runs on one engine. LOGFILE=2 logs plain lines, 3 adds a date and time with seconds, 1
  // logs nothing, and the run with no option logs with a time to the minute. The screen output
  // always has all four lines unstamped.
  Run({"OPTION LOGFILE=2", "PRINT \"plain\""});
  Run({"OPTION LOGFILE=3", "PRINT \"seconds\""});
  Run({"OPTION LOGFILE=1", "PRINT \"none\""});
  Run({"PRINT \"minutes\""});
  const Strings log = Log();
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "plain");
  EXPECT_TRUE(std::regex_match(log[1], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d  seconds)"))) << log[1];
  EXPECT_TRUE(std::regex_match(log[2], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d  minutes)"))) << log[2];
  EXPECT_EQ(host.output, (Strings{"plain", "seconds", "none", "minutes"}));
}

TEST_F(ExecTest, LogKeepsTheNewestLinesUpToTheLimit) {
  // A limit of 3 keeps only the newest three of five lines. LogLineLimit maps a setting of 0 to
  // 200 and caps 50000 at 32000.
  engine.LogLinesSetting = 3;
  Run({"OPTION LOGFILE=2", "FOR I = 1 TO 5", "PRINT I", "NEXT"});
  EXPECT_EQ(Log(), (Strings{"3", "4", "5"}));
  EXPECT_EQ(engine.LogLineLimit(), 3);
  engine.LogLinesSetting = 0;
  EXPECT_EQ(engine.LogLineLimit(), 200);
  engine.LogLinesSetting = 50000;
  EXPECT_EQ(engine.LogLineLimit(), 32000);
}

TEST_F(ExecTest, LongPrintIsCutForTheLogAndTheHostGetsTheLogText) {
  // Both the output and the log get the first 64000 characters followed by "...".
  Run({"OPTION LOGFILE=2", "S = \"x\"", "FOR I = 1 TO 17", "S = S + S", "NEXT", "PRINT S"});  // 131072 characters
  ASSERT_EQ(host.output.size(), 1u);
  EXPECT_EQ(host.output[0], std::string(64000, 'x') + "...");
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], std::string(64000, 'x') + "...");
}

TEST_F(ExecTest, LogFileIsNamedAfterTheProgramAndGrowsAcrossRuns) {
  // The folder is emptied first so a log left by an earlier run cannot add lines to the expected
  // file.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kobu_exec_log_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::u16string program = W((folder / "kobu.exe").string());
  engine.ProgramPath = program;
  // For a program named kobu.exe, the log is KOBU.LOG in the same folder. The error is logged as
  // two lines, its text and its location, split at the "\r".
  Run({"OPTION LOGFILE=2", "PRINT \"first\"", "X = 1 MOD 0"});
  EXPECT_EQ(engine.LogFilePath(), W((folder / "KOBU.LOG").string()));
  engine.FlushLog();

  // A second engine with its own host appends "second" after the first engine's lines, showing
  // that the file grows across runs rather than being replaced.
  testing::TestHost otherHost;
  TUScript other(otherHost, Language::English);
  other.ProgramPath = program;
  // Sets the log mode directly instead of running OPTION LOGFILE, then logs through Print.
  other.Options.logFileMode = 2;
  other.Print(u"second");
  other.FlushLog();
  std::vector<std::u16string> lines;
  TextEncoding encoding{};
  ASSERT_TRUE(LoadTextFile(W((folder / "KOBU.LOG").string()), lines, encoding));
  Strings text;
  for (const auto& line : lines) text.push_back(platform::WideToUtf8(line));
  EXPECT_EQ(text, (Strings{"first", "a type isn't correct. or overflow.", "at line 3: X = 1 MOD 0", "second"}));
  std::filesystem::remove_all(folder);
}

// The temp folder is given with quotes around it; the quotes are dropped and KOBU.LOG is appended.
TEST_F(ExecTest, LogPathSettingNamesAFolderOrAFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  engine.ProgramPath = u"C:\\Tools\\Kobu.exe";
  engine.LogPathSetting = u"\"" + W(folder.string()) + u"\"";
  EXPECT_EQ(engine.LogFilePath(), W((folder / "KOBU.LOG").string()));
  // A trailing backslash marks a folder, so the file name is appended; a path ending in a file
  // name is used as it stands.
  engine.LogPathSetting = u"D:\\logs\\";
  EXPECT_EQ(engine.LogFilePath(), u"D:\\logs\\KOBU.LOG");
  engine.LogPathSetting = u"D:\\logs\\run.txt";
  EXPECT_EQ(engine.LogFilePath(), u"D:\\logs\\run.txt");
  // An empty setting falls back to the program's folder joined with the platform's separator; with
  // no program path the log path is empty.
  engine.LogPathSetting.clear();
  EXPECT_EQ(engine.LogFilePath(), u"C:\\Tools" + std::u16string(1, platform::PathSeparator()) + u"KOBU.LOG");
  engine.ProgramPath.clear();
  EXPECT_EQ(engine.LogFilePath(), u"");
}

TEST_F(ExecTest, ErrorInACalledFileNamesTheFile) {
  // KOBU_TEST_DATA is a macro that must name the test data folder; main.kbs there calls a file
  // that fails.
  const std::u16string folder = W(std::string(KOBU_TEST_DATA) + "/exec");
  const std::u16string mainPath = folder + u"/main.kbs";
  std::vector<std::u16string> lines;
  TextEncoding encoding{};
  ASSERT_TRUE(LoadTextFile(mainPath, lines, encoding));
  ProgramFileTimes times;
  ProgramBuildOptions options;
  options.baseDirectory = folder;
  ProgramBuildResult built = BuildProgramText(mainPath, lines, times, options);
  ASSERT_TRUE(built.ok);
  engine.Load(built.lines);
  // Runs through the engine's own Run instead of a fixture frame, so the called file's code goes
  // through the real call path. The location is prefixed with the called file's path, shown in
  // upper case and ending in SUB.KBS, and counts lines within that file.
  engine.Run(u"__MAIN__", {});
  EXPECT_EQ(host.output, (Strings{"main", "sub"}));
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  EXPECT_TRUE(text.starts_with("a type isn't correct. or overflow.\r")) << text;
  EXPECT_TRUE(text.ends_with("SUB.KBS: at line 2: X = 1 MOD 0")) << text;
  EXPECT_NE(text.find("EXEC"), std::string::npos) << "the prefix is the file's path: " << text;
}

TEST_F(ExecTest, WarningsGoThroughTryOrLetTheRunGoOn) {
  Load({"TRY", "PRINT 1", "EXCEPT", "PRINT TRY_ERRMSG", "ENDTRY", "PRINT 2"});
  PrepareFrame(main, u"__MAIN__");
  // Enters the TRY, so the warning that follows falls inside it before PRINT 1 runs.
  engine.ExecuteStatement(main);  // TRY
  // Inside a TRY with EXCEPT, the warning runs the EXCEPT body at once: its PRINT TRY_ERRMSG
  // writes the message with the surrounding spaces removed. PRINT 1 never runs, and nothing is
  // shown.
  engine.ReportWarning(u"  file busy ", &main);
  EXPECT_EQ(host.output, (Strings{"file busy"}));
  EXPECT_EQ(main.pc, 3);  // just before ENDTRY
  ++main.pc;              // the step of the statement that warned
  engine.RunFrame(main);
  EXPECT_EQ(host.output, (Strings{"file busy", "2"}));
  EXPECT_TRUE(host.messages.empty()) << Shown();

  // Without a TRY the message is shown and the run goes on; with a TRY that
  // has no EXCEPT it ends the run.
  Load({"PRINT 1", "TRY", "PRINT 2", "FINALLY", "PRINT 3", "ENDTRY"});
  PrepareFrame(main, u"__MAIN__");
  // Before any TRY, a warning is shown as a message and the run goes on.
  engine.ReportWarning(u"plain", &main);
  EXPECT_FALSE(engine.RunFailed);
  engine.ExecuteStatement(main);
  engine.ExecuteStatement(main);  // TRY
  // Inside a TRY that has only FINALLY, the warning runs the FINALLY part (printing 3), is shown,
  // and sets RunFailed.
  engine.ReportWarning(u"inside", &main);
  EXPECT_TRUE(engine.RunFailed);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "plain");
  EXPECT_EQ(host.messages[1].text, "inside");
  EXPECT_EQ(host.output, (Strings{"file busy", "2", "1", "3"}));
}

TEST_F(ExecTest, MessagePumpFlushesTheLogOncePerMinute) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kobu_exec_pump_test.log";
  std::filesystem::remove(file);
  // LOGPATH names the file itself, so the log goes exactly to this path.
  Run({"OPTION LOGFILE=2", "OPTION LOGPATH=\"" + file.string() + "\"", "PRINT 1"});
  EXPECT_EQ(engine.LogFilePath(), W(file.string()));
  // Log lines are held in memory after the run; nothing is written until a pump or a flush.
  EXPECT_FALSE(std::filesystem::exists(file));
  // The first pump writes the file; a second pump within the same minute does not, while FlushLog
  // writes whatever the time.
  engine.PumpMessages(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  engine.Print(u"2");
  engine.PumpMessages(1);  // same minute: no second write
  EXPECT_FALSE(std::filesystem::exists(file));
  engine.FlushLog();
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kobu
