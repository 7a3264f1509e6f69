/*
 * Tests the call machinery of the script engine: parsing of parameter lists and argument text,
 * frame bodies that share program text, function lookup across modules, and the binding, error and
 * result paths of real calls. The parsing checks call free functions directly. Everything else
 * goes through the CallsTest fixture, which loads source lines into one TUScript bound to a
 * TestHost, then reads back the host's printed output and shown messages. Each shown message is
 * its text, a carriage return, then a location line, and the fixture's helpers split those two
 * parts. Tests that swap in a fake library, a DLL bridge or an extension attach it before calling
 * Load or Run.
 */
#include "engine/calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/program_text.h"
#include "fake_library.h"
#include "platform/codepage.h"
#include "platform/stack_thread.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// W and U convert between UTF-8 and UTF-16, so expectations can be written and printed as narrow
// literals.
std::u16string W(std::string_view utf8) { return platform::Utf8ToWide(utf8); }
std::string U(std::u16string_view text) { return platform::WideToUtf8(text); }

// Builds, loads and runs a script the way a play does: module constructors,
// then __MAIN__ with the parameters.
class CallsTest : public ::testing::Test {
 protected:
  // Fails the test when loading fails or leaves RunFailed set, with every shown message attached
  // to the failure.
  void Load(const Strings& source) {
    ASSERT_TRUE(testing::LoadScript(engine, host, source));
    ASSERT_FALSE(engine.RunFailed) << Shown();
  }

  // The parameters reach the script as PARAM_STR entries, in order.
  void Run(const Strings& source, const std::vector<std::u16string>& parameters = {}) {
    Load(source);
    engine.Run(u"__MAIN__", parameters);
  }

  // The first line of the first message shown (the message without its location).
  std::string FirstMessage() const {
    // Returns a placeholder instead of indexing an empty list, so a missing message shows up as a
    // readable mismatch.
    if (host.messages.empty()) return "<no message>";
    const std::string& text = host.messages[0].text;
    // When there is no carriage return, find gives npos and substr(0, npos) keeps the whole text.
    return text.substr(0, text.find('\r'));
  }
  std::string FirstLocation() const {
    if (host.messages.empty()) return "<no message>";
    const std::string& text = host.messages[0].text;
    const std::size_t cr = text.find('\r');
    return cr == std::string::npos ? "" : text.substr(cr + 1);
  }
  std::string Shown() const {
    std::string all;
    // Joins every message, each followed by a newline, for use as failure detail.
    for (const auto& message : host.messages) all += message.text + "\n";
    return all;
  }

  // Members are initialized in declaration order, and engine's initializer takes host, so host
  // must stay declared first.
  testing::TestHost host;
  TUScript engine{host, Language::English};
};

// ---- parameter lists and arguments

TEST(CallsParsing, ParameterListForms) {
  // Commas inside quotes and parentheses in a default (G and H) do not split parameters; each
  // default is kept as unevaluated text.
  const std::vector<Parameter> parameters =
      ParseParameterList(u"FUNCTION F(A, VAR B, C = 5, D[], VAR E[][] = X, G = \"a,b\", H = MAX(1, 2))");
  struct Expected {
    const char* name;
    bool byReference;
    bool isArray;
    // defaultText is optional, and a null here means the parameter has none.
    const char* defaultText;  // nullptr: none
  };
  const Expected expected[] = {
      {"A", false, false, nullptr},     {"B", true, false, nullptr}, {"C", false, false, "5"},
      {"D", false, true, nullptr},      {"E", true, true, "X"},      {"G", false, false, "\"a,b\""},
      {"H", false, false, "MAX(1, 2)"},
  };
  // ASSERT rather than EXPECT, so the loop never indexes parameters past its end.
  ASSERT_EQ(parameters.size(), std::size(expected));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(U(parameters[i].name), expected[i].name);
    EXPECT_EQ(parameters[i].byReference, expected[i].byReference);
    EXPECT_EQ(parameters[i].isArray, expected[i].isArray);
    EXPECT_EQ(parameters[i].defaultText.has_value(), expected[i].defaultText != nullptr);
    if (expected[i].defaultText) {
      EXPECT_EQ(U(*parameters[i].defaultText), expected[i].defaultText);
    }
  }
  // Empty parentheses and no parentheses at all both give an empty list.
  EXPECT_TRUE(ParseParameterList(u"PROCEDURE P()").empty());
  EXPECT_TRUE(ParseParameterList(u"PROCEDURE P").empty());
  // A parameter whose name merely starts with VAR is no VAR parameter.
  ASSERT_EQ(ParseParameterList(u"FUNCTION F(VARIANT)").size(), 1u);
  EXPECT_FALSE(ParseParameterList(u"FUNCTION F(VARIANT)")[0].byReference);
}

// A FrameBody copy shares the program vector until it is appended to; appending then makes a
// private copy.
TEST(CallsParsing, FrameBodiesShareTheProgramAndCopyBeforeAppending) {
  const auto program = std::make_shared<const std::vector<std::u16string>>(std::vector<std::u16string>{u"A = 1"});
  FrameBody shared(program);
  FrameBody copied = shared;
  // The shared program and the original body keep one line while copied grows to three.
  copied.push_back(u"B = 2");
  copied.emplace_back(u"C = 3");
  FrameBody again = copied;
  // Appending to a copy of a copy leaves copied at three lines, so every copy detaches on its own.
  again.push_back(u"D = 4");
  EXPECT_EQ(program->size(), 1u);
  EXPECT_EQ(shared.size(), 1u);
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(copied[2], u"C = 3");
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[3], u"D = 4");
  // A default-constructed body has no program, yet it starts empty and accepts appends.
  FrameBody empty;
  EXPECT_TRUE(empty.empty());
  empty.push_back(u"E = 5");
  EXPECT_EQ(empty.size(), 1u);
}

TEST(CallsParsing, ArgumentsSplitOutsideQuotesBracketsAndParentheses) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> arguments;
  };
  // Blank text gives no arguments; spaces around each argument are trimmed; a leading or trailing
  // comma yields an empty argument; commas inside quotes, brackets or nested parentheses stay
  // inside their argument.
  const Case cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"1", {u"1"}},
      {u" 1 , (2, 3), A[1, 2], \"x,y\" ", {u"1", u"(2, 3)", u"A[1, 2]", u"\"x,y\""}},
      {u"1,", {u"1", u""}},
      {u",2", {u"", u"2"}},
      {u"F(G(1, 2), 3), 4", {u"F(G(1, 2), 3)", u"4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.text));
    EXPECT_EQ(SplitArguments(c.text), c.arguments);
  }
}

// ---- FindFunction

TEST_F(CallsTest, FindFunctionQualifiesInsideModules) {
  // Global F, G and P, plus a module M that has its own F, so each lookup rule has a name to
  // resolve against.
  Load({"X = 1", "FUNCTION F()", "RESULT = 1", "FEND", "FUNCTION G()", "RESULT = 1", "FEND", "PROCEDURE P()", "FEND",
        "MODULE M", "FUNCTION F()", "RESULT = 2", "FEND", "ENDMODULE"});
  // Three frames: one inside module M, a plain global one, and one whose WITH target is the text
  // "M".
  THensuFmt inModule;
  inModule.module = u"M";
  THensuFmt global;
  THensuFmt withModule;
  withModule.withTarget = ScriptValue::Wide(u"M");
  struct Case {
    const char* label;
    const THensuFmt* frame;
    const char16_t* name;
    int kindMask;
    bool exact;
    const char* found;  // nullptr: not found
    const char* module;
  };
  // From inside M, "F" resolves to M.F before the global F, while "G", which M lacks, falls back
  // to the global G with an empty module. With exact set, the name is taken unqualified. Asking
  // for procedures only hides the function F.
  const Case cases[] = {
      {"module first", &inModule, u"F", 3, false, "M.F", "M"},
      {"global fallback", &inModule, u"G", 3, false, "G", ""},
      {"GLOBAL. skips the module", &inModule, u"GLOBAL.F", 3, false, "F", ""},
      {"THIS. names the module", &inModule, u"THIS.F", 3, false, "M.F", "M"},
      {"THIS. outside a module", &global, u"THIS.F", 3, false, nullptr, ""},
      {"qualified from outside", &global, u"M.F", 3, false, "M.F", "M"},
      {"WITH a module", &withModule, u".F", 3, false, "M.F", "M"},
      {"exact skips qualification", &inModule, u"F", 3, true, "F", ""},
      {"kind mask: procedure only", &global, u"F", kProcedureKind, false, nullptr, ""},
      {"kind mask: procedure", &global, u"P", kProcedureKind, false, "P", ""},
      {"case does not matter", &global, u"g", 3, false, "G", ""},
      {"unknown", &global, u"NOPE", 3, false, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Preset to "stale" to show that a successful lookup always overwrites the module.
    std::u16string module = u"stale";
    const int index = engine.FindFunction(c.name, c.kindMask, *c.frame, module, c.exact);
    if (!c.found) {
      EXPECT_EQ(index, -1);
      continue;
    }
    ASSERT_GE(index, 0);
    // FuncNames holds qualified names, so a module's F is stored as "M.F".
    EXPECT_EQ(U(engine.FuncNames.At(index)), c.found);
    EXPECT_EQ(U(module), c.module);
  }
  // Once RunFailed is set, lookup returns -1 even for a name that exists.
  engine.RunFailed = true;
  std::u16string module;
  EXPECT_EQ(engine.FindFunction(u"G", 3, global, module, false), -1);
}

// ---- binding and results

TEST_F(CallsTest, MissingArgumentWithoutDefaultNamesTheDefinition) {
  // F(1) binds A = 1 and B = A + 1 = 2, printing 3. F() has no value for A and no default, so the
  // message quotes the definition line and the run stops before "not reached".
  Run({"PRINT F(1)", "PRINT F()", "PRINT \"not reached\"", "FUNCTION F(A, B = A + 1)", "RESULT = A + B", "FEND"});
  EXPECT_EQ(host.output, (Strings{"3"}));
  EXPECT_EQ(FirstMessage(), "SyntaxError:FUNCTION F(A, B = A + 1)");
  EXPECT_EQ(FirstLocation(), "at line 2: PRINT F()");
}

TEST_F(CallsTest, ParameterNamedLikeAConstantIsRejected) {
  // Binding a parameter whose name is already a constant fails and marks the run failed.
  Run({"CONST LIMIT = 3", "P(1)", "PROCEDURE P(LIMIT)", "FEND"});
  EXPECT_EQ(FirstMessage(), "Value cannot be substituted");
  EXPECT_TRUE(engine.RunFailed);
}

TEST_F(CallsTest, SubArrayMayNotChangeItsSize) {
  // M[1] is one row of a two-dimensional array passed by VAR. DIM R[0] inside the procedure would
  // resize it, so the call is refused at the caller's line and nothing is printed.
  Run({"DIM M[1][2]", "SHRINK(M[1])", "PRINT \"not reached\"", "PROCEDURE SHRINK(VAR R[])", "DIM R[0]", "FEND"});
  EXPECT_EQ(FirstMessage(), "Size cannot change by argument of multidimensional array");
  EXPECT_EQ(FirstLocation(), "at line 2: SHRINK(M[1])");
  EXPECT_TRUE(host.output.empty());
}

TEST_F(CallsTest, ArrayArgumentMustNameAnArrayOrHashTable) {
  // An array parameter given an undefined name reports that name as undefined.
  Run({"P(NOSUCH)", "PROCEDURE P(A[])", "FEND"});
  EXPECT_EQ(FirstMessage(), "It isn't defined: NOSUCH");
}

TEST_F(CallsTest, VarArgumentThatIsNoNameLeavesNothingBehind) {
  // A literal handed to a VAR parameter receives nothing back, and the caller
  // does not get a variable named after it.
  Run({"P(5)", "P(1 + 2)", "PRINT \"ok\"", "PROCEDURE P(VAR V)", "V = 9", "FEND"});
  // Both calls finish with no message, and "ok" is printed.
  EXPECT_EQ(host.output, (Strings{"ok"}));
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

TEST_F(CallsTest, UnknownNameReportsSyntaxError25) {
  // Only the log line carries the error number 25; the shown message keeps spaces in its place.
  Run({"X = 1", "NOPE(X)"});
  EXPECT_EQ(FirstMessage(), "SyntaxError   :NOPE");  // the number goes to the log only
  EXPECT_EQ(FirstLocation(), "at line 2: NOPE(X)");
  ASSERT_FALSE(engine.LogLineList().empty());
  EXPECT_NE(U(engine.LogLineList().back()).find("SyntaxError-25:NOPE"), std::string::npos);
}

TEST_F(CallsTest, ErrorInCalleeIsCaughtByTheCallersExcept) {
  Run({"TRY", "PRINT F(0)", "EXCEPT", "PRINT TRY_ERRMSG", "PRINT TRY_ERRLINE", "ENDTRY", "PRINT \"after\"",
       "FUNCTION F(N)", "RESULT = 1 MOD N", "FEND"});
  EXPECT_EQ(host.output, (Strings{"a type isn't correct. or overflow.", "at line 2: PRINT F(0)", "after"}));
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

TEST_F(CallsTest, FailedConstructorDoesNotKeepTheMainBodyFromRunning) {
  // A's constructor fails on MOD 0, yet B's constructor and the main body still run. The output
  // order B then main shows constructors running first.
  Run({"PRINT \"main\"", "MODULE A", "PROCEDURE A", "X = 1 MOD 0", "FEND", "ENDMODULE", "MODULE B", "PROCEDURE B",
       "PRINT \"B\"", "FEND", "ENDMODULE"});
  EXPECT_EQ(FirstMessage(), "a type isn't correct. or overflow.");
  EXPECT_EQ(host.output, (Strings{"B", "main"}));
}

TEST_F(CallsTest, MainBodyReceivesTheParametersAsParamStr) {
  // PARAM_STR[0] and [1] are the two parameters; index 2 has no parameter and prints as empty
  // text.
  Run({"PRINT PARAM_STR[0] + \"|\" + PARAM_STR[1]", "PRINT \"[\" + PARAM_STR[2] + \"]\""}, {u"a b", u"日本"});
  EXPECT_EQ(host.output, (Strings{"a b|日本", "[]"}));
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

TEST_F(CallsTest, DepthLimitEndsRunawayRecursionWithItsMessage) {
  engine.MaxCallDepth = 40;
  Run({"PRINT DEPTH(30)", "PRINT DEPTH(100)", "FUNCTION DEPTH(N)",
       "IF N = 0 THEN RESULT = 0 ELSE RESULT = DEPTH(N - 1) + 1", "FEND"});
  EXPECT_EQ(host.output, (Strings{"30"}));
  EXPECT_EQ(FirstMessage(), "Functions call each other too deeply (limit: 40 levels)");
  EXPECT_EQ(FirstLocation(), "at line 4: IF N = 0 THEN RESULT = 0 ELSE RESULT = DEPTH(N - 1) + 1");
}

TEST_F(CallsTest, JapaneseMessages) {
  // A second engine in Japanese shares the same host, so messages from both land in one list.
  TUScript japanese{host, Language::Japanese};
  std::vector<std::u16string> lines;
  for (const char* line : {"P(1)", "P()", "PROCEDURE P(A, B = 2)", "FEND"}) lines.push_back(W(line));
  ProgramFileTimes times;
  ProgramBuildOptions options;
  options.language = Language::Japanese;
  // The program text is built with the Japanese option before loading, so messages from loading
  // and running use the Japanese texts.
  ProgramBuildResult built = BuildProgramText(u"", std::move(lines), times, options);
  ASSERT_TRUE(built.ok);
  japanese.Load(built.lines);
  japanese.Run(u"__MAIN__", {});
  ASSERT_EQ(host.messages.size(), 1u);
  // The missing-argument message keeps the same SyntaxError form; only the location part is in
  // Japanese.
  EXPECT_EQ(host.messages[0].text, "SyntaxError:PROCEDURE P(A, B = 2)\r2行目: P()");
  host.messages.clear();
  japanese.MaxCallDepth = 1;
  // The program is reloaded before the second run.
  japanese.Load(built.lines);
  japanese.Run(u"__MAIN__", {});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "関数の呼び出しが深すぎます (上限 1 段)\r1行目: P(1)");
}

TEST_F(CallsTest, DeepRecursionOnALargeStack) {
  // The way kobuc and the shell run scripts: a thread with a large stack.
  engine.StackBudget = platform::kScriptStackBytes - platform::kScriptStackBytes / 16;
  // RunWithStack runs the lambda on a thread with that stack size and reports whether it ran.
  bool ran = platform::RunWithStack(platform::kScriptStackBytes, [&] {
    Run({"PRINT DEPTH(10000)", "FUNCTION DEPTH(N)", "IF N = 0 THEN RESULT = 0 ELSE RESULT = DEPTH(N - 1) + 1", "FEND"});
  });
  ASSERT_TRUE(ran);
  // 10000 nested calls complete with no message, because MaxCallDepth is not lowered here.
  EXPECT_EQ(host.output, (Strings{"10000"}));
  EXPECT_TRUE(host.messages.empty()) << Shown();
}

// ---- hooks of the layers above

TEST_F(CallsTest, BuiltinsGoThroughThePluggedInLibrary) {
  std::vector<std::string> seen;
  // The fake library answers name lookups: TWICE maps to builtin number 42, and any other name
  // gives -1.
  testing::FakeLibrary& library = testing::UseFakeLibrary(engine);
  library.lookup = [](std::u16string_view name) { return name == u"TWICE" ? 42 : -1; };
  // The dispatch records the builtin number with the raw argument text and always returns 2.
  library.dispatch = [&seen](int number, std::u16string_view arguments, ScriptValue& result) {
    seen.push_back(std::to_string(number) + ":" + U(arguments));
    result = ScriptValue::Int32(2);
  };
  // A user function of the same name wins over the built-in; GLOBAL. is dropped.
  Run({"PRINT TWICE(1, \"a\") + GLOBAL.TWICE(3)", "PRINT MINE()", "FUNCTION MINE()", "RESULT = \"mine\"", "FEND"});
  // Both calls reach builtin 42 with unevaluated argument text, and the GLOBAL. prefix is
  // stripped. The sum is 2 + 2 = 4, while MINE still runs as a user function.
  EXPECT_EQ(seen, (Strings{"42:1, \"a\"", "42:3"}));
  EXPECT_EQ(host.output, (Strings{"4", "mine"}));
}

TEST_F(CallsTest, DllFunctionsGetTheirArgumentsAndArrayTexts) {
  // Records exactly what the engine hands the bridge for one call.
  struct RecordingDll : DllBridge {
    std::vector<std::string> seen;
    void Call(TUScript&, std::u16string_view name, std::u16string_view declaration, ScriptValue& result, THensuFmt&,
              const std::vector<std::u16string>& texts, const std::vector<ScriptValue>& values) override {
      // texts holds each argument's source text and values holds its value. Here texts[1] is the
      // array name "A", values[0] is 5, and values[1] is empty.
      seen.push_back(U(name) + "|" + U(declaration) + "|" + std::to_string(texts.size()) + "|" +
                     std::to_string(values.size()) + "|" + U(texts[1]) + "|" + U(ValueToText(values[0])) + "|" +
                     std::to_string(values[1].IsEmpty()));
      result = ScriptValue::Int32(7);
    }
  };
  auto bridge = std::make_unique<RecordingDll>();
  // The reference is taken before the move; moving the unique_ptr leaves the object at the same
  // address, so seen stays valid.
  const std::vector<std::string>& seen = bridge->seen;
  engine.UseDllBridge(std::move(bridge));
  Run({"DEF_DLL GetThing(long, var long[]):user32.dll", "DIM A[1]", "PRINT GETTHING(5, A)"});
  EXPECT_EQ(host.output, (Strings{"7"}));
  ASSERT_EQ(seen.size(), 1u);
  // The array's argument is its name, not evaluated.
  EXPECT_EQ(seen[0], "GetThing|long, var long[]):user32.dll|2|2|A|5|1");
}

TEST_F(CallsTest, WithoutTheirLayersDllAndComCallsSaySo) {
  // With no DLL bridge installed, the call reports that DLL functions cannot be called.
  Run({"DEF_DLL GetThing(long):user32.dll", "GETTHING(1)"});
  EXPECT_EQ(FirstMessage(), "DLL functions cannot be called yet: GetThing");
  host.messages.clear();
  // Calling a method on a plain number fails with a message starting "COM_Error:" and sets
  // ComErrorFlag.
  Run({"OBJ = 1", "OBJ.DoIt(1)"});
  EXPECT_EQ(FirstMessage().rfind("COM_Error:", 0), 0u) << FirstMessage();
  EXPECT_TRUE(engine.ComErrorFlag);
}

TEST_F(CallsTest, ExtensionsHearOfEveryStageOfAPlay) {
  // Each hook appends its stage name. OnErrorShown also records whether RunFailed was already set
  // when the error was shown.
  struct Recorder : EngineExtension {
    std::vector<std::string>* events;
    explicit Recorder(std::vector<std::string>* e) : events(e) {}
    void OnLoad(TUScript&) override { events->push_back("load"); }
    void OnRunStart(TUScript&) override { events->push_back("start"); }
    void OnRunEnd(TUScript&) override { events->push_back("end"); }
    void OnErrorShown(TUScript& engine) override { events->push_back("error:" + std::to_string(engine.RunFailed)); }
  };
  std::vector<std::string> events;
  engine.AttachExtension(std::make_unique<Recorder>(&events));
  // Extension<T> finds an attached extension by type and gives null for a type that was never
  // attached.
  ASSERT_NE(engine.Extension<Recorder>(), nullptr);
  EXPECT_EQ(engine.Extension<testing::FakeLibrary>(), nullptr);

  Run({"PRINT 1", "X = 1 / \"A\"", "PRINT 2"});
  engine.EndRun();
  // The error is shown with RunFailed already 1, "PRINT 2" never runs, and "end" comes only from
  // the explicit EndRun.
  EXPECT_EQ(events, (Strings{"load", "start", "error:1", "end"}));
  EXPECT_EQ(host.output, (Strings{"1"}));
}

TEST_F(CallsTest, EventHandlerSeesItsParametersAndHandsThemBack) {
  // The handler prints EVENT_ID and the sum of EVENT_PRM[0] and [1], then writes to EVENT_PRM[1].
  Load({"PRINT 1", "PROCEDURE ONEVENT()", "PRINT EVENT_ID", "PRINT EVENT_PRM[0] + EVENT_PRM[1]",
        "EVENT_PRM[1] = \"changed\"", "FEND"});
  const int handler = engine.FuncNames.Find(u"ONEVENT");
  ASSERT_GE(handler, 0);
  std::vector<ScriptValue> parameters{ScriptValue::Int32(2), ScriptValue::Int32(3)};
  // With id 17 and parameters 2 and 3, the handler prints 17 and 5, and its write to EVENT_PRM[1]
  // is copied back into the vector.
  engine.CallEvent(engine.FuncEntries[static_cast<std::size_t>(handler)], 17, parameters);
  EXPECT_EQ(host.output, (Strings{"17", "5"}));
  EXPECT_EQ(U(ValueToText(parameters[1])), "changed");
  // Not while a failed run is showing its error.
  engine.RunFailed = true;
  engine.CallEvent(engine.FuncEntries[static_cast<std::size_t>(handler)], 18, parameters);
  // No new line is printed, so the handler did not run.
  EXPECT_EQ(host.output.size(), 2u);
}

}  // namespace
}  // namespace kobu
