/*
 * Drives the declaration pass of TUScript the way the loader does and checks what it leaves
 * behind. The Declared fixture calls ResetDeclarations once, then pushes each statement and calls
 * DeclareStatement on its index, so each statement sees the state left by earlier ones, such as an
 * open module or text block. The tests read the filled tables (functions, modules, text blocks,
 * DLLs, constants, globals, hash tables, options) and check each statement's text afterwards:
 * blanked, kept, or replaced by kMarker plus a message. Some faults are instead reported at once
 * through the host and set RunFailed. DllTypeCode, PlaceLogWindow, CheckConstructorArguments and
 * ResetDeclarations are also tested here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dll_types.h"
#include "engine/engine.h"
#include "engine/option_table.h"
#include "fake_library.h"
#include "test_host.h"

namespace kobu {
namespace {

using testing::Utf8;

// Feeds statements to the pass one by one, as the loader does.
struct Declared {
  // Each statement is moved into Statements before it is declared, because the pass works on the
  // stored statement by index and may rewrite it in place.
  explicit Declared(std::vector<std::u16string> statements, Language language = Language::English)
      : engine(host, language) {
    // Clears tables, options and pass state so the first statement starts outside any module,
    // function or text block.
    engine.ResetDeclarations();
    for (std::u16string& statement : statements) {
      engine.Statements.push_back(std::move(statement));
      // The index is that of the statement just pushed; Statement() later reads back whatever the
      // pass left there.
      engine.DeclareStatement(engine.Statements.size() - 1);
    }
  }
  // at() throws for an index that was never pushed, so a wrong expected index fails the test
  // instead of reading past the end.
  std::string Statement(std::size_t i) const { return Utf8(engine.Statements.at(i)); }
  // Converts the NameList's names to UTF-8 in list order, so registration order can be compared
  // with a vector of literals.
  std::vector<std::string> Names(const NameList& list) const {
    std::vector<std::string> names;
    for (const std::u16string& name : list.Names()) names.push_back(Utf8(name));
    return names;
  }

  // Declared before engine on purpose: members are built in declaration order, and engine's
  // initialiser takes host.
  testing::TestHost host;
  TUScript engine;
};

// Prefix the pass puts in front of a message when it marks a faulty statement; expected texts are
// built as kMarker plus the message.
const std::string kMarker = "__KOBU_ERROR_ARI__";

// ---- functions and modules

TEST(DeclarationsFunctions, RegistersFunctionsAndProceduresWithKindAndDefinitionLine) {
  // Entries are the statement indices of the definition lines (0, 2, 5); the kinds show PROCEDURE
  // as 2 and FUNCTION as 1.
  Declared d({u"PROCEDURE __MAIN__()", u"FEND", u"FUNCTION F(A, B)", u"RESULT = A", u"FEND", u"PROCEDURE P", u"FEND"});
  EXPECT_EQ(d.Names(d.engine.FuncNames), (std::vector<std::string>{"__MAIN__", "F", "P"}));
  EXPECT_EQ(d.engine.FuncEntries, (std::vector<std::int32_t>{0, 2, 5}));
  EXPECT_EQ(d.engine.FuncKinds, (std::vector<std::int32_t>{2, 1, 2}));
  // Definition lines stay: they are the functions' base statements.
  EXPECT_EQ(d.Statement(2), "FUNCTION F(A, B)");
  EXPECT_EQ(d.Statement(3), "RESULT = A");
  // F assigns RESULT, so no fault is raised for it.
  EXPECT_FALSE(d.engine.RunFailed);
}

TEST(DeclarationsFunctions, ModulesKeepOrderAndQualifyTheirFunctions) {
  // MODULE and CLASS both register in ModuleNames with the number after the name as their order,
  // and functions inside a module are named with the module as prefix, including a procedure named
  // like its module.
  Declared d({u"MODULE M 0", u"FUNCTION F()", u"RESULT = 1", u"FEND", u"PROCEDURE M()", u"FEND", u"ENDMODULE",
              u"CLASS N 1", u"ENDCLASS", u"PROCEDURE G()", u"FEND"});
  EXPECT_EQ(d.Names(d.engine.ModuleNames), (std::vector<std::string>{"M", "N"}));
  EXPECT_EQ(d.engine.ModuleOrders, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(d.Names(d.engine.FuncNames), (std::vector<std::string>{"M.F", "M.M", "G"}));
  EXPECT_EQ(d.engine.FuncEntries, (std::vector<std::int32_t>{1, 4, 9}));
  // The MODULE, ENDMODULE, CLASS and ENDCLASS lines are blanked; function lines stay.
  for (std::size_t blank : {0u, 6u, 7u, 8u}) EXPECT_EQ(d.Statement(blank), "") << blank;
  // ENDMODULE closes the module, so no module is open after the last statement.
  EXPECT_TRUE(d.engine.Declaring.module.empty());
}

TEST(DeclarationsFunctions, OpenModuleIsVisibleToTheLoader) {
  // Without ENDMODULE the module stays open in Declaring after the last statement.
  Declared d({u"MODULE M 0", u"PROCEDURE P()", u"FEND"});
  EXPECT_EQ(Utf8(d.engine.Declaring.module), "M");
}

// A fault reported through the host at declaration time, with the expected message in each
// language.
struct ImmediateCase {
  std::vector<std::u16string> statements;
  const char* english;
  const char* japanese;
};

// Shown with the statement as the location; the display blanks the number of a
// SyntaxError (the log keeps it).
TEST(DeclarationsFunctions, BadAndRepeatedFunctionNamesAreReportedAtOnce) {
  // A bad name, a repeated procedure, and a repeat inside a module, which is compared by its
  // qualified name M.P; each message ends with a CR and the faulty statement.
  const ImmediateCase cases[] = {
      {{u"FUNCTION A+B()"}, "SyntaxError   :A+B\rFUNCTION A+B()", "SyntaxError   :A+B\rFUNCTION A+B()"},
      {{u"PROCEDURE P()", u"FEND", u"PROCEDURE P()"},
       "It is multiplex definition: P\rPROCEDURE P()",
       "P: 多重定義です\rPROCEDURE P()"},
      {{u"MODULE M 0", u"PROCEDURE P()", u"FEND", u"PROCEDURE P()"},
       "It is multiplex definition: M.P\rPROCEDURE P()",
       "M.P: 多重定義です\rPROCEDURE P()"},
  };
  for (const ImmediateCase& c : cases) {
    for (Language language : {Language::English, Language::Japanese}) {
      Declared d(c.statements, language);
      EXPECT_TRUE(d.engine.RunFailed) << c.english;
      // Exactly one host message per case; these faults set RunFailed instead of marking the
      // statement.
      ASSERT_EQ(d.host.messages.size(), 1u) << c.english;
      EXPECT_EQ(d.host.messages[0].text, language == Language::English ? c.english : c.japanese);
    }
  }
}

// ---- error marks

struct MarkCase {
  std::vector<std::u16string> statements;
  std::size_t marked;  // index of the statement expected to carry the mark
  const char* english;
  const char* japanese;
};

// Faults that mark a statement instead of failing at once. Reserved words give "already defined"
// in English but a reserved-word message in Japanese. A FUNCTION without RESULT marks its FEND,
// while a PROCEDURE with RESULT marks the RESULT line. Plain code in a module body outside any
// function gives SyntaxError-40. DEF_DLL faults name the offending parameter.
const MarkCase kMarkCases[] = {
    {{u"ENDTEXTBLOCK X"}, 0, "SyntaxError-30", "SyntaxError-30"},
    {{u"ENDTEXTBLOCK"}, 0, "It doesn't pair with \"TEXTBLOCK\"", "TEXTBLOCK文と対になっていない"},
    {{u"TEXTBLOCK A+B"}, 0, "SyntaxError-31", "SyntaxError-31"},
    {{u"TEXTBLOCK T", u"ENDTEXTBLOCK", u"TEXTBLOCK T"},
     2,
     "It has already been defined: T",
     "T は既に定義されています"},
    {{u"TEXTBLOCK TRUE"}, 0, "It has already been defined: TRUE", "TRUE は予約語です"},
    {{u"TEXTBLOCK G_TIME_YY4"}, 0, "It has already been defined: G_TIME_YY4", "G_TIME_YY4 は予約語です"},
    {{u"MODULE A 0", u"MODULE B 1"}, 1, "MODULE is multiplexing", "MODULEが多重化している"},
    {{u"MODULE A.B 0"}, 0, "SyntaxError-32", "SyntaxError-32"},
    {{u"MODULE A B 0"}, 0, "SyntaxError-32", "SyntaxError-32"},
    {{u"MODULE THIS 0"}, 0, "prohibition word: THIS", "prohibition word: THIS"},
    {{u"CLASS GLOBAL 0"}, 0, "prohibition word: GLOBAL", "prohibition word: GLOBAL"},
    {{u"MODULE A 0", u"ENDMODULE", u"MODULE A 0"}, 2, "It is multiplex definition", "多重定義です"},
    {{u"ENDMODULE"}, 0, "SyntaxError-35", "SyntaxError-35"},
    {{u"FUNCTION F()", u"X = 1", u"FEND"}, 2, "It doesn't have RESULT: F", "F: Resultが無い"},
    {{u"FUNCTION F()", u"RESULTX = 1", u"FEND"}, 2, "It doesn't have RESULT: F", "F: Resultが無い"},
    {{u"FUNCTION F()", u"X = A[RESULT]", u"FEND"}, 2, "It doesn't have RESULT: F", "F: Resultが無い"},
    {{u"PROCEDURE P()", u"RESULT = 1", u"FEND"}, 1, "There is RESULT: P", "PROCEDURE P: Resultは無効です"},
    {{u"PROCEDURE P()", u"IF A THEN RESULT = 1", u"FEND"}, 1, "There is RESULT: P", "PROCEDURE P: Resultは無効です"},
    {{u"MODULE M 0", u"IF X THEN Y = 1"}, 1, "SyntaxError-40", "SyntaxError-40"},
    {{u"MODULE M 0", u"X = 1"}, 1, "SyntaxError-40", "SyntaxError-40"},
    {{u"OPTION FOO"}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"OPTION EXPLICIT, FOO"}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"OPTION LOGLINES=12.5"}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"OPTION LOGPATH=\"\""}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"OPTION DEFAULTFONT=\"Arial\",big"}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"OPTION POSITION=100"}, 0, "OPTION:SyntaxError", "OPTION指定に間違いがあります"},
    {{u"DEF_DLL f(INTX): lib"}, 0, "DEF_DLL:SyntaxError:INTX", "DEF_DLLの定義に間違いがあります:INTX"},
    {{u"DEF_DLL f(INT, VAR CHAR): lib"}, 0, "DEF_DLL:SyntaxError:VAR CHAR", "DEF_DLLの定義に間違いがあります:VAR CHAR"},
    {{u"DEF_DLL f({LONG, BAD}): lib"}, 0, "DEF_DLL:SyntaxError:BAD", "DEF_DLLの定義に間違いがあります:BAD"},
    {{u"DEF_DLL f(STRING[]): lib"}, 0, "STRING[] cannot specify the array", "STRING[] は配列指定できません"},
    {{u"DEF_DLL f(VAR WSTRING[ ]): lib"},
     0,
     "VAR WSTRING[] cannot specify the array",
     "VAR WSTRING[] は配列指定できません"},
    {{u"PUBLIC A[]"}, 0, "SyntaxError-5", "SyntaxError-5"},
    {{u"PUBLIC A B"}, 0, "SyntaxError-6", "SyntaxError-6"},
    {{u"PUBLIC A-B"}, 0, "SyntaxError-6", "SyntaxError-6"},
    {{u"PUBLIC NULL"}, 0, "It has already been defined: NULL", "NULL は予約語です"},
    {{u"TEXTBLOCK T", u"ENDTEXTBLOCK", u"PUBLIC T"},
     2,
     "It has already been defined: T",
     "変数: T は既に定義されています"},
    {{u"PUBLIC HASHTBL A+B"}, 0, "SyntaxError-37", "SyntaxError-37"},
    {{u"MODULE M 0", u"HASHTBL H[1]"}, 1, "SyntaxError-37", "SyntaxError-37"},
    {{u"CONST X"}, 0, "SyntaxError-1", "SyntaxError-1"},
    {{u"CONST = 1"}, 0, "SyntaxError-1", "SyntaxError-1"},
    {{u"CONST X ="}, 0, "SyntaxError-1", "SyntaxError-1"},
    {{u"CONST X = 1, 2"}, 0, "SyntaxError-1", "SyntaxError-1"},
    {{u"CONST X[1] = 1"}, 0, "SyntaxError-1", "SyntaxError-1"},
    {{u"CONST A B = 1"}, 0, "SyntaxError-2", "SyntaxError-2"},
    {{u"CONST A-B = 1"}, 0, "SyntaxError-2", "SyntaxError-2"},
    {{u"CONST EMPTY = 1"}, 0, "It has already been defined: EMPTY", "EMPTY は予約語です"},
    {{u"TEXTBLOCK T", u"ENDTEXTBLOCK", u"CONST T = 1"},
     2,
     "It has already been defined: T",
     "T は既に定義されています"},
};

// Marks leave RunFailed false: the load goes on, and the marked text is what the statement holds
// afterwards.
TEST(DeclarationsMarks, FaultyDeclarationsCarryTheMarkerAndMessageInBothLanguages) {
  for (const MarkCase& c : kMarkCases) {
    for (Language language : {Language::English, Language::Japanese}) {
      Declared d(c.statements, language);
      std::string expected = kMarker + (language == Language::English ? c.english : c.japanese);
      EXPECT_EQ(d.Statement(c.marked), expected) << Utf8(c.statements[c.marked]);
      EXPECT_FALSE(d.engine.RunFailed) << Utf8(c.statements[c.marked]);
    }
  }
}

// Only VK_A is a known numeric constant (65); every other name gets kConstantNotFound.
double FakeNumericConstant(std::u16string_view name) { return name == u"VK_A" ? 65 : kConstantNotFound; }
// Only GET_CUR_DIR yields a text constant in this fake.
std::u16string FakeTextConstant(std::u16string_view name) { return name == u"GET_CUR_DIR" ? u"C:\\" : u""; }

TEST(DeclarationsMarks, LibraryConstantsAreReservedNames) {
  testing::TestHost host;
  TUScript engine(host, Language::Japanese);
  engine.ResetDeclarations();
  // The fake library is installed before any statement is declared, so every name check in the
  // loop below can reach it.
  testing::FakeLibrary& library = testing::UseFakeLibrary(engine);
  library.numeric = FakeNumericConstant;
  library.text = FakeTextConstant;
  for (const char16_t* statement :
       {u"TEXTBLOCK GET_CUR_DIR", u"ENDTEXTBLOCK", u"PUBLIC VK_A", u"CONST VK_A = 1", u"PUBLIC VK_B"}) {
    engine.Statements.push_back(statement);
    engine.DeclareStatement(engine.Statements.size() - 1);
  }
  // A text constant name is refused as a TEXTBLOCK name, and a numeric one as a PUBLIC or CONST
  // name.
  EXPECT_EQ(Utf8(engine.Statements[0]), kMarker + "GET_CUR_DIR は予約語です");
  EXPECT_EQ(Utf8(engine.Statements[2]), kMarker + "VK_A は予約語です");
  EXPECT_EQ(Utf8(engine.Statements[3]), kMarker + "VK_A は予約語です");
  // VK_B is known to neither fake lookup, so the PUBLIC is accepted and its statement blanked.
  EXPECT_EQ(Utf8(engine.Statements[4]), "");
}

TEST(DeclarationsMarks, ErrorsInModuleBodiesGetAPseudoProcedureForTheSyntaxCheck) {
  // Marked statements in a module body get a pseudo-procedure named "CLASS M" of kind 2, so the
  // later syntax check has a function to report them through.
  Declared d({u"PROCEDURE __MAIN__()", u"FEND", u"MODULE M 0", u"X = 1", u"Y = 2", u"ENDMODULE"});
  ASSERT_EQ(d.Names(d.engine.FuncNames), (std::vector<std::string>{"__MAIN__", "CLASS M"}));
  // The first mark is on statement 3, so the entry is 2, the MODULE line.
  EXPECT_EQ(d.engine.FuncEntries[1], 2);  // the statement before the first mark
  EXPECT_EQ(d.engine.FuncKinds[1], 2);
  EXPECT_EQ(d.Statement(4), kMarker + "SyntaxError-40");

  // A faulty MODULE line itself lies outside every function.
  Declared named({u"PROCEDURE __MAIN__()", u"FEND", u"MODULE THIS 0"});
  EXPECT_EQ(named.Names(named.engine.FuncNames), (std::vector<std::string>{"__MAIN__", "CLASS THIS"}));
  EXPECT_EQ(named.engine.FuncEntries[1], 1);

  // A mark inside a module's function is found through that function.
  Declared inner({u"MODULE M 0", u"PROCEDURE P()", u"RESULT = 1", u"FEND", u"ENDMODULE"});
  EXPECT_EQ(inner.Names(inner.engine.FuncNames), (std::vector<std::string>{"M.P"}));
}

TEST(DeclarationsMarks, LoaderMarksAreKept) {
  // A statement that already starts with the marker keeps its text and still counts as a mark in
  // the module body.
  Declared d({u"MODULE M 0", u"__KOBU_ERROR_ARI__SyntaxError-45"});
  EXPECT_EQ(d.Statement(1), kMarker + "SyntaxError-45");
  EXPECT_EQ(d.Names(d.engine.FuncNames), (std::vector<std::string>{"CLASS M"}));
}

// Each case assigns RESULT as a whole token: without blanks around "=", in both branches of an IF,
// or after other lines. So FEND stays unmarked.
TEST(DeclarationsFunctions, ResultIsFoundAsAWholeToken) {
  const std::vector<std::u16string> seen[] = {
      {u"FUNCTION F()", u"RESULT = 1", u"FEND"},
      {u"FUNCTION F()", u"RESULT=1", u"FEND"},
      {u"FUNCTION F()", u"IF A THEN RESULT = 1 ELSE RESULT = 2", u"FEND"},
      {u"FUNCTION F()", u"IF A THEN B = 1", u"RESULT = \"RESULT\"", u"FEND"},
  };
  for (const auto& statements : seen) {
    Declared d(statements);
    EXPECT_EQ(d.Statement(statements.size() - 1), "FEND") << Utf8(statements[1]);
  }
}

// ---- text blocks

TEST(DeclarationsTextBlocks, NamedBlockCollectsItsLinesRaw) {
  // Body lines are joined with CR LF between them, so the trailing blank line leaves a final CR
  // LF. Leading blanks and <#CR> are kept raw, and a block with no lines gets empty text.
  Declared d({u"TEXTBLOCK T", u"first line", u"  Second <#CR> line", u"", u"ENDTEXTBLOCK", u"TEXTBLOCK EMPTYONE",
              u"ENDTEXTBLOCK"});
  EXPECT_EQ(d.Names(d.engine.TextBlockNames), (std::vector<std::string>{"T", "EMPTYONE"}));
  EXPECT_EQ(Utf8(d.engine.TextBlockTexts[0]), "first line\r\n  Second <#CR> line\r\n");
  EXPECT_EQ(Utf8(d.engine.TextBlockTexts[1]), "");
  // Every statement, TEXTBLOCK and ENDTEXTBLOCK lines included, is blanked so none of it runs as
  // code.
  for (std::size_t i = 0; i < d.engine.Statements.size(); ++i) EXPECT_EQ(d.Statement(i), "") << i;
  EXPECT_FALSE(d.engine.Declaring.insideTextBlock);
}

TEST(DeclarationsTextBlocks, UnnamedBlockVanishesAndHidesDeclarations) {
  // Inside an unnamed block even FUNCTION and MODULE lines are not registered; the whole block is
  // blanked and the statement after it is left as it is.
  Declared d({u"TEXTBLOCK", u"FUNCTION F()", u"MODULE M 0", u"ENDTEXTBLOCK", u"X = 1"});
  EXPECT_EQ(d.engine.TextBlockNames.Count(), 0);
  EXPECT_EQ(d.engine.FuncNames.Count(), 0);
  EXPECT_EQ(d.engine.ModuleNames.Count(), 0);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.Statement(i), "") << i;
  EXPECT_EQ(d.Statement(4), "X = 1");
}

TEST(DeclarationsTextBlocks, BlockInAModuleIsQualifiedAndAFaultyNameStillOpensTheBlock) {
  // A block inside module M is registered as M.T; its single line gives "text" with no CR LF.
  Declared d({u"MODULE M 0", u"TEXTBLOCK T", u"text", u"ENDTEXTBLOCK", u"ENDMODULE"});
  EXPECT_EQ(d.Names(d.engine.TextBlockNames), (std::vector<std::string>{"M.T"}));
  EXPECT_EQ(Utf8(d.engine.TextBlockTexts[0]), "text");

  // TRUE marks the TEXTBLOCK line, yet the block still opens and takes its body, so "body" is
  // blanked instead of being read as code.
  Declared reserved({u"TEXTBLOCK TRUE", u"body", u"ENDTEXTBLOCK"});
  EXPECT_EQ(reserved.Names(reserved.engine.TextBlockNames), (std::vector<std::string>{"TRUE"}));
  EXPECT_EQ(Utf8(reserved.engine.TextBlockTexts[0]), "body");
  EXPECT_EQ(reserved.Statement(1), "");
}

TEST(DeclarationsTextBlocks, OpenBlockIsVisibleToTheLoader) {
  // Without ENDTEXTBLOCK the pass is still inside the block after the last statement.
  Declared d({u"TEXTBLOCK T", u"text"});
  EXPECT_TRUE(d.engine.Declaring.insideTextBlock);
}

// ---- DLL declarations

TEST(DeclarationsDll, RegistersNameAndDeclarationTextAndKeepsTheStatement) {
  // DllDecls keeps the text after the first parenthesis. DEF_DLL statements stay unblanked, and a
  // DLL in a module gets the module prefix. The second MessageBoxW adds no name and leaves its
  // statement unmarked.
  Declared d({u"DEF_DLL MessageBoxW(HWND, WSTRING, WSTRING, UINT): INT: user32",
              u"DEF_DLL GetCursorPos({LONG, LONG}): BOOL: user32", u"DEF_DLL f (INT): lib",
              u"DEF_DLL g(VAR INT[ ], DOUBLE[] values, VAR STRING, PCHAR name): lib", u"MODULE M 0",
              u"DEF_DLL Beep(DWORD, DWORD): BOOL: kernel32", u"ENDMODULE", u"DEF_DLL MessageBoxW(INT): other"});
  EXPECT_EQ(d.Names(d.engine.DllNames), (std::vector<std::string>{"MessageBoxW", "GetCursorPos", "f", "g", "M.Beep"}));
  EXPECT_EQ(Utf8(d.engine.DllDecls[0]), "HWND, WSTRING, WSTRING, UINT): INT: user32");
  EXPECT_EQ(Utf8(d.engine.DllDecls[1]), "{LONG, LONG}): BOOL: user32");
  // With a blank before the parenthesis the text keeps it; the call rejects
  // that.
  EXPECT_EQ(Utf8(d.engine.DllDecls[2]), "(INT): lib");
  // The blank inside "[ ]" is dropped, giving "[]".
  EXPECT_EQ(Utf8(d.engine.DllDecls[3]), "VAR INT[], DOUBLE[] values, VAR STRING, PCHAR name): lib");
  EXPECT_EQ(d.Statement(0), "DEF_DLL MessageBoxW(HWND, WSTRING, WSTRING, UINT): INT: user32");
  EXPECT_EQ(d.Statement(7), "DEF_DLL MessageBoxW(INT): other");
  EXPECT_EQ(d.Statement(5),
            "DEF_DLL Beep(DWORD, DWORD): BOOL: kernel32");  // a module body may
                                                            // declare DLLs
}

// Type words are matched without regard to case, and a trailing parameter name is allowed. Braces
// have codes of their own. VAR or [] adds 256 to the base code, and using both still gives 257.
// VAR with CHAR, WCHAR or VOID, VAR alone, VAR with a name, unknown words, empty text and a
// leading parenthesis all give 0.
TEST(DllTypes, TypeWordsAndTheirCodes) {
  const struct {
    const char16_t* item;
    std::int32_t code;
  } cases[] = {
      {u"INT", 1},      {u"bool", 1},      {u"LONG count", 1}, {u"FLOAT", 2},       {u"DOUBLE", 3},
      {u"STRING", 4},   {u"PCHAR", 5},     {u"PBYTE", 5},      {u"WORD", 6},        {u"DWORD", 7},
      {u"UINT", 7},     {u"HWND", 7},      {u"HMENU", 7},      {u"BYTE", 8},        {u"BOOLEAN", 8},
      {u"CHAR", 9},     {u"WCHAR", 10},    {u"LONGLONG", 11},  {u"EXTENDED", 12},   {u"WSTRING", 13},
      {u"PWCHAR", 14},  {u"VOID", 16},     {u"VARIANT", 17},   {u"SAFEARRAY", 18},  {u"{", 20},
      {u"}", 21},       {u"VAR INT", 257}, {u"INT[]", 257},    {u"VAR INT[]", 257}, {u"VAR STRING", 260},
      {u"VAR CHAR", 0}, {u"VAR WCHAR", 0}, {u"VAR VOID", 0},   {u"VAR", 0},         {u"VAR INT X", 0},
      {u"INTEGER", 0},  {u"", 0},          {u"(INT", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DllTypeCode(c.item), c.code) << Utf8(c.item);
  // With the VAR flag set, the numeric codes allow arrays, while STRING, PCHAR, CHAR, WCHAR,
  // WSTRING, PWCHAR, VOID, VARIANT and SAFEARRAY do not, which matches the STRING[] marks above.
  for (std::int32_t code : {1, 2, 3, 6, 7, 8, 11, 12}) EXPECT_TRUE(DllArrayAllowed(code | kDllVarFlag)) << code;
  for (std::int32_t code : {4, 5, 9, 10, 13, 14, 16, 17, 18}) EXPECT_FALSE(DllArrayAllowed(code | kDllVarFlag)) << code;
}

// ---- declarations evaluated at load (constants, globals, hash tables)

struct GlobalView {
  // Reads a global by name from GlobalFrame's parallel vectors. Index is negative for an unknown
  // name, so Bounds and Values then throw from at() after the cast to size_t.
  const TUScript& engine;
  int Index(const char16_t* name) const { return engine.GlobalFrame.variableNames.Find(name); }
  std::vector<std::int32_t> Bounds(const char16_t* name) const {
    return engine.GlobalFrame.variableBounds.at(static_cast<std::size_t>(Index(name)));
  }
  const std::vector<ScriptValue>& Values(const char16_t* name) const {
    return engine.GlobalFrame.variableValues.at(static_cast<std::size_t>(Index(name)));
  }
  std::vector<std::string> Texts(const char16_t* name) const {
    std::vector<std::string> texts;
    for (const ScriptValue& value : Values(name))
      texts.push_back(value.IsEmpty() ? "<empty>" : Utf8(ValueToText(value)));
    return texts;
  }
};

TEST(DeclarationsGlobals, PublicArraysTakeTheirBoundFromTheInitialiser) {
  // A[] with three values gets bound 2, the highest index. A trailing comma adds an empty third
  // element. C[1][2] holds (1+1)*(2+1) = 6 values. D[2] with two values keeps the quoted comma and
  // leaves index 2 empty.
  Declared d({u"PUBLIC A[] = 1, 2, 3", u"PUBLIC B[ ] = 1, 2,", u"PUBLIC C[1][2]", u"PUBLIC D[2] = \"x,y\", 5"});
  GlobalView g{d.engine};
  EXPECT_EQ(g.Bounds(u"A"), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(g.Texts(u"A"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(g.Bounds(u"B"), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(g.Texts(u"B"), (std::vector<std::string>{"1", "2", "<empty>"}));
  EXPECT_EQ(g.Bounds(u"C"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(g.Values(u"C").size(), 6u);
  EXPECT_EQ(g.Texts(u"D"), (std::vector<std::string>{"x,y", "5", "<empty>"}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.Statement(i), "") << i;
  EXPECT_FALSE(d.engine.RunFailed);
}

TEST(DeclarationsGlobals, PublicListDeclaresEveryNameAndSetsOnlyInitialisedOnes) {
  // Names without "=" are declared empty, and initialisers are evaluated (1 + 1 gives 2). After
  // Y[1] = 4 the following 5 continues Y's values instead of starting a new name. PUBLIC DIM is
  // accepted.
  Declared d({u"PUBLIC A, B = 5, C", u"PUBLIC X = 1 + 1, Y[1] = 4, 5", u"PUBLIC DIM Z = \"a\""});
  GlobalView g{d.engine};
  EXPECT_EQ(g.Texts(u"A"), (std::vector<std::string>{"<empty>"}));
  EXPECT_EQ(g.Texts(u"B"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(g.Texts(u"C"), (std::vector<std::string>{"<empty>"}));
  EXPECT_EQ(g.Texts(u"X"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(g.Texts(u"Y"), (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(g.Texts(u"Z"), (std::vector<std::string>{"a"}));
  // PUBLIC globals are never recorded as private.
  EXPECT_TRUE(d.engine.PrivateGlobalNames.Names().empty());
}

TEST(DeclarationsGlobals, ModuleBodyDimIsPrivateAndMainBodyDimIsLeftForRunTime) {
  // DIM in a module body becomes the private global M.X and PUBLIC there gives M.Y. DIM inside any
  // procedure stays in the statements for run time and declares no global.
  Declared d({u"PROCEDURE __MAIN__()", u"DIM L = 1", u"FEND", u"MODULE M 0", u"DIM X = 2", u"PUBLIC Y",
              u"PROCEDURE P()", u"DIM Q", u"FEND", u"ENDMODULE"});
  GlobalView g{d.engine};
  EXPECT_EQ(g.Texts(u"M.X"), (std::vector<std::string>{"2"}));
  EXPECT_GE(g.Index(u"M.Y"), 0);
  EXPECT_LT(g.Index(u"L"), 0);
  EXPECT_LT(g.Index(u"Q"), 0);
  EXPECT_LT(g.Index(u"M.Q"), 0);
  EXPECT_EQ(d.Statement(1), "DIM L = 1");
  EXPECT_EQ(d.Statement(7), "DIM Q");
  EXPECT_EQ(d.Names(d.engine.PrivateGlobalNames), (std::vector<std::string>{"M.X"}));
}

// An empty expectation means the repeat is accepted and the statement blanked. Bounds that differ
// from the first declaration are refused. OPTPUBLIC refuses any repeated PUBLIC, and a PUBLIC may
// not reuse a CONST name.
TEST(DeclarationsGlobals, RedeclarationRules) {
  const struct {
    std::vector<std::u16string> statements;
    const char* english;  // empty: accepted
    const char* japanese;
  } cases[] = {
      {{u"PUBLIC A[2]", u"PUBLIC A[2]"}, "", ""},
      {{u"PUBLIC A", u"PUBLIC A = 3"}, "", ""},
      {{u"PUBLIC A[2]", u"PUBLIC A[3]"},
       "It has already been defined: A",
       "グローバル変数: A は既に定義されています(次元数が違う)"},
      {{u"PUBLIC A", u"PUBLIC A[1]"},
       "It has already been defined: A",
       "グローバル変数: A は既に定義されています(次元数が違う)"},
      {{u"OPTION OPTPUBLIC", u"PUBLIC A", u"PUBLIC A"},
       "It has already been defined: A",
       "グローバル変数: A は既に定義されています"},
      {{u"MODULE M 0", u"DIM A", u"DIM A"}, "It has already been defined: M.A", "変数: M.A は既に定義されています"},
      {{u"CONST K = 1", u"PUBLIC K"}, "It has already been defined: K", "変数: K は既に定義されています"},
      {{u"PUBLIC A ="}, "SyntaxError-7", "SyntaxError-7"},
  };
  for (const auto& c : cases) {
    for (Language language : {Language::English, Language::Japanese}) {
      Declared d(c.statements, language);
      std::string expected = language == Language::English ? c.english : c.japanese;
      // Accepted statements are blanked, so an empty expectation compares against an empty
      // statement.
      if (!expected.empty()) expected = kMarker + expected;
      EXPECT_EQ(d.Statement(c.statements.size() - 1), expected) << Utf8(c.statements.back());
    }
  }
  // An accepted repeat with an initialiser overwrites the value: A ends as 3.
  Declared kept({u"PUBLIC A = 1", u"PUBLIC A = 3"});
  EXPECT_EQ(GlobalView{kept.engine}.Texts(u"A"), (std::vector<std::string>{"3"}));
}

TEST(DeclarationsConstants, EvaluatedAtOnceAndRedefinedOnlyWithTheSameValue) {
  // Constants are evaluated when declared, so Y = X + 1 gives 2 from the earlier X. A repeat with
  // the same value is blanked. A different number, or text differing only in case, marks the
  // statement.
  Declared d({u"CONST X = 1", u"CONST S = \"abc\"", u"CONST Y = X + 1", u"CONST X = 1", u"MODULE M 0", u"CONST Z = 5",
              u"ENDMODULE", u"CONST X = 2", u"CONST S = \"ABC\""});
  EXPECT_EQ(d.Names(d.engine.ConstNames), (std::vector<std::string>{"X", "S", "Y", "M.Z"}));
  std::vector<std::string> values;
  for (const ScriptValue& value : d.engine.ConstValues) values.push_back(Utf8(ValueToText(value)));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "abc", "2", "5"}));
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(d.Statement(i), "") << i;
  EXPECT_EQ(d.Statement(7), kMarker + "It is multiplex definition: X");
  EXPECT_EQ(d.Statement(8), kMarker + "It is multiplex definition: S");
  // Text "1" is not the same value as number 1, so this repeat is marked too.
  Declared japanese({u"CONST X = 1", u"CONST X = \"1\""}, Language::Japanese);
  EXPECT_EQ(japanese.Statement(1), kMarker + "X: 多重定義です");
  // A CONST may not reuse a global's name.
  Declared global({u"PUBLIC G", u"CONST G = 1"}, Language::Japanese);
  EXPECT_EQ(global.Statement(1), kMarker + "G は既に定義されています");
}

TEST(DeclarationsGlobals, HashTablesPublicAndModuleLevel) {
  // The PUBLIC HASHTBL list declares each name, with an optional expression after "=". A HASHTBL
  // in a module body is the private M.G, and PUBLIC HASHTBL there gives M.P. A HASHTBL inside a
  // procedure is left for run time.
  Declared d({u"PUBLIC HASHTBL H, I = 4096", u"MODULE M 0", u"HASHTBL G = 8192 + 4096", u"PUBLIC HASHTBL P",
              u"ENDMODULE", u"PROCEDURE F()", u"HASHTBL LOCAL", u"FEND"});
  EXPECT_EQ(d.Names(d.engine.GlobalFrame.hashNames), (std::vector<std::string>{"H", "I", "M.G", "M.P"}));
  EXPECT_EQ(d.engine.GlobalFrame.hashTables.size(), 4u);
  EXPECT_EQ(d.Names(d.engine.PrivateHashNames), (std::vector<std::string>{"M.G"}));
  EXPECT_EQ(d.Statement(6), "HASHTBL LOCAL");
  for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(d.Statement(i), "") << i;
}

// ---- OPTION

TEST(DeclarationsOptions, FlagsAndKeyedValues) {
  // Flags may be separated by commas with or without blanks. A quoted DLGTITLE may hold commas,
  // and <#_DBL> becomes a double quote. Keyed numbers allow blanks around "=". DEFAULTFONT takes a
  // name then a size, and POSITION takes x then y.
  Declared d({u"OPTION EXPLICIT, SAMESTR", u"OPTION OPTPUBLIC,OPTFINALLY, SPECIALCHAR , ROUNDVALUE",
              u"OPTION DLGTITLE=\"My, <#_DBL>title<#_DBL>\", LOGFILE=2, "
              u"LOGLINES = 500",
              u"OPTION LOGPATH=\"C:\\logs\\run.log\", DEFAULTFONT=\"MS "
              u"Gothic\",12, POSITION=100,200"});
  const ScriptOptions& o = d.engine.Options;
  EXPECT_TRUE(o.explicitDeclarations && o.sameString && o.optPublic && o.optFinally && o.specialChar && o.roundValue);
  ASSERT_TRUE(o.dialogTitle);
  EXPECT_EQ(Utf8(*o.dialogTitle), "My, \"title\"");
  EXPECT_EQ(o.logFileMode, 2);
  EXPECT_EQ(o.logLines, 500);
  ASSERT_TRUE(o.logPath);
  EXPECT_EQ(Utf8(*o.logPath), "C:\\logs\\run.log");
  ASSERT_TRUE(o.defaultFont);
  EXPECT_EQ(Utf8(o.defaultFont->name), "MS Gothic");
  EXPECT_EQ(o.defaultFont->size, 12);
  ASSERT_TRUE(o.position);
  EXPECT_EQ(o.position->x, 100);
  EXPECT_EQ(o.position->y, 200);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.Statement(i), "") << i;
}

TEST(DeclarationsOptions, ItemsBeforeAFaultyOneStayApplied) {
  // Items apply left to right; at BAD the statement is marked and EXPLICIT after it is not
  // applied.
  Declared d({u"OPTION SAMESTR, BAD, EXPLICIT"});
  EXPECT_TRUE(d.engine.Options.sameString);
  EXPECT_FALSE(d.engine.Options.explicitDeclarations);
}

TEST(DeclarationsOptions, PositionPlacesTheLogWindowAboveOrBelowTheStopWindowOnTheDesktop) {
  // From the cases, the third argument is the log window's height and the second the stop
  // window's: 500 - 300 = 200 fits above, while 299 - 300 would be negative, so the log goes below
  // at 299 + 30 = 329. x is pulled onto the desktop: -50 becomes 0, and 1024 or 2000 becomes 1004,
  // 20 pixels before the right edge.
  const ScreenRect desktop{0, 0, 1024, 768};
  const struct {
    ScreenPoint stop;
    ScreenPoint log;
  } cases[] = {
      {{100, 500}, {100, 200}},    // room above: directly above
      {{100, 299}, {100, 329}},    // top less than the log height: directly below
      {{100, 300}, {100, 0}},      // exactly the height: still above
      {{-50, 500}, {0, 200}},      // left of the desktop: onto the edge
      {{1024, 500}, {1004, 200}},  // at the right edge: 20 pixels before it
      {{2000, 900}, {1004, 600}}, {{100, 760}, {100, 460}}, {{100, 250}, {100, 280}}, {{100, 740}, {100, 440}},
  };
  for (const auto& c : cases) {
    ScreenPoint log = PlaceLogWindow(c.stop, 30, 300, desktop);
    EXPECT_EQ(log.x, c.log.x) << c.stop.x << "," << c.stop.y;
    EXPECT_EQ(log.y, c.log.y) << c.stop.x << "," << c.stop.y;
  }
  // Below the stop window but past the desktop's bottom: moved to 20 pixels
  // before it.
  ScreenPoint low = PlaceLogWindow({10, 100}, 700, 300, desktop);
  // 100 < 300, so the log goes below at 100 + 700 = 800; that passes the bottom 768, so it becomes
  // 768 - 20 = 748.
  EXPECT_EQ(low.y, 748);
  // A desktop that does not start at 0 (a monitor left of the primary one).
  ScreenPoint left = PlaceLogWindow({-2000, 500}, 30, 300, {-1280, -100, 1024, 768});
  // x is clamped to this desktop's own left edge, -1280, not to 0.
  EXPECT_EQ(left.x, -1280);
}

// ---- constructor check

TEST(DeclarationsConstructors, ConstructorMayNotTakeArguments) {
  for (Language language : {Language::English, Language::Japanese}) {
    // A procedure named like its module is the constructor; with an argument the check fails, sets
    // RunFailed, reports the statement once, and leaves it in CurrentText.
    Declared d({u"MODULE M 0", u"PROCEDURE M(A)", u"FEND", u"ENDMODULE"}, language);
    EXPECT_FALSE(d.engine.CheckConstructorArguments());
    EXPECT_TRUE(d.engine.RunFailed);
    ASSERT_EQ(d.host.messages.size(), 1u);
    EXPECT_EQ(d.host.messages[0].text, language == Language::English
                                           ? "Argument is not put on the constructor function\rPROCEDURE M(A)"
                                           : "コンストラクタ関数に引数は付けられません\rPROCEDURE M(A)");
    EXPECT_EQ(Utf8(d.engine.CurrentText), "PROCEDURE M(A)");
  }
  // Empty parentheses with a blank still count as no arguments, and other procedures of the module
  // may take arguments.
  Declared fine({u"MODULE M 0", u"PROCEDURE M( )", u"FEND", u"PROCEDURE P(A)", u"FEND", u"ENDMODULE"});
  EXPECT_TRUE(fine.engine.CheckConstructorArguments());
  EXPECT_FALSE(fine.engine.RunFailed);
  // With a marked statement the syntax check speaks first.
  Declared marked({u"MODULE M 0", u"PROCEDURE M(A)", u"FEND", u"X = 1", u"ENDMODULE"});
  EXPECT_TRUE(marked.engine.CheckConstructorArguments());
  EXPECT_TRUE(marked.host.messages.empty());
}

TEST(DeclarationsState, ResetClearsTablesOptionsAndPassState) {
  // Leaves an option set, a module, a function and a text block open, so the reset has pass state
  // as well as tables to clear.
  Declared d({u"OPTION EXPLICIT", u"MODULE M 0", u"PROCEDURE P()", u"TEXTBLOCK T"});
  d.engine.ResetDeclarations();
  EXPECT_FALSE(d.engine.Options.explicitDeclarations);
  EXPECT_TRUE(d.engine.Declaring.module.empty());
  EXPECT_FALSE(d.engine.Declaring.insideTextBlock);
  EXPECT_FALSE(d.engine.Declaring.insideFunction);
  EXPECT_EQ(d.engine.FuncNames.Count(), 0);
  EXPECT_TRUE(d.engine.FuncKinds.empty());
  EXPECT_EQ(d.engine.ModuleNames.Count(), 0);
  EXPECT_EQ(d.engine.TextBlockNames.Count(), 0);
}

}  // namespace
}  // namespace kobu
