// Kept statement forms against statements decoded afresh every time: the same
// programs must print and report exactly the same, including their errors.
// Each program runs its statements several times, so that the kept forms
// (made on a statement's second run, a loop head's first) are what runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/library.h"
#include "engine/engine.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// What a run leaves behind, compared between the two paths: printed lines, shown message texts and
// the failure flag.
struct Outcome {
  Strings output;
  Strings messages;
  bool failed = false;
};

// Builds a fresh engine on each call so that nothing carries over from the other path. A failed
// load is reported as one message and skips the run.
Outcome Play(const Strings& source, bool keepForms) {
  testing::TestHost host;
  TUScript engine{host, Language::English};
  InstallBuiltinLibrary(engine);
  // The only difference between the two plays.
  engine.KeepStatementForms = keepForms;
  Outcome outcome;
  if (!testing::LoadScript(engine, host, source)) {
    outcome.messages.push_back("build failed");
    return outcome;
  }
  engine.Run(u"__MAIN__", {});
  outcome.failed = engine.RunFailed;
  engine.EndRun();
  outcome.output = host.output;
  // Only the text of each shown message is compared.
  for (const auto& shown : host.messages) outcome.messages.push_back(shown.text);
  return outcome;
}

struct Program {
  const char* name;
  Strings source;
  Strings expected;  // the output, as kept forms and fresh decoding must both give it
};

// Built once, on first use, and shared by every later call.
const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"nested jumps",
       {"FOR R = 1 TO 3",
        "  PRINT NEST(R)",
        "NEXT",
        "FUNCTION NEST(N)",
        "  T = \"\"",
        "  FOR I = 1 TO 4",
        "    J = 0",
        "    WHILE TRUE",
        "      J = J + 1",
        "      SELECT J",
        "        CASE 1",
        "          CONTINUE",
        "        CASE 2",
        "          IFB I = N THEN",
        "            CONTINUE 2",
        "          ELSEIF I = 4 THEN",
        "            BREAK 2",
        "          ENDIF",
        "        DEFAULT",
        "          REPEAT",
        "            T = T + I",
        "            IF J >= 3 THEN BREAK 2",
        "          UNTIL FALSE",
        "      SELEND",
        "    WEND",
        "    T = T + \".\"",
        "  NEXT",
        "  RESULT = T",
        "FEND"},
       {"2.3.", "1.3.", "1.2."}},
      {"break and continue across finally",
       {"FOR R = 1 TO 3",
        "  PRINT ACROSS(R)",
        "NEXT",
        "FUNCTION ACROSS(N)",
        "  T = \"\"",
        "  FOR I = 1 TO 3",
        "    FOR J = 1 TO 3",
        "      TRY",
        "        TRY",
        "          IF J = N THEN CONTINUE 2",
        "          IF I = N THEN BREAK 2",
        "          T = T + I + J",
        "        FINALLY",
        "          T = T + \"f\"",
        "        ENDTRY",
        "      EXCEPT",
        "        T = T + \"x\"",
        "      ENDTRY",
        "    NEXT",
        "    T = T + \"|\"",
        "  NEXT",
        "  RESULT = T",
        "FEND"},
       {"fff", "11fff", "11f12ff21f22fff"}},
      {"errors taken by except in a loop",
       {"FOR R = 1 TO 3", "  TRY", "    IFB R = 2 THEN", "      X = 1 / \"A\"", "    ELSE", "      SELECT R",
        "        CASE 3; X = 5 MOD 0", "        DEFAULT; PRINT \"ok \" + R", "      SELEND", "    ENDIF", "  EXCEPT",
        "    PRINT \"caught \" + R", "  ENDTRY", "NEXT"},
       {"ok 1", "caught 2", "caught 3"}},
      {"exit through finally",
       {"FOR R = 1 TO 3", "  PRINT DEEP(R)", "NEXT", "FUNCTION DEEP(N)", "  RESULT = \"none\"", "  TRY",
        "    FOR I = 1 TO 5", "      IFB I = N + 1 THEN", "        WHILE TRUE", "          RESULT = \"exit \" + I",
        "          EXIT", "        WEND", "      ENDIF", "    NEXT", "  FINALLY", "    RESULT = RESULT + \"!\"",
        "  ENDTRY", "FEND"},
       {"exit 2!", "exit 3!", "exit 4!"}},
      {"single-line IF with else and assignment targets",
       {"DIM A[3]", "S = \"\"", "FOR I = 0 TO 3", "  IF I MOD 2 = 0 THEN A[I] = I * 10 ELSE A[I] = -I", "NEXT",
        "FOR I = 0 TO 3", "  S = S + A[I] + \",\"", "NEXT", "PRINT S"},
       {"0,-1,20,-3,"}},
      {"an error in a loop body after kept rounds ends the run",
       {"FOR I = 1 TO 5", "  X = 10 MOD (3 - I)", "  PRINT X", "NEXT"},
       {"0", "0"}},
      {"a condition without truth",
       {"FOR I = 1 TO 3", "  C = I", "  IF I = 3 THEN C = \"no\"", "  IFB C THEN", "    PRINT \"yes \" + I", "  ENDIF",
        "NEXT"},
       {"yes 1", "yes 2"}},
      {"BREAK outside any loop in a procedure called in a loop",
       {"FOR I = 1 TO 3", "  P(I)", "NEXT", "PROCEDURE P(N)", "  PRINT N", "  IF N = 2 THEN BREAK", "FEND"},
       {"1", "2"}},
  };
  return programs;
}

TEST(StatementForms, KeptFormsBehaveLikeFreshDecoding) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    const Outcome kept = Play(program.source, /*keepForms=*/true);
    const Outcome fresh = Play(program.source, /*keepForms=*/false);
    // The expected output pins both paths to the right answer, not only to each other. For
    // example, the MOD program prints 0 twice and then fails at I = 3 on 10 MOD 0, and that
    // failure flag must match too.
    EXPECT_EQ(kept.output, program.expected);
    EXPECT_EQ(kept.output, fresh.output);
    EXPECT_EQ(kept.messages, fresh.messages);
    EXPECT_EQ(kept.failed, fresh.failed);
  }
}

// EVAL runs statement text through the text path inside a function whose
// own statements run from kept forms: a local that it declares hides the
// global that a kept form's name found before, and a variable it creates is
// found afterwards.
TEST(StatementForms, EvalCreatesVariablesTheKeptFormsFind) {
  const Strings source = {"PUBLIC G = \"global\"",
                          "FOR R = 1 TO 2",
                          "  PRINT SHOW()",
                          "NEXT",
                          "PRINT G",
                          "FUNCTION SHOW()",
                          "  T = \"\"",
                          "  FOR K = 1 TO 3",
                          "    T = T + G + \",\"",
                          "    IF K = 2 THEN EVAL(\"DIM G := 7\")",
                          "  NEXT",
                          "  RESULT = T + NEWLOCAL()",
                          "FEND",
                          "FUNCTION NEWLOCAL()",
                          "  FOR K = 1 TO 3",
                          "    IF K = 2 THEN EVAL(\"FRESH := \" + K * 10)",
                          "    IF K >= 2 THEN RESULT = RESULT + FRESH + \";\"",
                          "  NEXT",
                          "FEND"};
  const Outcome kept = Play(source, true);
  // In SHOW, rounds K = 1 and 2 read the public G. The EVAL at K = 2 declares a local G = 7, which
  // K = 3 sees. In NEWLOCAL, the EVAL at K = 2 makes FRESH = 20, which is read at K = 2 and 3.
  // Each call starts with fresh locals, so both lines match, and the last PRINT shows the public G
  // unchanged.
  EXPECT_EQ(kept.output, (Strings{"global,global,7,20;20;", "global,global,7,20;20;", "global"}));
  EXPECT_TRUE(kept.messages.empty());
  EXPECT_EQ(kept.output, Play(source, false).output);
}

}  // namespace
}  // namespace kobu
