/*
 * Tests the built-in function layer: the name table and lookup, the building of argument vectors
 * from call text, dispatch to operations, the math group, the syntax check, group helpers and
 * SLEEP. BuiltinTest builds a TUScript engine over a TestHost with the builtin library installed.
 * Its helpers call the layer against the global frame and read back the last error. Table-driven
 * tests call Recover before each case, so a failure or message from one case cannot leak into the
 * next. Some tests give a table row an operation through StandardLibraryOf(engine)->Provide, then
 * watch what dispatch hands it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/numeric_text.h"
#include "engine/variables.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

using testing::Utf8;

class BuiltinTest : public ::testing::Test {
 protected:
  // host is declared before engine, so it is already built when the engine's constructor receives
  // it. Reordering the members would hand the engine an unconstructed host.
  explicit BuiltinTest(Language language = Language::English) : engine(host, language) {
    InstallBuiltinLibrary(engine);
  }

  // The message of the last reported error (empty when none).
  std::string LastError() const { return host.messages.empty() ? std::string() : Utf8(engine.GlobalFrame.tryMessage); }
  // Clears the failure flag, the frame's exit flag and the host's messages. Without this,
  // RunFailed from one case would make later expectations meaningless.
  void Recover() {
    engine.RunFailed = false;
    engine.GlobalFrame.exitFlag = false;
    host.messages.clear();
  }
  bool Build(int number, std::u16string_view text, BuiltinArgs& args) {
    return BuildBuiltinArgs(engine, number, text, engine.GlobalFrame, args);
  }
  // Goes straight to CallMathBuiltin by looked-up number and skips general dispatch. The result
  // starts as Int32 0, so an untouched result reads as 0.
  ScriptValue Math(std::u16string_view name, std::u16string_view text) {
    ScriptValue result = ScriptValue::Int32(0);
    CallMathBuiltin(engine, LookupBuiltin(name), text, engine.GlobalFrame, result);
    return result;
  }
  void Set(std::u16string_view name, const ScriptValue& value) {
    engine.SetValue(name, value, false, false, engine.GlobalFrame);
  }

  testing::TestHost host;
  TUScript engine;
};

// Same fixture with Japanese messages, for checking message order and wording.
class BuiltinJapaneseTest : public BuiltinTest {
 protected:
  BuiltinJapaneseTest() : BuiltinTest(Language::Japanese) {}
};

// ---- the table

// Every name at its number, transcribed independently of the table itself.
constexpr std::u16string_view kNamesInOrder[] = {
    u"INT",         u"ABS",          u"ZCUT",
    u"ROUND",       u"SQRT",         u"POWER",
    u"SIN",         u"COS",          u"TAN",
    u"EXP",         u"LN",           u"LOGN",
    u"GETID",       u"EXEC",         u"MSGBOX",
    u"CTRLWIN",     u"SLEEP",        u"SENDSTR",
    u"MMV",         u"BTN",          u"KBD",
    u"ACW",         u"FUKIDASI",     u"CLKITEM",
    u"DOSCMD",      u"SCKEY",        u"SOUND",
    u"INPUT",       u"COPY",         u"LENGTH",
    u"POS",         u"GETSTR",       u"CHKNUM",
    u"SETSLIDER",   u"STATUS",       u"GETALLWIN",
    u"GETTIME",     u"LOGPRINT",     u"VAL",
    u"FOPEN",       u"FCLOSE",       u"FGET",
    u"FPUT",        u"SETCLEAR",     u"FORMAT",
    u"STOPFORM",    u"CHGMOJ",       u"POFF",
    u"CHKBTN",      u"SLCTBOX",      u"MOUSEORG",
    u"TRIM",        u"GETITEM",      u"PEEKCOLOR",
    u"CHKIMG",      u"SAVEIMG",      u"KINDOFOS",
    u"CHR",         u"ASC",          u"GETKEYSTATE",
    u"RANDOM",      u"LOCKHARD",     u"GETDIR",
    u"GETOLEITEM",  u"MUSCUR",       u"GETCTLHND",
    u"IDTOHND",     u"HNDTOID",      u"TOKEN",
    u"CPUUSERATE",  u"RESIZE",       u"POSACC",
    u"SPEAK",       u"RECOSTATE",    u"DICTATE",
    u"CHKSND",      u"CREATEFORM",   u"GETFORMDATA",
    u"GETHTMLDOC",  u"CREATEOLEOBJ", u"GETACTIVEOLEOBJ",
    u"LENGTHB",     u"COPYB",        u"POSB",
    u"BYTETYPE",    u"POPUPMENU",    u"ISUNICODE",
    u"FDELLINE",    u"CEIL",         u"ARCSIN",
    u"ARCCOS",      u"ARCTAN",       u"DROPFILE",
    u"STRCONV",     u"IEGETDATA",    u"IESETDATA",
    u"SETFORMDATA", u"IELINK",       u"ENCODE",
    u"DECODE",      u"OLEEVENT",     u"REPLACE",
    u"ASCB",        u"XLGETDATA",    u"XLSETDATA",
    u"XLACTIVATE",  u"XLSHEET",      u"XLOPEN",
    u"XLCLOSE",     u"VARTYPE",      u"READINI",
    u"WRITEINI",    u"DELETEINI",    u"IEGETSRC",
    u"BETWEENSTR",  u"EVAL",         u"GETSLCTLST",
    u"CHRB",        u"SHIFTARRAY",   u"CALCARRAY",
    u"SAFEARRAY",
};
// Ties the list's length to kBuiltinCount, so adding a table entry without adding its name here
// stops the build.
static_assert(std::size(kNamesInOrder) == kBuiltinCount);

// For each number, checks the name, that lookup returns it, and that only math entries have a math
// operation and none of them a general handler.
TEST_F(BuiltinTest, EveryNameIsFoundAtItsNumber) {
  for (int number = 0; number < kBuiltinCount; ++number) {
    SCOPED_TRACE(Utf8(kNamesInOrder[number]));
    EXPECT_EQ(BuiltinNames[static_cast<std::size_t>(number)].name, kNamesInOrder[number]);
    EXPECT_EQ(LookupBuiltin(kNamesInOrder[number]), number);
    // Only the math group has a math operation, and it has no general handler.
    const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];
    EXPECT_EQ(entry.math != nullptr, IsMathBuiltin(number));
    if (IsMathBuiltin(number)) {
      EXPECT_EQ(entry.handler, nullptr);
    }
  }
}

// The GLOBAL. prefix is stripped once only, and surrounding blanks are not trimmed: "COPY " fails.
// The numbers match positions in kNamesInOrder, for example COPY at 28 and SLEEP at 16.
TEST_F(BuiltinTest, LookupIgnoresCaseAndAGlobalPrefix) {
  const struct {
    std::u16string_view name;
    int number;
  } cases[] = {
      {u"copy", 28},
      {u"Copy", 28},
      {u"GLOBAL.COPY", 28},
      {u"global.sleep", 16},
      {u"SAFEARRAY", 120},
      {u"GLOBAL.", -1},
      {u"GLOBAL.NOPE", -1},
      {u"NOPE", -1},
      {u"", -1},
      {u"GLOBAL.GLOBAL.COPY", -1},
      {u"COPY ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupBuiltin(c.name), c.number) << Utf8(c.name);
}

// The count must equal the list's 26 names and each must be main-thread, so the main-thread set is
// exactly this list.
TEST_F(BuiltinTest, MainThreadBuiltinsAreTheDialogInputAndFileOnes) {
  const std::u16string_view mainThread[] = {
      u"MSGBOX",      u"BTN",       u"KBD",       u"FUKIDASI", u"CLKITEM",  u"SOUND",      u"INPUT",
      u"CHKBTN",      u"SLCTBOX",   u"CHKIMG",    u"LOCKHARD", u"POSACC",   u"POPUPMENU",  u"FOPEN",
      u"FCLOSE",      u"FGET",      u"FPUT",      u"FDELLINE", u"DROPFILE", u"CREATEFORM", u"GETFORMDATA",
      u"SETFORMDATA", u"IEGETDATA", u"IESETDATA", u"IELINK",   u"IEGETSRC",
  };
  int count = 0;
  for (int number = 0; number < kBuiltinCount; ++number) count += IsMainThreadBuiltin(number) ? 1 : 0;
  EXPECT_EQ(count, static_cast<int>(std::size(mainThread)));
  for (std::u16string_view name : mainThread) EXPECT_TRUE(IsMainThreadBuiltin(LookupBuiltin(name))) << Utf8(name);
}

// ---- the argument vector

TEST_F(BuiltinTest, ArgumentsAreCutEvaluatedAndConverted) {
  // M[1][1] declares a 2 x 2 array, so M[1, 1] is a valid element whose inner comma must not cut
  // the arguments.
  Set(u"N", ScriptValue::Number(2.7));
  ASSERT_TRUE(engine.DeclareVariable(u"M[1][1]", engine.GlobalFrame));
  Set(u"M[1][1]", ScriptValue::Int32(5));
  BuiltinArgs args;
  // Commas inside quotes and brackets do not cut.
  ASSERT_TRUE(Build(LookupBuiltin(u"POS"), u" \"a,b\" , N, -2.7, \"12\", M[1, 1]", args)) << LastError();
  EXPECT_EQ(args.ArgCount, 5);
  EXPECT_EQ(Utf8(args.Texts[0]), "a,b");
  // "a,b" is not numeric text, so its number is 0.
  EXPECT_EQ(args.Numbers[0], 0);
  EXPECT_EQ(Utf8(args.Texts[1]), "2.7");
  EXPECT_EQ(args.Numbers[1], 2.7);
  EXPECT_EQ(args.Integers[1], 2);
  EXPECT_EQ(args.Integers[2], -2);  // toward zero
  EXPECT_EQ(args.Numbers[3], 12);   // numeric text is numeric
  EXPECT_EQ(args.Integers[3], 12);
  EXPECT_EQ(args.Numbers[4], 5);
  // The first two values are kept as evaluated; later ones only as text.
  EXPECT_TRUE(args.Values[0].IsWide());
  EXPECT_TRUE(args.Values[1].IsDouble());
}

// The text "a",,"c", gives three arguments. The empty middle piece counts; the trailing comma does
// not add a fourth.
TEST_F(BuiltinTest, EmptyPiecesCountAndATrailingCommaDoesNot) {
  BuiltinArgs args;
  ASSERT_TRUE(Build(LookupBuiltin(u"GETID"), u"\"a\",,\"c\",", args)) << LastError();
  EXPECT_EQ(args.ArgCount, 3);
  EXPECT_EQ(Utf8(args.Texts[1]), "");
  EXPECT_EQ(Utf8(args.Texts[2]), "c");

  BuiltinArgs none;
  // A text of blanks only is a call with no arguments, not one empty argument.
  ASSERT_TRUE(Build(LookupBuiltin(u"GETALLWIN"), u"   ", none));
  EXPECT_EQ(none.ArgCount, 0);
}

// Some positions need numeric text; others, such as GETID from its fourth argument and CLKITEM's
// third when empty, accept any text. A refusal reports the offending text, fails the run and makes
// Build return false.
TEST_F(BuiltinTest, TextRulePerPosition) {
  const struct {
    std::u16string_view name;
    std::u16string_view arguments;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {u"CHR", u"\"A\"", "Definition is wrong: A"},
      {u"CHR", u"\"65\"", nullptr},
      {u"CHR", u"\" 65 \"", nullptr},                    // blanks around a number are allowed
      {u"CHR", u"\"\"", "Definition is wrong:"},         // the empty text is not a number
      {u"CHR", u"\"1e5\"", "Definition is wrong: 1e5"},  // an exponent needs its sign
      {u"CHR", u"\"1E+5\"", nullptr},
      {u"CHR", u"\"$41\"", nullptr},
      {u"CHR", u"NOTHING", nullptr},  // an object reads as its identity
      {u"COPY", u"\"abc\", \"x\"", "Definition is wrong: x"},
      {u"CLKITEM", u"0, \"OK\", \"\"", nullptr},
      {u"CLKITEM", u"0, \"OK\", \"x\"", "Definition is wrong: x"},
      {u"GETID", u"\"a\", \"b\", \"c\", \"d\", \"e\"", nullptr},  // 4+ accepts text
      {u"MSGBOX", u"\"a\", \"b\"", "Definition is wrong: b"},
      {u"VARTYPE", u"\"abc\"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + "(" + Utf8(c.arguments) + ")");
    // Recover runs first so the previous case's RunFailed and messages do not spill into this one.
    Recover();
    BuiltinArgs args;
    const bool built = Build(LookupBuiltin(c.name), c.arguments, args);
    if (c.error) {
      EXPECT_FALSE(built);
      EXPECT_EQ(LastError(), c.error);
      EXPECT_TRUE(engine.RunFailed);
    } else {
      EXPECT_TRUE(built) << LastError();
    }
  }
}

// In Japanese the offending text comes before the message.
TEST_F(BuiltinJapaneseTest, DefinitionErrorPutsTheTextFirst) {
  BuiltinArgs args;
  EXPECT_FALSE(Build(LookupBuiltin(u"CHR"), u"\"A\"", args));
  EXPECT_EQ(LastError(), "A: 定義が間違っています");
}

TEST_F(BuiltinTest, TextFormsOfSpecialValues) {
  BuiltinArgs args;
  // NULL and EMPTY both give empty text, but Values[0] still records the NULL. TRUE reads as 1.
  ASSERT_TRUE(Build(LookupBuiltin(u"CHGMOJ"), u"NULL, EMPTY, TRUE", args)) << LastError();
  EXPECT_EQ(Utf8(args.Texts[0]), "");
  EXPECT_TRUE(args.Values[0].IsNull());
  EXPECT_EQ(Utf8(args.Texts[1]), "");
  EXPECT_EQ(args.Numbers[2], 1);

  // VARTYPE looks at the value itself; its first argument has no text form.
  BuiltinArgs vartype;
  ASSERT_TRUE(Build(LookupBuiltin(u"VARTYPE"), u"\"abc\"", vartype));
  EXPECT_EQ(Utf8(vartype.Texts[0]), "");
  EXPECT_EQ(Utf8(vartype.Values[0].WideText()), "abc");
}

// Raw positions keep their source text, trimmed of blanks, and leave Values empty. That is why an
// undeclared name at one raises no error.
TEST_F(BuiltinTest, RawArgumentsAreNotEvaluated) {
  BuiltinArgs args;
  // UNDECLARED would be an error if it were evaluated.
  ASSERT_TRUE(Build(LookupBuiltin(u"LENGTH"), u" UNDECLARED[1] ", args)) << LastError();
  EXPECT_EQ(Utf8(args.Texts[0]), "UNDECLARED[1]");
  EXPECT_TRUE(args.Values[0].IsEmpty());

  BuiltinArgs token;
  ASSERT_TRUE(Build(LookupBuiltin(u"TOKEN"), u"\",\", S", token)) << LastError();
  EXPECT_EQ(Utf8(token.Texts[1]), "S");

  BuiltinArgs select;
  ASSERT_TRUE(Build(LookupBuiltin(u"SLCTBOX"), u"1, 0, ITEMS, OTHER", select)) << LastError();
  EXPECT_EQ(Utf8(select.Texts[2]), "ITEMS");
  EXPECT_EQ(Utf8(select.Texts[3]), "OTHER");
}

TEST_F(BuiltinTest, SendKeyTurnsALoneCharacterIntoItsKey) {
  BuiltinArgs args;
  // A lone character names its virtual key: A gives 65 and 1 gives 49. A named constant such as
  // VK_RETURN evaluates to 13.
  ASSERT_TRUE(Build(LookupBuiltin(u"SCKEY"), u"0, A, 1, VK_RETURN", args)) << LastError();
  EXPECT_EQ(args.Numbers[1], 65);
  EXPECT_EQ(args.Numbers[2], 49);  // VK_1
  EXPECT_EQ(args.Numbers[3], 13);
}

TEST_F(BuiltinTest, ThirtyFourArgumentsAreTheLimit) {
  std::u16string arguments = u"\"title\"";
  // Builds "title" plus kMaxBuiltinArguments - 1 digits, i % 10, for 34 in all. The last is 33 %
  // 10 = 3, which is checked at index 33.
  for (int i = 1; i < kMaxBuiltinArguments; ++i) arguments += u", " + std::u16string(1, u'0' + i % 10);
  BuiltinArgs args;
  ASSERT_TRUE(Build(LookupBuiltin(u"GETID"), arguments, args)) << LastError();
  EXPECT_EQ(args.ArgCount, 34);
  EXPECT_EQ(args.Numbers[33], 3);

  // A 35th argument goes past the limit and must fail with its own message.
  arguments += u", 9";
  BuiltinArgs tooMany;
  EXPECT_FALSE(Build(LookupBuiltin(u"GETID"), arguments, tooMany));
  EXPECT_EQ(LastError(), "Error: There are too many arguments to the Function");
}

TEST_F(BuiltinTest, FailedEvaluationEndsTheCall) {
  BuiltinArgs args;
  // Evaluation stops at UNDECLARED: only the first argument is counted and the run is marked
  // failed.
  EXPECT_FALSE(Build(LookupBuiltin(u"COPY"), u"UNDECLARED, 1", args));
  EXPECT_TRUE(engine.RunFailed);
  EXPECT_EQ(args.ArgCount, 1);
}

TEST_F(BuiltinTest, StoppingEndsTheCallQuietly) {
  // With a stop requested, building stops after the first argument and reports nothing.
  engine.StopLevel = 1;
  BuiltinArgs args;
  EXPECT_FALSE(Build(LookupBuiltin(u"COPY"), u"\"abc\", 1, 2", args));
  EXPECT_EQ(args.ArgCount, 1);
  EXPECT_TRUE(host.messages.empty());
}

// Whole numbers take a short way to their text form and numeric reading; it
// must give what the text form and its reading give for every kind of value.
TEST_F(BuiltinTest, NumbersReadAsTheirTextFormWouldRead) {
  const std::u16string_view expressions[] = {
      u"5",
      u"-5",
      u"0",
      u"0.0",
      u"0 * -1",
      u"TRUE",
      u"FALSE",
      u"ASC(\"A\")",
      u"2.5 * 2",
      u"2.7",
      u"-2.7",
      u"0.1 + 0.2",
      u"1 / 3",
      u"2147483647 + 1",
      u"999999999999999",
      u"-999999999999999",
      u"1000000000000000",
      u"1E+20",
      u"123456789012345.5",
      u"\"42\"",
      u"\" 7 \"",
      u"\"abc\"",
      u"EMPTY",
  };
  for (const std::u16string_view expression : expressions) {
    SCOPED_TRACE(Utf8(expression));
    Recover();
    bool failed = false;
    const ScriptValue value = engine.Evaluate(expression, engine.GlobalFrame, &failed);
    ASSERT_FALSE(failed) << LastError();
    const std::u16string text = ValueToText(value);
    double number = 0;
    const bool numeric = IsNumericText(text, false, true) && TryTextToNumber(text, number);
    // GETID accepts text everywhere; the value goes in at two positions, the
    // second of which keeps no value of its own.
    BuiltinArgs args;
    const std::u16string arguments = std::u16string(expression) + u", 0, " + std::u16string(expression);
    ASSERT_TRUE(Build(LookupBuiltin(u"GETID"), arguments, args)) << LastError();
    for (const std::size_t at : {std::size_t{0}, std::size_t{2}}) {
      EXPECT_EQ(Utf8(args.Texts[at]), Utf8(text)) << at;
      EXPECT_EQ(args.Numbers[at], numeric ? number : 0.0) << at;
      EXPECT_FALSE(std::signbit(args.Numbers[at]) && args.Numbers[at] == 0) << at;
      EXPECT_EQ(args.Integers[at], numeric ? static_cast<std::int64_t>(number) : 0) << at;
    }
    // Position 0 also keeps the evaluated value, so its kind must match the expression's.
    EXPECT_EQ(args.Values[0].Kind(), value.Kind());
  }
}

// Int32Argument accepts the full 32-bit range, -2147483648 to 2147483647. One past the top throws
// BuiltinFailure, whose id maps to the range message.
TEST_F(BuiltinTest, Int32ArgumentsOutsideThirtyTwoBitsFailWithTheRangeError) {
  BuiltinArgs args;
  args.Integers[0] = 2147483647;
  args.Integers[1] = -2147483648LL;
  args.Integers[2] = 2147483648LL;
  EXPECT_EQ(Int32Argument(args, 0), 2147483647);
  EXPECT_EQ(Int32Argument(args, 1), -2147483647 - 1);
  try {
    Int32Argument(args, 2);
    ADD_FAILURE() << "no failure";
  } catch (const BuiltinFailure& failure) {
    EXPECT_EQ(Utf8(engine.Msg(failure.id())), "Range check error");
  }
}

// ---- dispatching

TEST_F(BuiltinTest, ABuiltinThisBuildLacksIsReportedByName) {
  int missing = -1;
  // Walking down and overwriting leaves the lowest-numbered entry with no handler, no math
  // operation and no minimum. It can be called with empty text without tripping an argument check.
  for (int number = kBuiltinCount - 1; number >= 0; --number) {
    const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];
    if (!entry.handler && !entry.math && entry.minArguments == 0) missing = number;
  }
  if (missing < 0) GTEST_SKIP() << "every built-in is provided";
  ScriptValue result = ScriptValue::Int32(0);
  DispatchBuiltin(engine, missing, u"", engine.GlobalFrame, result);
  EXPECT_EQ(LastError(), "The built-in function is not available yet: " +
                             Utf8(BuiltinNames[static_cast<std::size_t>(missing)].name));
  // The result is reset to the empty string before the missing operation is reported.
  EXPECT_TRUE(result.IsWide());  // a general call starts with the empty string
}

TEST_F(BuiltinTest, ALayerAboveProvidesTheOperationOfATableRow) {
  // GETID's operation lives in the window layer; the table knows its rules.
  const int number = LookupBuiltin(u"GETID");
  ScriptValue result;
  DispatchBuiltin(engine, number, u"\"x\"", engine.GlobalFrame, result);
  EXPECT_EQ(LastError(), "The built-in function is not available yet: GETID");
  Recover();

  static const BuiltinProvision kRows[] = {
      {u"GETID", [](BuiltinCall& call) { call.result = ScriptValue::Wide(call.args.Texts[0] + u"!"); }}};
  StandardLibraryOf(engine)->Provide(kRows);
  DispatchBuiltin(engine, number, u"\"x\" + \"y\"", engine.GlobalFrame, result);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(Utf8(ValueToText(result)), "xy!");
}

// What the operation saw of each call, for the tests of the argument vectors
// that calls share.
struct SeenArguments {
  int count = 0;
  std::vector<std::string> texts;
  std::vector<double> numbers;
  std::vector<std::int64_t> integers;
  bool valuesEmpty = true;
};
std::vector<SeenArguments>& Seen() {
  // A function-local static shared by every recorded call, which is why the test clears it before
  // use.
  static std::vector<SeenArguments> seen;
  return seen;
}

void RecordArguments(BuiltinCall& call) {
  SeenArguments seen;
  seen.count = call.args.ArgCount;
  for (std::size_t i = 0; i < call.args.Texts.size(); ++i) {
    seen.texts.push_back(Utf8(call.args.Texts[i]));
    seen.numbers.push_back(call.args.Numbers[i]);
    seen.integers.push_back(call.args.Integers[i]);
  }
  seen.valuesEmpty = call.args.Values[0].IsEmpty() && call.args.Values[1].IsEmpty();
  Seen().push_back(std::move(seen));
  // Returning the count lets a nested call feed a visible value to its outer call.
  call.result = ScriptValue::Int32(call.args.ArgCount);
}

// Calls made by the engine reuse argument vectors: each call must still see
// a vector as fresh as a new one, also a call nested in another's arguments.
TEST_F(BuiltinTest, EveryCallSeesAFreshArgumentVector) {
  static const BuiltinProvision kRows[] = {{u"GETID", RecordArguments}};
  StandardLibraryOf(engine)->Provide(kRows);
  Seen().clear();
  const std::u16string_view calls[] = {
      u"GETID(\"long text that needs storage of its own\", 2.5, \"x\", 4, 5)",
      u"GETID(7)",
      u"GETID(GETID(1, 2, 3), \"b\")",
      u"GETID()",
  };
  for (const std::u16string_view text : calls) {
    bool failed = false;
    (void)engine.Evaluate(text, engine.GlobalFrame, &failed);
    ASSERT_FALSE(failed) << Utf8(text) << ": " << LastError();
  }
  ASSERT_EQ(Seen().size(), 5u);
  const struct {
    int count;
    std::vector<std::string> texts;  // the rest must be empty
  } expected[] = {
      {5, {"long text that needs storage of its own", "2.5", "x", "4", "5"}},
      {1, {"7"}},
      {3, {"1", "2", "3"}},
      {2, {"3", "b"}},  // the inner call's result comes first
      {0, {}},
  };
  for (std::size_t k = 0; k < Seen().size(); ++k) {
    SCOPED_TRACE(k);
    const SeenArguments& seen = Seen()[k];
    EXPECT_EQ(seen.count, expected[k].count);
    // Positions past the given arguments must be empty text with zero number and integer, whatever
    // an earlier call left there.
    for (std::size_t i = 0; i < seen.texts.size(); ++i) {
      const bool given = i < expected[k].texts.size();
      EXPECT_EQ(seen.texts[i], given ? expected[k].texts[i] : "") << i;
      if (!given) {
        EXPECT_EQ(seen.numbers[i], 0) << i;
        EXPECT_EQ(seen.integers[i], 0) << i;
      }
    }
    // Values are checked only for the call with no arguments, where the first two slots must be
    // empty.
    if (expected[k].count == 0) EXPECT_TRUE(seen.valuesEmpty);
  }
  EXPECT_EQ(Seen()[0].numbers[1], 2.5);
  // 2.5 gives the integer 2: integers are cut toward zero.
  EXPECT_EQ(Seen()[0].integers[1], 2);
}

TEST_F(BuiltinTest, OperationFailuresAreReportedWithTheirMessage) {
  ScriptValue result;
  // A negative SLEEP fails in its operation, and dispatch reports that failure's message.
  DispatchBuiltin(engine, builtin::kSleep, u"-1", engine.GlobalFrame, result);
  EXPECT_EQ(LastError(), "Range check error");
}

// The gap is now - lastEnd capped at 999, for example 5000 - 4002 = 998 and 5000 - 3000 = 2000,
// which caps to 999. A lastEnd of 0, meaning no call yet, counts as the longest gap; a lastEnd
// after now gives 0.
TEST_F(BuiltinTest, GapIsClippedAndTheFirstCallSeesTheLongest) {
  const struct {
    std::uint64_t now, lastEnd;
    std::int64_t gap;
  } cases[] = {
      {5000, 0, 999},  // no call yet
      {5000, 4970, 30},  {5000, 5000, 0},   {5000, 3000, 999},
      {5000, 4001, 999}, {5000, 4002, 998}, {5000, 6000, 0},  // a clock that went back
  };
  for (const auto& c : cases) EXPECT_EQ(BuiltinGapFor(c.now, c.lastEnd), c.gap) << c.now << " " << c.lastEnd;
}

TEST_F(BuiltinTest, GeneralCallsRecordTheirEndAndMathCallsDoNot) {
  ScriptValue result;
  // A math call leaves LastBuiltinEnd at 0. The following SLEEP then sees no earlier end, and so a
  // gap of 999.
  DispatchBuiltin(engine, LookupBuiltin(u"INT"), u"1", engine.GlobalFrame, result);
  EXPECT_EQ(engine.LastBuiltinEnd.load(), 0u);
  DispatchBuiltin(engine, builtin::kSleep, u"0", engine.GlobalFrame, result);
  EXPECT_NE(engine.LastBuiltinEnd.load(), 0u);
  EXPECT_EQ(engine.BuiltinGap.load(), 999);
}

// From the table: the wait is requested minus gap, 50 - 30 = 20. A result at or below 0 that is
// within 9 of 0 becomes 1, while a gap 10 or more past the request, as in 50 and 60, gives 0.
TEST_F(BuiltinTest, CompensatedWaitTakesTheGapOff) {
  const struct {
    std::int64_t requested, gap, sleep;
  } cases[] = {
      {50, 30, 20}, {50, 55, 1}, {50, 59, 1}, {50, 60, 0}, {50, 70, 0}, {0, 0, 1}, {1000, 999, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompensatedMilliseconds(c.requested, c.gap), c.sleep) << c.requested << " " << c.gap;
  }
}

// ---- the math group

TEST_F(BuiltinTest, MathGroupResults) {
  const struct {
    std::u16string_view name;
    std::u16string_view arguments;
    double expected;
  } cases[] = {
      {u"INT", u"2.7", 2},
      {u"INT", u"-2.7", -2},
      {u"ABS", u"-3", 3},
      {u"ZCUT", u"-3", 0},
      {u"ZCUT", u"4", 4},
      {u"ROUND", u"2.5", 2},
      {u"ROUND", u"3.5", 4},
      {u"ROUND", u"-2.5", -2},
      {u"ROUND", u"1234, 2", 1200},
      {u"ROUND", u"1.234, -2", 1.23},
      {u"SQRT", u"16", 4},
      {u"POWER", u"2, 10", 1024},
      {u"POWER", u"5", 1},
      {u"SIN", u"0, 1, 2, 3", 0},
      {u"COS", u"0", 1},
      {u"EXP", u"0", 1},
      {u"LN", u"1", 0},
      {u"LOGN", u"2, 8", 3},
      {u"CEIL", u"2.1", 3},
      {u"CEIL", u"-2.1", -2},
      {u"ARCTAN", u"0", 0},
      {u"INT", u"", 0},
      {u"ABS", u"\"-4\"", 4},
      {u"ABS", u"EMPTY", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + "(" + Utf8(c.arguments) + ")");
    Recover();
    const ScriptValue result = Math(c.name, c.arguments);
    EXPECT_FALSE(engine.RunFailed) << LastError();
    EXPECT_NEAR(result.NumberValue(), c.expected, 1e-12);
  }
  // CEIL returns an Int32 but INT returns a Double, even for whole results.
  EXPECT_EQ(Math(u"CEIL", u"2.1").Kind(), ValueKind::Int32);
  EXPECT_EQ(Math(u"INT", u"2.7").Kind(), ValueKind::Double);
}

// The not-a-number message quotes the argument's source text, so "x" + "y" shows unevaluated.
// ROUND digits of ±38 are out of range, and CEIL of 3000000000 exceeds 32 bits.
TEST_F(BuiltinTest, MathGroupFailures) {
  const struct {
    std::u16string_view name;
    std::u16string_view arguments;
    const char* error;
  } cases[] = {
      {u"SIN", u"\"abc\"", "Things except numerical value: \"abc\""},
      {u"POWER", u"2, \"x\" + \"y\"", "Things except numerical value: \"x\" + \"y\""},
      {u"SQRT", u"-1", "Invalid floating point operation"},
      {u"ARCSIN", u"2", "Invalid floating point operation"},
      {u"LN", u"0", "Floating point division by zero"},
      {u"LOGN", u"0, 8", "Floating point division by zero"},
      {u"LOGN", u"1, 8", "Floating point division by zero"},
      {u"EXP", u"1000", "Floating point overflow"},
      {u"ROUND", u"1, 38", "Range check error"},
      {u"ROUND", u"1, -38", "Range check error"},
      {u"CEIL", u"3000000000", "Range check error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + "(" + Utf8(c.arguments) + ")");
    Recover();
    Math(c.name, c.arguments);
    EXPECT_TRUE(engine.RunFailed);
    EXPECT_EQ(LastError(), c.error);
  }
}

TEST_F(BuiltinJapaneseTest, MathArgumentErrorPutsTheTextFirst) {
  Math(u"SIN", u"\"abc\"");
  EXPECT_EQ(LastError(), "\"abc\": 数値以外である");
}

// ---- the syntax check

class BuiltinCheckTest : public BuiltinTest {
 protected:
  BuiltinCheckTest() { engine.CheckMode = true; }
  std::string Check(std::u16string_view call) {
    Recover();
    CheckBuiltinCall(engine, call, engine.GlobalFrame);
    return engine.RunFailed ? LastError() : std::string();
  }
};

// Only the minimum is checked, against the name as written, GLOBAL. prefix included. POWER needs
// one argument, CHGMOJ needs more than two, and any number above the minimum passes.
TEST_F(BuiltinCheckTest, CountsArgumentsAgainstTheMinimum) {
  EXPECT_EQ(Check(u"COPY(\"abc\")"), "Argument is lacking:COPY");
  EXPECT_EQ(Check(u"GLOBAL.COPY(\"abc\")"), "Argument is lacking:GLOBAL.COPY");
  EXPECT_EQ(Check(u"COPY(\"abc\", 1)"), "");
  EXPECT_EQ(Check(u"POWER(2)"), "");  // the missing exponent is 0 at run time
  EXPECT_EQ(Check(u"CHGMOJ(\"a\", \"b\")"), "Argument is lacking:CHGMOJ");
  EXPECT_EQ(Check(u"GETALLWIN()"), "");
  EXPECT_EQ(Check(u"SLEEP(1, 2, 3)"), "");  // no maximum here
}

TEST_F(BuiltinCheckTest, CallMustBeClosed) {
  // A call without its closing bracket fails, and so does a bare name with no brackets at all.
  EXPECT_EQ(Check(u"COPY(\"abc\", 1"), "Function isn't properly close");
  EXPECT_EQ(Check(u"COPY"), "Function isn't properly close");
}

TEST_F(BuiltinCheckTest, ArgumentsAreCheckedAsExpressions) {
  // The dangling + must be caught as a bad expression.
  EXPECT_NE(Check(u"COPY(\"abc\", 1 +)"), "");
  EXPECT_EQ(Check(u"SCKEY(0, A, VK_SHIFT)"), "");  // A is the key VK_A
  // Quoted raw arguments are left alone; unquoted ones are expressions.
  EXPECT_EQ(Check(u"LENGTH(\"abc\")"), "");
  EXPECT_EQ(Check(u"SLCTBOX(SLCT_BTN, 0, \"a\", \"b\")"), "");
}

// TOKEN's second argument must be assignable: a variable or indexed element is accepted, while a
// named constant or an expression is refused with its own message.
TEST_F(BuiltinCheckTest, TokenNeedsAVariable) {
  EXPECT_EQ(Check(u"TOKEN(\",\", RESULT)"), "");
  EXPECT_EQ(Check(u"TOKEN(\",\", F_READ)"), "Constant cannot be used:F_READ");
  EXPECT_EQ(Check(u"TOKEN(\",\", GET_WIN_DIR)"), "Constant cannot be used:GET_WIN_DIR");
  EXPECT_EQ(Check(u"TOKEN(\",\", A + B)"), "variable name which is not right: A + B");
  EXPECT_EQ(Check(u"TOKEN(\",\", A[1 + 2])"), "");
}

// In Japanese the name or constant comes before the message. The two messages use different
// colons, as the expected strings show.
TEST_F(BuiltinJapaneseTest, CheckMessagesPutTheNameFirst) {
  engine.CheckMode = true;
  CheckBuiltinCall(engine, u"COPY(\"abc\")", engine.GlobalFrame);
  EXPECT_EQ(LastError(), "COPY：引数が足りません");
  Recover();
  CheckBuiltinCall(engine, u"TOKEN(\",\", F_READ)", engine.GlobalFrame);
  EXPECT_EQ(LastError(), "F_READ:定数は使えません");
}

// ---- helpers of the built-in groups

TEST_F(BuiltinTest, GatherItemsFromArraysHashTablesAndExpressions) {
  ASSERT_TRUE(engine.DeclareVariable(u"A[2]", engine.GlobalFrame));
  Set(u"A[0]", ScriptValue::Wide(u"one"));
  Set(u"A[1]", ScriptValue::Wide(u"  "));  // blank entries are dropped
  Set(u"A[2]", ScriptValue::Wide(u"x<#_TAB>y"));
  ASSERT_TRUE(engine.DeclareVariable(u"M[1][1]", engine.GlobalFrame));
  Set(u"M[0][0]", ScriptValue::Wide(u"m00"));
  Set(u"M[1][0]", ScriptValue::Wide(u"m10"));
  Set(u"M[1][1]", ScriptValue::Wide(u"m11"));
  engine.ExecuteHashTbl(u"H", engine.GlobalFrame);
  Set(u"H[\"k1\"]", ScriptValue::Wide(u"v1"));
  Set(u"H[\"k2\"]", ScriptValue::Wide(u"v2"));
  ASSERT_FALSE(engine.RunFailed) << LastError();

  BuiltinArgs args;
  ASSERT_TRUE(Build(LookupBuiltin(u"SLCTBOX"), u"1, 0, A, M[1], H, \"lit\" + \"eral\", M[0][0], \"\"", args))
      << LastError();
  ScriptValue result;
  BuiltinCall call{engine, engine.GlobalFrame, args, result, LookupBuiltin(u"SLCTBOX")};
  // The list starts with "stale" to show that GatherItems replaces the contents rather than
  // appending to them.
  std::vector<std::u16string> items{u"stale"};
  ASSERT_TRUE(GatherItems(call, 2, items)) << LastError();
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(Utf8(item));
  // The trailing "" argument adds no item.
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "x\ty", "m10", "m11", "v1", "v2", "literal", "m00"}));
}

TEST_F(BuiltinTest, GatherItemsStopsAtAFailedEvaluation) {
  BuiltinArgs args;
  // UNDECLARED is a raw argument, so Build accepts it; it fails only when GatherItems evaluates
  // it.
  ASSERT_TRUE(Build(LookupBuiltin(u"SLCTBOX"), u"1, 0, \"a\", UNDECLARED", args));
  ScriptValue result;
  BuiltinCall call{engine, engine.GlobalFrame, args, result, LookupBuiltin(u"SLCTBOX")};
  std::vector<std::u16string> items;
  EXPECT_FALSE(GatherItems(call, 2, items));
  EXPECT_TRUE(engine.RunFailed);
}

TEST_F(BuiltinTest, ResultArraysAreEmptiedThenFilled) {
  // Only the exact names of result arrays match; ALL_WIN is refused.
  EXPECT_TRUE(IsResultArrayName(u"ALL_WIN_ID"));
  EXPECT_TRUE(IsResultArrayName(u"EVENT_PRM"));
  EXPECT_FALSE(IsResultArrayName(u"ALL_WIN"));

  ResetResultArray(engine, ResultArray::AllWinId);
  VariableRef ref = FindVariable(engine, u"ALL_WIN_ID", engine.GlobalFrame);
  ASSERT_TRUE(ref);
  // A reset leaves upper bound -1, an empty array.
  EXPECT_EQ(ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)], std::vector<std::int32_t>{-1});

  AppendResultArray(engine, ResultArray::AllWinId, ScriptValue::Int32(5));
  AppendResultArray(engine, ResultArray::AllWinId, ScriptValue::Int32(7));
  EXPECT_EQ(engine.GetValue(u"ALL_WIN_ID[1]", engine.GlobalFrame).NumberValue(), 7);
  // Two appends move the upper bound to 1, and the second value lands at index 1.
  EXPECT_EQ(ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)], std::vector<std::int32_t>{1});

  ResetResultArray(engine, ResultArray::AllWinId);
  EXPECT_EQ(ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)], std::vector<std::int32_t>{-1});
  EXPECT_TRUE(ref.frame->variableValues[static_cast<std::size_t>(ref.slot)].empty());
}

TEST_F(BuiltinTest, InputBusyIsHeldForTheGuardsLifetime) {
  {
    // The flag is set for exactly the guard's scope and cleared when the guard is destroyed.
    InputBusyGuard guard(engine);
    EXPECT_TRUE(engine.InputBusy);
  }
  EXPECT_FALSE(engine.InputBusy);
}

// ---- SLEEP

TEST_F(BuiltinTest, SleepZeroProcessesMessagesOnce) {
  // SLEEP 0 still pumps messages once, and its result is the empty string.
  ScriptValue result;
  DispatchBuiltin(engine, builtin::kSleep, u"0", engine.GlobalFrame, result);
  EXPECT_FALSE(engine.RunFailed) << LastError();
  EXPECT_EQ(host.pumpCount, 1);
  EXPECT_EQ(Utf8(result.WideText()), "");
}

TEST_F(BuiltinTest, SleepEndsWhenTheRunStops) {
  // The stop set during the first pump ends the wait before a second one.
  host.onPump = [this] { engine.StopLevel = 1; };
  ScriptValue result;
  DispatchBuiltin(engine, builtin::kSleep, u"60", engine.GlobalFrame, result);
  EXPECT_EQ(host.pumpCount, 1);  // the first pass saw the stop
}

TEST_F(BuiltinTest, SleepDoesNotRunOutWhilePaused) {
  engine.Paused = true;
  // The wait keeps pumping while paused; the sixth pump lifts the pause.
  host.onPump = [this] {
    if (host.pumpCount == 6) engine.Paused = false;
  };
  ScriptValue result;
  DispatchBuiltin(engine, builtin::kSleep, u"0.1", engine.GlobalFrame, result);
  // Five paused passes, then one that finds the time up, then the final pump.
  EXPECT_EQ(host.pumpCount, 7);
}

TEST_F(BuiltinTest, SleepRejectsNegativeAndUnrepresentableTimes) {
  // A negative fraction and 3000000 are both refused with the range message.
  for (std::u16string_view text : {u"-0.5", u"3000000"}) {
    Recover();
    ScriptValue result;
    DispatchBuiltin(engine, builtin::kSleep, text, engine.GlobalFrame, result);
    EXPECT_EQ(LastError(), "Range check error") << Utf8(text);
  }
}

}  // namespace
}  // namespace kobu
