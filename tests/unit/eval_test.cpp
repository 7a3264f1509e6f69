/*
 * Tests the TUScript expression evaluator through Evaluate, run on the global frame or on frames
 * built by hand, and compares each result with Describe, which names its value kind and content.
 * The cases cover precedence and result kinds, mixing texts and numbers, EMPTY and NULL, options,
 * indexing an array value, error reporting, nesting limits, and statements whose compiled code is
 * cached for a frame. A failed evaluation gives Int32 0, sets RunFailed and the frame's exitFlag
 * and leaves a message, so Recover must run before the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/eval_compile.h"
#include "engine/value.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

using testing::Utf8;

class EvalTest : public ::testing::Test {
 protected:
  // host is declared before engine, so it is built first and the engine's reference to it is
  // valid.
  EvalTest() : engine(host, Language::English) {}

  ScriptValue Eval(std::u16string_view text, bool* failed = nullptr) {
    return engine.Evaluate(text, engine.GlobalFrame, failed);
  }
  void Set(std::u16string_view name, const ScriptValue& value, THensuFmt* frame = nullptr) {
    THensuFmt& target = frame ? *frame : engine.GlobalFrame;
    // A name must be declared in the frame before SetValue can store it there.
    ASSERT_TRUE(engine.DeclareVariable(name, target));
    engine.SetValue(name, value, false, true, target);
  }
  // Clears the failure of a previous case so that the next one runs.
  void Recover() {
    engine.RunFailed = false;
    engine.GlobalFrame.exitFlag = false;
    host.messages.clear();
  }

  testing::TestHost host;
  TUScript engine;
};

std::string Describe(const ScriptValue& value) {
  switch (value.Kind()) {
    case ValueKind::Empty:
      return "Empty";
    case ValueKind::Int16:
      return "Int16 " + std::to_string(value.IntegerValue());
    case ValueKind::Int32:
      return "Int32 " + std::to_string(value.IntegerValue());
    case ValueKind::Double:
      // Doubles go through NumberToText, so expectations such as "0.333333333333" follow its
      // formatting.
      return "Double " + Utf8(NumberToText(value.NumberValue()));
    case ValueKind::Wide:
      return "Wide \"" + Utf8(value.WideText()) + "\"";
    case ValueKind::Narrow:
      return "Narrow \"" + value.NarrowText() + "\"";
    default:
      // Other kinds print their number so a failing case still shows what came back.
      return "other kind " + std::to_string(static_cast<int>(value.Kind()));
  }
}

struct Case {
  std::u16string_view expression;
  const char* expected;  // Describe() of the result
};

TEST_F(EvalTest, OperatorsPrecedenceAndKinds) {
  const Case cases[] = {
      {u"1 + 2 * 3", "Double 7"},
      {u"(1 + 2) * 3", "Double 9"},
      {u"2 * 3 MOD 4", "Double 2"},
      {u"10 - 2 - 3", "Double 5"},
      {u"8 / 2 / 2", "Double 2"},
      {u"5 / 0", "Double 0"},
      {u"1 / 3", "Double 0.333333333333"},
      {u"$FF", "Double 255"},
      {u"1E+5", "Double 100000"},
      {u"-7 MOD 3", "Double -1"},
      {u"7 MOD -3", "Double 1"},
      {u"2.5 MOD 10", "Double 2"},
      {u"3.5 MOD 10", "Double 4"},
      {u"3 AND 5", "Double 1"},
      {u"5 XOR 3", "Double 6"},
      {u"TRUE OR FALSE", "Double 1"},
      {u"-1.5 AND 3", "Double 3"},
      {u"1 OR 2 AND 3", "Double 3"},
      {u"TRUE + TRUE", "Double 2"},
      {u"TRUE", "Int16 1"},
      {u"1 + 2 = 3", "Int32 1"},
      {u"1 = 1 = 1", "Int32 1"},
      {u"2 = 2 = 2", "Int32 0"},
      {u"1 < 2", "Int32 1"},
      {u"2 <= 1", "Int32 0"},
      {u"2 >= 2", "Int32 1"},
      {u"1 <> 1", "Int32 0"},
      {u"!0", "Int32 1"},
      {u"!5", "Int32 0"},
      {u"!EMPTY", "Int32 1"},
      {u"!(1 = 2)", "Int32 1"},
      {u"!0 + 1", "Double 2"},
      {u"1 - -2", "Double 3"},
      {u"\"abc\"", "Wide \"abc\""},
      {u"\"\"\"\"", "Wide \"\"\"\""},
      {u"\"\"", "Wide \"\""},
      {u"\"a\" + \"b\"", "Wide \"ab\""},
      {u"\"1\" + 1", "Wide \"11\""},
      {u"1 + \"a\"", "Wide \"1a\""},
      {u"\"5\" - 2", "Double 3"},
      {u"\"5\" * \"2\"", "Double 10"},
      {u"\"abc\" = \"ABC\"", "Int32 1"},
      {u"\"b\" > \"A\"", "Int32 1"},
      {u"\"10\" = 10", "Int32 1"},
      {u"NULL = NULL", "Int32 1"},
      {u"NULL = 0", "Int32 0"},
      {u"NULL + 1", "Wide \"1\""},
      {u"EMPTY = EMPTY", "Int32 1"},
      {u"EMPTY = 0", "Int32 0"},
      {u"(EMPTY) = 0", "Int32 1"},
      {u"EMPTY = \"\"", "Int32 0"},
      {u"EMPTY + 1", "Double 1"},
      {u"EMPTY", "Empty"},
      {u"", "Empty"},
  };
  for (const Case& c : cases) {
    // failed starts true so the case proves Evaluate clears it.
    bool failed = true;
    ScriptValue value = Eval(c.expression, &failed);
    EXPECT_FALSE(failed) << Utf8(c.expression);
    EXPECT_EQ(Describe(value), c.expected) << Utf8(c.expression);
    // gtest evaluates the streamed text only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(host.messages.empty()) << Utf8(c.expression) << ": " << host.messages.front().text;
    Recover();
  }
}

TEST_F(EvalTest, EscapesExpandInWideResults) {
  // <#_CR> expands to CR LF, <#_TAB> to a tab and <#_DBL> to a double quote.
  EXPECT_EQ(Eval(u"\"a<#_CR>b<#_TAB>c<#_DBL>\"").WideText(), u"a\r\nb\tc\"");
  Set(u"T", ScriptValue::Wide(u"x<#CR>y"));
  EXPECT_EQ(Eval(u"T").WideText(), u"x\r\ny");
  // With specialChar set, <#CR> in a variable's text stays as written, while the underscore forms
  // in a literal still expand.
  engine.Options.specialChar = true;
  EXPECT_EQ(Eval(u"T").WideText(), u"x<#CR>y");
  EXPECT_EQ(Eval(u"\"a<#_CR>b\"").WideText(), u"a\r\nb");
}

TEST_F(EvalTest, OptionsChangeRoundingAndCase) {
  // With roundValue set, results keep raw double error; cleared, 0.1 + 0.2 equals 0.3.
  engine.Options.roundValue = true;
  EXPECT_EQ(Eval(u"1 / 3").NumberValue(), 1.0 / 3.0);
  EXPECT_NE(Eval(u"0.1 + 0.2").NumberValue(), 0.3);
  engine.Options.roundValue = false;
  EXPECT_EQ(Eval(u"0.1 + 0.2").NumberValue(), 0.3);
  // sameString makes text comparison case-sensitive.
  engine.Options.sameString = true;
  EXPECT_EQ(Eval(u"\"abc\" = \"ABC\"").IntegerValue(), 0);
  EXPECT_EQ(Eval(u"\"abc\" = \"abc\"").IntegerValue(), 1);
}

TEST_F(EvalTest, EmptyVariableComparesLikeEmptyZeroAndEmptyText) {
  // Unlike the literal, an Empty variable equals EMPTY, 0 and ""; once it holds "" or 0, it no
  // longer equals EMPTY.
  Set(u"X", ScriptValue());
  EXPECT_EQ(Eval(u"X = EMPTY").IntegerValue(), 1);
  EXPECT_EQ(Eval(u"X = 0").IntegerValue(), 1);
  EXPECT_EQ(Eval(u"X = \"\"").IntegerValue(), 1);
  EXPECT_EQ(Eval(u"EMPTY = X").IntegerValue(), 1);
  EXPECT_EQ(Eval(u"X = 1").IntegerValue(), 0);
  engine.SetValue(u"X", ScriptValue::Wide(u""), false, true, engine.GlobalFrame);
  EXPECT_EQ(Eval(u"X = EMPTY").IntegerValue(), 0);
  EXPECT_EQ(Eval(u"X = \"\"").IntegerValue(), 1);
  engine.SetValue(u"X", ScriptValue::Number(0), false, true, engine.GlobalFrame);
  EXPECT_EQ(Eval(u"X = EMPTY").IntegerValue(), 0);
  EXPECT_EQ(Eval(u"X = NULL").IntegerValue(), 0);
}

TEST_F(EvalTest, NarrowStringsAddAsNumbersWhenBothAreNumeric) {
  Set(u"N", ScriptValue::Narrow("5"));
  Set(u"M", ScriptValue::Narrow("7"));
  Set(u"S", ScriptValue::Narrow("ab"));
  const Case cases[] = {
      {u"N + M", "Double 12"},       {u"N + 1", "Double 6"},  {u"N + S", "Narrow \"5ab\""},
      {u"N + \"1\"", "Wide \"51\""}, {u"N = 5", "Int32 1"},   {u"N = \"5\"", "Int32 1"},
      {u"N = \"5.0\"", "Int32 0"},   {u"N = 5.0", "Int32 1"}, {u"S = \"AB\"", "Int32 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(Eval(c.expression)), c.expected) << Utf8(c.expression);
  }
}

TEST_F(EvalTest, VariablesAndChainedComparisons) {
  Set(u"A", ScriptValue::Number(2));
  Set(u"B", ScriptValue::Number(2));
  Set(u"C", ScriptValue::Number(1));
  // With 2, 2, 1: (2 = 2) gives 1, which equals C; with C at 2 the chain gives 0.
  EXPECT_EQ(Describe(Eval(u"A = B = C")), "Int32 1");
  // -2 + 2 * 2 - 1 = 1.
  EXPECT_EQ(Describe(Eval(u"-A + B * 2 - C")), "Double 1");
  EXPECT_EQ(Describe(Eval(u"-A")), "Double -2");
  engine.SetValue(u"C", ScriptValue::Number(2), false, true, engine.GlobalFrame);
  EXPECT_EQ(Describe(Eval(u"A = B = C")), "Int32 0");
}

TEST_F(EvalTest, BracketedLeftoverIndexesAnArrayValue) {
  ScriptArray array;
  array.elements = {ScriptValue::Number(10), ScriptValue::Wide(u"x"), ScriptValue::Number(30)};
  Set(u"L", ScriptValue::Array(array));
  EXPECT_EQ(Describe(Eval(u"L [0]")), "Double 10");
  EXPECT_EQ(Describe(Eval(u"L [1 + 1]")), "Double 30");
  EXPECT_EQ(Describe(Eval(u"(L) [1]")), "Wide \"x\"");

  ScriptArray grid;
  grid.bounds = {{0, 2}, {1, 3}};
  for (int i = 0; i < 6; ++i) grid.elements.push_back(ScriptValue::Number(i));
  Set(u"G", ScriptValue::Array(grid));
  // The results fit row-major order with the second index starting at 1: [1][3] is 1 * 3 + 2 = 5
  // and [1, 1] is 1 * 3 + 0 = 3.
  EXPECT_EQ(Describe(Eval(u"G [1][3]")), "Double 5");
  EXPECT_EQ(Describe(Eval(u"G [1, 1]")), "Double 3");

  // Out of range, negative, followed by an operator, too few or too many indexes, a non-array and
  // empty brackets all fail with Int32 0.
  for (std::u16string_view bad : {u"L [3]", u"L [-1]", u"L [0] + 1", u"G [1]", u"L [0][0]", u"1 [0]", u"L []"}) {
    bool failed = false;
    EXPECT_EQ(Describe(Eval(bad, &failed)), "Int32 0") << Utf8(bad);
    EXPECT_TRUE(failed) << Utf8(bad);
    Recover();
  }
}

TEST_F(EvalTest, ErrorsReportTheirMessageAndYieldZero) {
  const std::u16string_view bad[] = {
      u"5 MOD 0", u"\"abc", u"1 +", u"(1 + 2",     u"1 + 2)",    u"1 2",      u"12AB", u"1E5", u"-(1 + 2)",
      u"+\"a\"",  u"!!1",   u"1 ,", u"1E308 * 10", u"\"a\" - 1", u"NULL * 2", u"(",    u"$",   u"1 + * 2",
  };
  for (std::u16string_view text : bad) {
    bool failed = false;
    ScriptValue value = Eval(text, &failed);
    EXPECT_TRUE(failed) << Utf8(text);
    EXPECT_EQ(Describe(value), "Int32 0") << Utf8(text);
    ASSERT_EQ(host.messages.size(), 1u) << Utf8(text);
    // Each bad text gives exactly one message, carrying the evaluator's general wording.
    EXPECT_NE(host.messages[0].text.find("a type isn't correct. or overflow."), std::string::npos) << Utf8(text);
    EXPECT_TRUE(engine.RunFailed);
    Recover();
  }
}

TEST_F(EvalTest, CheckModeUsesItsOwnMessageAndTakesModByZero) {
  // In check mode the wording differs and 5 MOD 0 gives 0 without failing.
  engine.CheckMode = true;
  bool failed = false;
  Eval(u"1 +", &failed);
  EXPECT_TRUE(failed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("expression is wrong. or a type isn't correct."), std::string::npos);
  Recover();
  EXPECT_EQ(Describe(Eval(u"5 MOD 0", &failed)), "Double 0");
  EXPECT_FALSE(failed);
}

TEST_F(EvalTest, AnErrorReportedInsideStopsWithoutASecondMessage) {
  bool failed = false;
  Eval(u"UNDECLARED_NAME + 1", &failed);
  EXPECT_TRUE(failed);
  // The unknown name is reported by the layer that looks it up, and the evaluator adds no message
  // of its own.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("UNDECLARED_NAME"), std::string::npos);
}

TEST_F(EvalTest, CallsAndMemberPathsGoToTheirLayers) {
  bool failed = false;
  EXPECT_EQ(Describe(Eval(u"1 + F(1, (2))", &failed)), "Int32 0");
  EXPECT_TRUE(failed);
  ASSERT_EQ(host.messages.size(), 1u);
  // The dispatcher has said why; the evaluator adds no message of its own.
  EXPECT_EQ(host.messages[0].text.find("a type isn't correct"), std::string::npos);
  Recover();
  // A member path goes to the COM layer, whose message starts with "COM_Error:".
  Eval(u"OBJ.Value", &failed);
  EXPECT_TRUE(failed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.find("COM_Error:"), 0u) << host.messages[0].text;
}

TEST_F(EvalTest, NestingIsBoundedWithoutRecursion) {
  const std::size_t deep = 100000;
  std::u16string text(deep, u'(');
  text += u"1";
  text.append(deep, u')');
  bool failed = false;
  // 100000 parentheses are refused with one "nested too deeply" message.
  EXPECT_EQ(Describe(Eval(text, &failed)), "Int32 0");
  EXPECT_TRUE(failed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("nested too deeply"), std::string::npos);
  Recover();

  // One level below kMaxExpressionNesting is still accepted.
  std::u16string fine(kMaxExpressionNesting - 1, u'(');
  fine += u"7";
  fine.append(kMaxExpressionNesting - 1, u')');
  EXPECT_EQ(Describe(Eval(fine, &failed)), "Double 7");

  std::u16string chain = u"0";
  // A long chain of + is not nesting, so 100000 terms evaluate without failure.
  for (int i = 0; i < 100000; ++i) chain += u" + 1";
  EXPECT_EQ(Describe(Eval(chain, &failed)), "Double 100000");
  EXPECT_FALSE(failed);
}

TEST_F(EvalTest, CachedStatementsFollowTheirFrames) {
  // The same statement runs in two frames of one function: one has a local B,
  // the other sees the global B; the cached code must keep them apart.
  Set(u"B", ScriptValue::Number(1));
  THensuFmt first;
  THensuFmt second;
  first.base = second.base = 10;
  first.pc = second.pc = 2;
  // The two frames declare A and B in opposite order.
  Set(u"A", ScriptValue::Number(5), &first);
  Set(u"B", ScriptValue::Number(100), &first);
  Set(u"B", ScriptValue::Number(200), &second);
  Set(u"A", ScriptValue::Number(6), &second);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(engine.Evaluate(u"A + B", first).NumberValue(), 105);
    EXPECT_EQ(engine.Evaluate(u"A + B", second).NumberValue(), 206);
  }
  THensuFmt third;
  third.base = 10;
  third.pc = 2;
  Set(u"A", ScriptValue::Number(7), &third);
  // third has no local B yet, so B is the global 1 and 7 + 1 = 8.
  EXPECT_EQ(engine.Evaluate(u"A + B", third).NumberValue(), 8);  // global B
  Set(u"B", ScriptValue::Number(50), &third);                    // a local now hides it
  EXPECT_EQ(engine.Evaluate(u"A + B", third).NumberValue(), 57);
  // Changing A to text turns + into concatenation for the same cached statement.
  engine.SetValue(u"A", ScriptValue::Wide(u"x"), false, true, third);
  EXPECT_EQ(Describe(engine.Evaluate(u"A + B", third)), "Wide \"x50\"");
  // Another text for the same statement is evaluated, not mistaken for it.
  EXPECT_EQ(engine.Evaluate(u"B * 2", third).NumberValue(), 100);
  EXPECT_EQ(Describe(engine.Evaluate(u"A + B", third)), "Wide \"x50\"");
}

TEST_F(EvalTest, ReadDirectlyAndFromStoredCodeAlike) {
  // A statement reads its text directly the first time, compiles it the
  // second and replays the code after that: every round must give the same
  // value, failure and messages as a text that is never stored (pc 0).
  ScriptArray array;
  array.elements = {ScriptValue::Number(10), ScriptValue::Wide(u"x"), ScriptValue::Number(30)};
  Set(u"L", ScriptValue::Array(array));
  Set(u"A", ScriptValue::Number(2.5));
  Set(u"E", ScriptValue());
  const std::u16string_view texts[] = {
      u"A * 3 - 1 / 3",
      u"-A + 2 * (A - (1 + A))",
      u"\"a<#CR>b\" + A",
      u"E = EMPTY",
      u"E = 0 AND !(A > 2)",
      u"L [1 + 1]",
      u"(L) [1]",
      u"L [3]",
      u"1 +",
      u"5 MOD 0",
      u"\"a\" - 1",
      u"-(1 + 2)",
      u"1 2",
      u"TRUE + A",
      u"A < 3 OR A >= 10 XOR 1",
  };
  THensuFmt stored;
  stored.base = 20;
  // Each text gets its own statement position by raising pc; Eval on the global frame serves as
  // the uncached reference.
  stored.pc = 1;
  for (std::u16string_view text : texts) {
    bool failed = false;
    const std::string expected = Describe(Eval(text, &failed));
    const bool expectedFailed = failed;
    const std::size_t expectedMessages = host.messages.size();
    Recover();
    for (int round = 0; round < 3; ++round) {
      const std::string got = Describe(engine.Evaluate(text, stored, &failed));
      EXPECT_EQ(got, expected) << Utf8(text) << " round " << round;
      EXPECT_EQ(failed, expectedFailed) << Utf8(text) << " round " << round;
      EXPECT_EQ(host.messages.size(), expectedMessages) << Utf8(text) << " round " << round;
      Recover();
      // Recover clears only the global frame, so the hand-made frame's exitFlag is reset here.
      stored.exitFlag = false;
    }
    ++stored.pc;
  }
}

TEST_F(EvalTest, EvaluateAtLoadAnswersText) {
  // The result comes back as text, so the number 2 is answered as "2".
  EXPECT_EQ(engine.EvaluateAtLoad(u"\"SUB\" + \".KBS\""), u"SUB.KBS");
  EXPECT_EQ(engine.EvaluateAtLoad(u"1 + 1"), u"2");
}

}  // namespace
}  // namespace kobu
