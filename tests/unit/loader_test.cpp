/*
 * Checks how TUScript::Load turns script lines into its statement list: splitting at semicolons
 * outside strings, rewriting calls followed by a member into bracket form, escape markers, text
 * blocks, and error markers for malformed lines. It also checks the masked source map, which
 * numbers each statement's line within its own file. Each Load builds a new engine on the shared
 * test host. Main wraps a body the way the program text builder does, so body lines number from 1.
 * The file ends with scale tests and global snapshots across EndRun.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "test_host.h"

namespace kobu {
namespace {

using Lines = std::vector<std::u16string>;

// A malformed line is replaced by a statement of this form. Tests find errors by searching for it
// instead of reading host messages.
std::u16string Err(std::u16string_view message) { return u"__KOBU_ERROR_ARI__" + std::u16string(message); }

// The main body as the program text builder hands it over: wrapped into
// __MAIN__, closed by the FEND the wrapper appends.
Lines Main(Lines body) {
  body.insert(body.begin(), u"PROCEDURE __MAIN__()");
  body.push_back(u"FEND");
  return body;
}

class LoaderTest : public ::testing::Test {
 protected:
  // A new engine per Load keeps earlier loads from leaking in. host_ is shared, so its messages
  // pile up unless cleared, as at 654.
  void Load(const Lines& lines, Language language = Language::English) {
    engine_ = std::make_unique<TUScript>(host_, language);
    engine_->Load(lines);
  }
  TUScript& engine() { return *engine_; }
  const Lines& statements() { return engine_->Statements; }
  // Index of the first statement equal to `text`, or -1.
  int Find(std::u16string_view text) {
    for (std::size_t i = 0; i < statements().size(); ++i) {
      if (statements()[i] == text) return static_cast<int>(i);
    }
    return -1;
  }

  testing::TestHost host_;
  std::unique_ptr<TUScript> engine_;
};

TEST_F(LoaderTest, SplitLinesShareTheirLineNumber) {
  Load(Main({u"A = 1; B = 2", u"IF A THEN B = 1; C = 2", u"S = \"x;y\"", u"DEF_DLL F(INT; LONG):INT:USER32.DLL"}));
  EXPECT_FALSE(engine().RunFailed);
  const int a = Find(u"A = 1");
  ASSERT_GE(a, 0);
  EXPECT_EQ(statements()[a + 1], u"B = 2");
  EXPECT_EQ(engine().SourceLine(a), u"1,A = 1");
  EXPECT_EQ(engine().SourceLine(a + 1), u"1,B = 2");
  // The IF line stays whole (its THEN part holds both statements) and is marked.
  EXPECT_EQ(statements()[a + 2], u"1# A 1# B = 1; C = 2");
  EXPECT_EQ(engine().SourceLine(a + 2), u"2,IF A THEN B = 1; C = 2");
  EXPECT_EQ(statements()[a + 3], u"S = \"x;y\"");
  EXPECT_EQ(engine().SourceLine(a + 4).substr(0, 10), u"4,DEF_DLL ");
  EXPECT_EQ(engine().StmtKinds.size(), statements().size());
}

TEST_F(LoaderTest, SourceMapIsMasked) {
  Load(Main({u"X = 1"}));
  const int x = Find(u"X = 1");
  ASSERT_GE(x, 0);
  const std::u16string& stored = engine().SourceLines[static_cast<std::size_t>(x)];
  const std::u16string expected = u"1,X = 1";
  ASSERT_EQ(stored.size(), expected.size());
  // Each stored character is XORed with 0xAAAA, while SourceLine at 551 returns the plain text.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(stored[i], expected[i] ^ 0xAAAA);
}

TEST_F(LoaderTest, MemberAfterParenthesesBecomesIndexedForm) {
  struct Case {
    std::u16string line;
    std::u16string statement;
  };
  // Only a call directly followed by a dot turns into brackets. Nested calls convert too,
  // parentheses inside the argument stay, text in strings is untouched, and a call with no member
  // after it keeps its parentheses.
  const Case cases[] = {
      {u"X = F(1).VALUE", u"X = F[1].VALUE"},
      {u"X = F(G(1).A).B", u"X = F[G[1].A].B"},
      {u"X = F((1 + 2) * 3).B", u"X = F[(1 + 2) * 3].B"},
      {u"X = \"(a).\" + F(1).V", u"X = \"(a).\" + F[1].V"},
      {u"X = F(\").\").V", u"X = F[\").\"].V"},
      {u"X = F(1) + 2", u"X = F(1) + 2"},
  };
  for (const Case& c : cases) {
    Load(Main({c.line}));
    EXPECT_GE(Find(c.statement), 0) << ::testing::PrintToString(c.line);
  }
}

TEST_F(LoaderTest, UnbalancedParenthesesBeforeMemberIsSyntaxError45) {
  // Each line has unbalanced parentheses before a dot. The statement becomes SyntaxError-45, while
  // its source line still holds the original text.
  for (std::u16string line : {u"X = F(1)).VALUE", u"X = (F(1).VALUE", u"X = A).B + (C"}) {
    Load(Main({line}));
    const int marked = Find(Err(u"SyntaxError-45"));
    ASSERT_GE(marked, 0) << ::testing::PrintToString(line);
    EXPECT_EQ(engine().SourceLine(marked), u"1," + line);
    EXPECT_FALSE(engine().RunFailed);  // the syntax check reports it with its line
  }
}

TEST_F(LoaderTest, EscapeMarkersGetTheirLoaderForm) {
  // Markers are matched regardless of case and rewritten in upper case with an underscore.
  Load(Main({u"S = \"a<#cr>b<#Tab>c<#DBL>\""}));
  EXPECT_GE(Find(u"S = \"a<#_CR>b<#_TAB>c<#_DBL>\""), 0);
}

TEST_F(LoaderTest, TextBlockLinesAreKeptAsWritten) {
  // Lines inside a text block are neither split at semicolons nor rewritten.
  Load(Main({u"TEXTBLOCK T", u"a; F(1).x <#cr>", u"ENDTEXTBLOCK"}));
  EXPECT_FALSE(engine().RunFailed);
  ASSERT_EQ(engine().TextBlockTexts.size(), 1u);
  EXPECT_EQ(engine().TextBlockTexts[0], u"a; F(1).x <#cr>");
}

TEST_F(LoaderTest, PiecesAfterAnOpenTextBlockOnTheSameLine) {
  // Pieces after TEXTBLOCK on its own line give SyntaxError-46. On the second line the first piece
  // closes the block, so B = 2 loads as a normal statement.
  Load(Main({u"TEXTBLOCK T; A = 1", u"ENDTEXTBLOCK; B = 2"}));
  EXPECT_GE(Find(Err(u"SyntaxError-46")), 0);
  EXPECT_GE(Find(u"B = 2"), 0);  // the block was closed by the first piece
}

TEST_F(LoaderTest, LineNumbersRestartPerFileAndSkipTheWrapperFend) {
  Load({u"PROCEDURE __MAIN__()", u"A = 1", u"FEND", u"FUNCTION F()", u"RESULT = 1", u"FEND",
        u"PROCEDURE C:\\LIB\\SUB.KBS()", u"B = 2", u"FEND", u"PROCEDURE P()", u"C = 3", u"FEND"});
  ASSERT_EQ(statements().size(), 12u);
  // The wrapper's FEND does not advance the count, so FUNCTION F shares its 2. The header
  // PROCEDURE C:\LIB\SUB.KBS() restarts at 0, and P then continues that count.
  const char16_t* expected[] = {u"0,", u"1,", u"2,", u"2,", u"3,", u"4,", u"0,", u"1,", u"2,", u"2,", u"3,", u"4,"};
  for (std::size_t i = 0; i < statements().size(); ++i) {
    EXPECT_TRUE(engine().SourceLine(i).starts_with(expected[i]))
        << i << ": " << ::testing::PrintToString(engine().SourceLine(i));
  }
}

TEST_F(LoaderTest, TextBlockLinesNeverMoveLineNumbers) {
  Load(Main({u"TEXTBLOCK T", u"FEND", u"PROCEDURE X.KBS()", u"ENDTEXTBLOCK", u"A = 1"}));
  const int a = Find(u"A = 1");
  ASSERT_GE(a, 0);
  EXPECT_EQ(engine().SourceLine(a), u"5,A = 1");
  EXPECT_EQ(engine().TextBlockTexts.at(0), u"FEND\r\nPROCEDURE X.KBS()");
}

TEST_F(LoaderTest, OpenModuleAndTextBlockAreReportedAtOnce) {
  struct Case {
    Lines lines;
    Language language;
    std::u16string message;
  };
  // Each case ends with a MODULE or TEXTBLOCK still open. Loading sets RunFailed, and the first
  // message, in the engine's language, names what is missing. It is compared after conversion to
  // UTF-8.
  const Case cases[] = {
      {{u"PROCEDURE __MAIN__()", u"FEND", u"MODULE M 0", u"PROCEDURE P()", u"FEND"},
       Language::English,
       u"ENDMODULE(ENDCLASS) is not defined: MODULE(CLASS)M"},
      {{u"PROCEDURE __MAIN__()", u"FEND", u"MODULE M 0"},
       Language::Japanese,
       u"MODULE(CLASS) M に対しENDMODULE(ENDCLASS)の定義が無い"},
      {{u"PROCEDURE __MAIN__()", u"TEXTBLOCK T", u"abc"}, Language::English, u"ENDTEXTBLOCK is not defined"},
      {{u"PROCEDURE __MAIN__()", u"TEXTBLOCK T", u"abc"}, Language::Japanese, u"ENDTEXTBLOCKの定義が無い"},
  };
  for (const Case& c : cases) {
    host_.messages.clear();
    Load(c.lines, c.language);
    EXPECT_TRUE(engine().RunFailed);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_NE(host_.messages.front().text.find(testing::Utf8(c.message)), std::string::npos)
        << host_.messages.front().text;
  }
}

TEST_F(LoaderTest, ReloadStartsFromScratch) {
  Load(Main({u"TEXTBLOCK T", u"x"}));
  EXPECT_TRUE(engine().RunFailed);
  // Loading again on the same engine clears the failure and the old statements. The four
  // statements are the header, FOR, NEXT and FEND.
  engine().Load(Main({u"FOR I = 1 TO 2", u"NEXT"}));
  EXPECT_FALSE(engine().RunFailed);
  EXPECT_EQ(statements().size(), 4u);
  EXPECT_EQ(statements()[1], u"5# I` 1 `2`1`1");
}

TEST_F(LoaderTest, DeepNestingLoads) {
  constexpr int kDepth = 10000;
  const Lines open[] = {{u"IFB A"}, {u"FOR I = 1 TO 2"}, {u"WHILE A"}, {u"REPEAT"}, {u"TRY"}, {u"SELECT X", u"CASE 1"}};
  const Lines close[] = {{u"ENDIF"}, {u"NEXT"}, {u"WEND"}, {u"UNTIL A"}, {u"FINALLY", u"ENDTRY"}, {u"SELEND"}};
  Lines body;
  // Six openers are cycled. Closers are emitted with the index counting down, so each one closes
  // the opener of the same index; TRY closes with FINALLY and ENDTRY.
  for (int i = 0; i < kDepth; ++i) body.insert(body.end(), open[i % 6].begin(), open[i % 6].end());
  body.push_back(u"X = 1");
  for (int i = kDepth; i-- > 0;) body.insert(body.end(), close[i % 6].begin(), close[i % 6].end());
  Load(Main(body));
  EXPECT_FALSE(engine().RunFailed);
  // Besides RunFailed, no statement may have been replaced by an error marker at any depth.
  for (const std::u16string& statement : statements()) {
    ASSERT_FALSE(statement.starts_with(u"__KOBU_ERROR_ARI__")) << ::testing::PrintToString(statement);
  }
  EXPECT_EQ(statements()[1].substr(0, 3), u"2# ");
}

TEST_F(LoaderTest, HundredThousandLinesLoad) {
  Lines body;
  // Blocks of ten lines: IFB at 0 closed at 4, FOR at 5 closed at 9. i % 7 gives the compared
  // digit, and the other lines each hold two statements, one with a call and member.
  for (int i = 0; i < 100000; ++i) {
    switch (i % 10) {
      case 0:
        body.push_back(u"IFB A = " + std::u16string(1, static_cast<char16_t>(u'0' + i % 7)) + u" THEN");
        break;
      case 4:
        body.push_back(u"ENDIF");
        break;
      case 5:
        body.push_back(u"FOR I = 1 TO 3");
        break;
      case 9:
        body.push_back(u"NEXT");
        break;
      default:
        body.push_back(u"A = A + 1; PRINT F(A).B");
        break;
    }
  }
  Load(Main(body));
  EXPECT_FALSE(engine().RunFailed);
  EXPECT_EQ(statements()[1], u"2# A = 0`-2`-2`7");
  EXPECT_GE(Find(u"PRINT F[A].B"), 0);
}

TEST_F(LoaderTest, SnapshotRestoresGlobalsAndEndRunClears) {
  Load(Main({u"A = 1"}));
  // variableNames, variableValues and variableBounds run in parallel, so each added variable needs
  // an entry in all three.
  THensuFmt& globals = engine().GlobalFrame;
  globals.variableNames.Add(u"G");
  globals.variableValues.push_back({ScriptValue::Int32(1)});
  globals.variableBounds.push_back({});
  engine().SnapshotGlobals(TUScript::SnapshotAction::Save);
  globals.variableValues[0][0] = ScriptValue::Int32(2);
  globals.variableNames.Add(u"H");
  globals.variableValues.push_back({ScriptValue::Int32(3)});
  globals.variableBounds.push_back({});
  // Restore drops H and brings the value back to 1, undoing both the change and the addition.
  engine().SnapshotGlobals(TUScript::SnapshotAction::Restore);
  ASSERT_EQ(globals.VariableCount(), 1);
  EXPECT_EQ(globals.variableNames.Find(u"H"), -1);
  EXPECT_EQ(globals.variableValues[0][0].Kind(), ValueKind::Int32);
  EXPECT_EQ(globals.variableValues[0][0].IntegerValue(), 1);

  // EndRun empties statements, the source map and the globals, and leaves StopLevel above zero.
  engine().EndRun();
  EXPECT_TRUE(statements().empty());
  EXPECT_TRUE(engine().SourceLines.empty());
  EXPECT_EQ(engine().GlobalFrame.VariableCount(), 0);
  EXPECT_GT(engine().StopLevel, 0);
  // Restoring after the run has ended must not bring back the old globals.
  engine().SnapshotGlobals(TUScript::SnapshotAction::Restore);
  EXPECT_EQ(engine().GlobalFrame.VariableCount(), 0);
}

}  // namespace
}  // namespace kobu
