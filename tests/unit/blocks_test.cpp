/*
 * Tests MarkBlockStructure, which rewrites a list of statements in place. Each block keyword line
 * becomes a numbered marker followed by its operands and backtick-separated distances to its
 * partner lines. A malformed block puts an error message, behind the __KOBU_ERROR_ARI__ prefix, on
 * one of its lines, usually the opener's, and closers with no opener get errors of their own. A
 * table drives a parameterised test of the English messages, and further tests cover the Japanese
 * messages, pairing under deep nesting, and FEND as a boundary.
 */
#include "engine/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kobu {
namespace {

using Lines = std::vector<std::u16string>;

// Takes the statements by value, so each case can compare the marked copy with its expected lines.
Lines Mark(Lines statements, Language language = Language::English) {
  MarkBlockStructure(statements, language);
  return statements;
}

// Builds the text an error line carries: the fixed prefix followed by the message.
std::u16string Err(std::u16string_view message) { return u"__KOBU_ERROR_ARI__" + std::u16string(message); }

// One table row: the name of the generated test, the source statements, and the expected marked
// lines.
struct MarkCase {
  const char* name;
  Lines source;
  Lines marked;  // English messages
};

// clang-format off
const MarkCase kMarkCases[] = {
  // single-line IF
  {"IfThenElse", {u"IF A THEN B = 1 ELSE C = 2"}, {u"1# A 1# B = 1 4# C = 2"}},
  {"IfWithoutElse", {u"IF A THEN B = 1"}, {u"1# A 1# B = 1"}},
  {"IfParenthesisBeforeThen", {u"IF (A)THEN B=1"}, {u"1# (A)1# B=1"}},
  {"IfParenthesisBeforeElse", {u"IF A THEN F(1)ELSE G(2)"}, {u"1# A 1# F(1)4# G(2)"}},
  {"IfThenInsideQuotesIsText", {u"IF A = \" THEN \" THEN B ELSE C"}, {u"1# A = \" THEN \" 1# B 4# C"}},
  {"IfNothingAfterThen", {u"IF A THEN"}, {Err(u"THEN: SyntaxError")}},
  {"IfWithoutThen", {u"IF A B"}, {Err(u"THEN: SyntaxError")}},
  // IFB, ELSEIF, ELSE, ENDIF
  {"IfbChain", {u"IFB A THEN", u"X", u"ELSEIF B", u"Y", u"ELSE", u"Z", u"ENDIF"},
   {u"2# A`2`4`6", u"X", u"2# B`-3`2`4", u"Y", u"4# ", u"Z", u"3# "}},
  {"IfbThenIsOptional", {u"IFB A", u"ENDIF"}, {u"2# A`-1`-1`1", u"3# "}},
  {"IfbParenthesisThen", {u"IFB (A)THEN", u"ENDIF"}, {u"2# (A)`-1`-1`1", u"3# "}},
  {"ElseifThenDropped", {u"IFB A", u"ELSEIF B THEN", u"ELSEIF C", u"ENDIF"},
   {u"2# A`1`-1`3", u"2# B`1`-2`2", u"2# C`-3`-3`1", u"3# "}},
  {"NestedElseBelongsToInnerIfb", {u"IFB A", u"IFB B", u"ELSE", u"ENDIF", u"ELSE", u"ENDIF"},
   {u"2# A`-1`4`5", u"2# B`-2`1`2", u"4# ", u"3# ", u"4# ", u"3# "}},
  {"SecondElse", {u"IFB A", u"ELSE", u"ELSE", u"ENDIF"},
   {Err(u"ELSE Multiplex definition"), u"4# ", u"4# ", u"3# "}},
  {"ElseWithText", {u"IFB A", u"ELSE X = 1", u"ENDIF"}, {Err(u"ELSE: SyntaxError"), u"4# X = 1", u"3# "}},
  {"NoEndif", {u"IFB A", u"X"}, {Err(u"It doesn't have ENDIF toward IFB"), u"X"}},
  {"EndifBehindFend", {u"IFB A", u"FEND", u"ENDIF"}, {Err(u"It doesn't have ENDIF toward IFB"), u"FEND", u"3# "}},
  // FOR and NEXT
  {"ForStep", {u"FOR I = 1 TO 10 STEP 2", u"NEXT"}, {u"5# I` 1 `10` 2`1", u"6# "}},
  {"ForDefaultStep", {u"FOR I = 1 TO 10", u"X", u"NEXT"}, {u"5# I` 1 `10`1`2", u"X", u"6# "}},
  {"ForKeywordsAreWords", {u"FOR I = AUTO TO STEPS", u"NEXT"}, {u"5# I` AUTO `STEPS`1`1", u"6# "}},
  {"ForNested", {u"FOR I = 1 TO 2", u"FOR J = 1 TO 3", u"NEXT", u"NEXT"},
   {u"5# I` 1 `2`1`3", u"5# J` 1 `3`1`1", u"6# ", u"6# "}},
  {"NextWithVariable", {u"FOR I = 1 TO 3", u"NEXT I"}, {Err(u"Must describe nothing to NEXT"), u"6# I"}},
  {"NextWithVariableInInnerLoop", {u"FOR I = 1 TO 2", u"FOR J = 1 TO 2", u"NEXT J", u"NEXT", u"NEXT"},
   {Err(u"Must describe nothing to NEXT"), Err(u"Must describe nothing to NEXT"), u"6# J", u"6# ", u"6# "}},
  {"ForWithoutEquals", {u"FOR I 1 TO 3", u"NEXT"}, {Err(u"It doesn't have \"=\""), u"6# "}},
  {"ForWithoutVariable", {u"FOR = 1 TO 3", u"NEXT"}, {Err(u"SyntaxError-50"), u"6# "}},
  {"ForWithoutTo", {u"FOR I = 1", u"NEXT"}, {Err(u"It doesn't have \"TO\""), u"6# "}},
  {"ForWithoutNext", {u"FOR I = 1 TO 2", u"X"}, {Err(u"It doesn't have NEXT toward FOR"), u"X"}},
  // WHILE and WEND
  {"While", {u"WHILE A < 3", u"X", u"WEND"}, {u"7# A < 3`2", u"X", u"8# "}},
  {"WhileWithoutWend", {u"WHILE A"}, {Err(u"It doesn't have WEND toward WHILE")}},
  {"WendBehindFend", {u"WHILE A", u"FEND", u"WEND"}, {Err(u"It doesn't have WEND toward WHILE"), u"FEND", u"8# "}},
  // REPEAT and UNTIL
  {"Repeat", {u"REPEAT", u"X", u"UNTIL A > 1"}, {u"9# A > 1`2", u"X", u"1~ A > 1"}},
  {"RepeatNested", {u"REPEAT", u"REPEAT", u"UNTIL B", u"UNTIL A"}, {u"9# A`3", u"9# B`1", u"1~ B", u"1~ A"}},
  {"RepeatWithText", {u"REPEAT X", u"UNTIL A"}, {Err(u"Something is here after REPEAT"), u"1~ A"}},
  {"UntilWithoutCondition", {u"REPEAT", u"UNTIL"}, {Err(u"It doesn't have REPEAT toward UNTIL"), u"1~ "}},
  // SELECT
  {"Select", {u"SELECT X", u"CASE 1, 2", u"A", u"CASE 3", u"DEFAULT", u"B", u"SELEND"},
   {u"2~ X`1,1, 2`3,3`4,DEFAULT`6,SELEND", u"4~ 1, 2", u"A", u"4~ 3", u"5~ ", u"B", u"3~ "}},
  {"SelectNestedCasesStayInner", {u"SELECT X", u"CASE 1", u"SELECT Y", u"CASE 2", u"SELEND", u"SELEND"},
   {u"2~ X`1,1`5,SELEND", u"4~ 1", u"2~ Y`1,2`2,SELEND", u"4~ 2", u"3~ ", u"3~ "}},
  {"SecondDefault", {u"SELECT X", u"DEFAULT", u"DEFAULT", u"SELEND"},
   {Err(u"DEFAULT Multiplex definition"), u"5~ ", u"5~ ", u"3~ "}},
  {"DefaultWithText", {u"SELECT X", u"DEFAULT 1", u"SELEND"}, {Err(u"DEFAULT Multiplex definition"), u"5~ 1", u"3~ "}},
  {"SelectWithoutSelend", {u"SELECT X", u"CASE 1"}, {Err(u"It doesn't have SELEND toward SELECT"), u"4~ 1"}},
  // TRY
  {"TryFinally", {u"TRY", u"A", u"FINALLY", u"B", u"ENDTRY"}, {u"6~ 0 2 2", u"A", u"7~ ", u"B", u"9~ "}},
  {"TryExcept", {u"TRY", u"EXCEPT", u"ENDTRY"}, {u"6~ 1 1 1", u"8~ ", u"9~ "}},
  {"TryWithText", {u"TRY X", u"FINALLY", u"ENDTRY"},
   {Err(u"Something is here after TRY"), Err(u"No corresponding TRY"), Err(u"No corresponding TRY")}},
  {"TryWithoutHandler", {u"TRY", u"A"}, {Err(u"It doesn't have FINALLY or EXCEPT toward TRY"), u"A"}},
  {"TryWithoutEndtry", {u"TRY", u"EXCEPT", u"A"},
   {Err(u"It doesn't have ENDTRY toward FINALLY or EXCEPT"), Err(u"No corresponding TRY"), u"A"}},
  {"TryStepsOverLoop", {u"TRY", u"FOR I = 1 TO 2", u"FINALLY", u"NEXT", u"ENDTRY"},
   {Err(u"TRY steps over the loop or block"), u"5# I` 1 `2`1`2", Err(u"No corresponding TRY"), u"6# ",
    Err(u"No corresponding TRY")}},
  {"HandlerStepsOverBlock", {u"TRY", u"EXCEPT", u"IFB A", u"ENDTRY", u"ENDIF"},
   {Err(u"FINALLY or EXCEPT steps over the loop or block"), Err(u"No corresponding TRY"), u"2# A`-3`-3`2",
    Err(u"No corresponding TRY"), u"3# "}},
  {"EndtryWithoutTry", {u"ENDTRY"}, {Err(u"No corresponding TRY")}},
  {"NestedTryInFinally", {u"TRY", u"FINALLY", u"TRY", u"BREAK", u"EXCEPT", u"ENDTRY", u"ENDTRY"},
   {u"6~ 0 1 5", u"7~ ", u"6~ 1 2 1", u"BREAK", u"8~ ", u"9~ ", u"9~ "}},
  {"BreakInFinally", {u"WHILE A", u"TRY", u"FINALLY", u"BREAK", u"ENDTRY", u"WEND"},
   {u"7# A`5", u"6~ 0 1 2", Err(u"\"Break\", \"Continue\", and \"Exit\" cannot be used in the part FINALLY"),
    u"BREAK", u"9~ ", u"8# "}},
  {"ContinueInFinallyInsideIfb", {u"WHILE A", u"TRY", u"FINALLY", u"IFB B", u"CONTINUE", u"ENDIF", u"ENDTRY", u"WEND"},
   {u"7# A`7", u"6~ 0 1 4", Err(u"\"Break\", \"Continue\", and \"Exit\" cannot be used in the part FINALLY"),
    u"2# B`-4`-4`2", u"CONTINUE", u"3# ", u"9~ ", u"8# "}},
  {"BreakInLoopInsideFinally", {u"TRY", u"FINALLY", u"WHILE A", u"BREAK", u"WEND", u"ENDTRY"},
   {u"6~ 0 1 4", u"7~ ", u"7# A`2", u"BREAK", u"8# ", u"9~ "}},
  {"BreakInTryBodyIsFine", {u"WHILE A", u"TRY", u"BREAK", u"FINALLY", u"ENDTRY", u"WEND"},
   {u"7# A`5", u"6~ 0 2 1", u"BREAK", u"7~ ", u"9~ ", u"8# "}},
  {"ExitDeepInFinally", {u"TRY", u"FINALLY", u"WHILE A", u"IFB B", u"EXIT", u"ENDIF", u"WEND", u"ENDTRY"},
   {u"6~ 0 1 6", Err(u"\"Break\", \"Continue\", and \"Exit\" cannot be used in the part FINALLY"), u"7# A`4",
    u"2# B`-4`-4`2", u"EXIT", u"3# ", u"8# ", u"9~ "}},
  // other statements are left alone
  {"OtherStatements", {u"", u"A = 1", u"__KOBU_ERROR_ARI__SyntaxError-45", u"IFX = 1", u"PRINT \"IFB \""},
   {u"", u"A = 1", u"__KOBU_ERROR_ARI__SyntaxError-45", u"IFX = 1", u"PRINT \"IFB \""}},
};
// clang-format on

class BlockMarking : public ::testing::TestWithParam<MarkCase> {};

// Distances count statements forward from the marked line: in IfbChain, ELSEIF is 2 on, ELSE 4 and
// ENDIF 6. An absent ELSEIF or ELSE is written as the distance that lands one before the first
// statement, so an IFB at index 0 writes -1 and an ELSEIF at index 2 writes -3. FOR keeps its
// variable, start, end and step, writing 1 when STEP is missing, and ends with the distance to
// NEXT.
TEST_P(BlockMarking, MarksEveryStatement) {
  const MarkCase& c = GetParam();
  EXPECT_EQ(Mark(c.source), c.marked);
}

// SELECT lists a distance,value pair for each CASE, DEFAULT and SELEND. TRY writes 0 for FINALLY
// or 1 for EXCEPT, the distance to that handler, then the distance from it to ENDTRY, so FINALLY
// at 2 and ENDTRY at 4 give 0 2 2. REPEAT copies its UNTIL condition. Each generated test is named
// by its row's name field.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockMarking, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// Only the message on the first marked line is checked.
struct JapaneseCase {
  Lines source;
  std::u16string message;  // of the first statement
};

// Each case repeats an error from the English table, and the Japanese message is compared verbatim
// behind the same prefix.
TEST(Blocks, ErrorTextsInJapanese) {
  const JapaneseCase cases[] = {
      {{u"IF A THEN"}, u"THEN: SyntaxError"},
      {{u"IFB A", u"ELSE", u"ELSE", u"ENDIF"}, u"ELSE多重定義"},
      {{u"IFB A", u"ELSE X", u"ENDIF"}, u"ELSE: SyntaxError"},
      {{u"IFB A"}, u"IFB に対しENDIF が無い"},
      {{u"FOR I 1 TO 3", u"NEXT"}, u" = が無い"},
      {{u"FOR = 1 TO 3", u"NEXT"}, u"変数が無い"},
      {{u"FOR I = 1", u"NEXT"}, u"TOが無い"},
      {{u"FOR I = 1 TO 3", u"NEXT I"}, u"NEXT の後に記述はできません"},
      {{u"FOR I = 1 TO 3"}, u"FORに対しNEXTが無い"},
      {{u"WHILE A"}, u"WHILE に対しWEND が無い"},
      {{u"REPEAT X"}, u"REPEAT の後に記述はできません"},
      {{u"REPEAT", u"UNTIL"}, u"UNTIL に対し REPEAT が無いか式定義が無い"},
      {{u"SELECT X", u"DEFAULT", u"DEFAULT", u"SELEND"}, u"DEFAULT 多重定義 or SyntaxError"},
      {{u"SELECT X"}, u"SELECT に対し SELEND が無い"},
      {{u"TRY X"}, u"TRY の後に記述はできません"},
      {{u"TRY"}, u"TRY に対し FINALLY, EXCEPT が無い"},
      {{u"TRY", u"IFB A", u"EXCEPT", u"ENDIF", u"ENDTRY"},
       u"TRY がループかブロックを跨いでいる、もしくはブロックの対応が取れていない"},
      {{u"TRY", u"EXCEPT"}, u"FINALLY, EXCEPT に対し ENDTRY が無い"},
      {{u"TRY", u"EXCEPT", u"REPEAT", u"ENDTRY", u"UNTIL A"},
       u"FINALLY or EXCEPT がループもしくはブロックを跨いでいる"},
      {{u"EXCEPT"}, u"対応する TRY が無い"},
  };
  for (const JapaneseCase& c : cases) {
    EXPECT_EQ(Mark(c.source, Language::Japanese).front(), Err(c.message)) << testing::PrintToString(c.source);
  }
  // An EXIT inside FINALLY puts its error on the FINALLY line, index 1, not on the first line.
  EXPECT_EQ(Mark({u"TRY", u"FINALLY", u"EXIT", u"ENDTRY"}, Language::Japanese)[1],
            Err(u"FINALLY部では Break, Continue, Exit は使えません"));
}

// Closers are found by matching, not by searching: the distances of deeply
// nested blocks must still be those of the innermost-first pairing.
TEST(Blocks, DeepNestingPairsEveryLevel) {
  // Openers alternate, FOR at even indices and WHILE at odd ones. A single X sits at index 10000,
  // and the closers mirror the openers at indices 10001 to 20000.
  constexpr int kDepth = 10000;
  Lines statements;
  for (int i = 0; i < kDepth; ++i) statements.push_back(i % 2 ? u"WHILE A" : u"FOR I = 1 TO 2");
  statements.push_back(u"X");
  // i counts down, so the closers come in the reverse order of the openers: WEND for odd i and
  // NEXT for even i.
  for (int i = kDepth; i-- > 0;) statements.push_back(i % 2 ? u"WEND" : u"NEXT");
  Lines marked = Mark(statements);
  // The outermost FOR at 0 pairs with the last NEXT at 20000. The WHILE at 1 pairs with index
  // 19999, a distance of 19998, and the innermost WHILE at 9999 pairs with index 10001, a distance
  // of 2.
  EXPECT_EQ(marked[0], u"5# I` 1 `2`1`" + std::u16string(u"20000"));
  EXPECT_EQ(marked[1], u"7# A`19998");
  EXPECT_EQ(marked[kDepth - 1], u"7# A`2");
  EXPECT_EQ(marked[kDepth], u"X");
  EXPECT_EQ(marked.back(), u"6# ");
}

// Every search ends at FEND, so an open block never pairs with a closer of the
// next function, and the next function's blocks are unaffected.
TEST(Blocks, FendSeparatesFunctions) {
  // FEND at index 2 ends the first function with IFB and TRY still open, so both get errors. The
  // second TRY at 3 reaches FINALLY at 4 and ENDTRY at 5, giving 0 1 1, and the trailing ENDIF is
  // still marked as a closer.
  Lines marked = Mark({u"IFB A", u"TRY", u"FEND", u"TRY", u"FINALLY", u"ENDTRY", u"ENDIF"});
  EXPECT_EQ(marked[0], Err(u"It doesn't have ENDIF toward IFB"));
  EXPECT_EQ(marked[1], Err(u"It doesn't have FINALLY or EXCEPT toward TRY"));
  EXPECT_EQ(marked[3], u"6~ 0 1 1");
  EXPECT_EQ(marked[6], u"3# ");
}

}  // namespace
}  // namespace kobu
