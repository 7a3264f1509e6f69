// The declarations pass: looks at each statement as the loader stores it and
// collects everything that must exist before the first statement runs.
// Declarations that are fully handled are blanked; faulty ones carry the error
// marker and their message until the syntax check reports them with the line.

#include <array>
#include <string>
#include <string_view>

#include "engine/declaration_pass.h"
#include "engine/dll_types.h"
#include "engine/option_table.h"
#include "engine/quote_scanner.h"
#include "engine/text_util.h"

namespace kobu {
namespace {

// Characters that cannot appear in the various kinds of declared names.
constexpr std::u16string_view kTextBlockNameBreakers = u" ,+*/=<>()![]?";
// Adds '.' to the text block set because Qualify joins a module and a name with '.', so a module
// name containing one would be ambiguous.
constexpr std::u16string_view kModuleNameBreakers = u" ,+*/=<>()![]?.";
// Unlike the other sets this has no blank, '-', '/' or brackets, and it is checked through
// ContainsAnyOutside rather than ContainsAnyOf.
constexpr std::u16string_view kFunctionNameBreakers = u",+*=<>()!?";
constexpr std::u16string_view kConstNameBreakers = u" ,+-*/=<>()!?";
// Splits a statement so that RESULT is found only as a whole token: "RESULT=1" yields "RESULT",
// while "MYRESULT=1" yields no such token.
constexpr std::u16string_view kResultTokenBreakers = u" ,+-*/=<>()!?";

// ReservedMessage compares against these with exact, case-sensitive equality.
constexpr std::array<std::u16string_view, 30> kReservedNames{{
    u"G_IMG_X",    u"G_IMG_Y",     u"AND",        u"OR",         u"XOR",        u"MOD",
    u"NULL",       u"NOTHING",     u"EMPTY",      u"TRUE",       u"FALSE",      u"RESULT",
    u"TRY_ERRMSG", u"TRY_ERRLINE", u"G_TIME_YY",  u"G_TIME_MM",  u"G_TIME_DD",  u"G_TIME_HH",
    u"G_TIME_NN",  u"G_TIME_SS",   u"G_TIME_ZZ",  u"G_TIME_WW",  u"G_TIME_YY4", u"G_TIME_YY2",
    u"G_TIME_MM2", u"G_TIME_DD2",  u"G_TIME_HH2", u"G_TIME_NN2", u"G_TIME_SS2", u"G_TIME_ZZ2",
}};

// What the numeric constant lookup answers for a name it does not know.

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix compares unequal and
  // gives false.
  return text.substr(0, prefix.size()) == prefix;
}

// ---- text blocks

void EndTextBlock(DeclarationPass& pass, std::u16string_view rest) {
  // Ends the current block; trailing text after ENDTEXTBLOCK is an error, and so is an
  // ENDTEXTBLOCK with no open block.
  DeclarationState& state = pass.state();
  if (!rest.empty()) {
    pass.Mark(MsgId::DeclSyntaxError30);
    return;
  }
  if (!state.insideTextBlock) {
    pass.Mark(MsgId::DeclTextBlockUnpaired);
    return;
  }
  TUScript& engine = pass.engine();
  // The unnamed sentinel means no lines were collected and no slot was made. The emptiness test
  // guards back(), which is the slot BeginTextBlock added for this block.
  if (state.textBlockBuffer != kUnnamedTextBlock && !engine.TextBlockTexts.empty()) {
    std::u16string text = std::move(state.textBlockBuffer);
    // CollectTextBlockLine ends every line with CRLF, so only the last one is dropped: lines "a"
    // and "b" give "a\r\nb\r\n" and are stored as "a\r\nb".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    engine.TextBlockTexts.back() = std::move(text);
  }
  // Both fields are reset so that the next TEXTBLOCK starts with an empty buffer.
  state.textBlockBuffer.clear();
  state.insideTextBlock = false;
  pass.Blank();
}

// Every body line is blanked so it never runs as a statement. Lines of an unnamed block are
// dropped rather than collected.
void CollectTextBlockLine(DeclarationPass& pass) {
  DeclarationState& state = pass.state();
  if (state.textBlockBuffer != kUnnamedTextBlock) {
    state.textBlockBuffer += pass.text();
    state.textBlockBuffer += u"\r\n";
  }
  pass.Blank();
}

bool IsGlobalName(TUScript& engine, std::u16string_view name) {
  return engine.GlobalFrame.variableNames.Contains(name);
}

bool IsGlobalHashName(TUScript& engine, std::u16string_view name) {
  // Accepts the name either as written or upper-cased, so "h" is found when "H" is stored.
  return engine.GlobalFrame.hashNames.Contains(name) || engine.GlobalFrame.hashNames.Contains(ToUpperAscii(name));
}

void BeginTextBlock(DeclarationPass& pass, std::u16string_view name) {
  // The checks run on the name as written, before it is qualified with the module.
  if (ContainsAnyOf(name, kTextBlockNameBreakers)) {
    pass.Mark(MsgId::DeclSyntaxError31);
    return;
  }
  DeclarationState& state = pass.state();
  // Blanked first; a faulty name overwrites the blank through Mark at the end.
  pass.Blank();
  state.textBlockBuffer.clear();
  state.insideTextBlock = true;
  // An unnamed block registers no name and adds no text slot, so EndTextBlock must skip writing
  // for it.
  if (name.empty()) {
    state.textBlockBuffer = kUnnamedTextBlock;
    return;
  }
  TUScript& engine = pass.engine();
  std::u16string qualified = pass.Qualify(name);
  std::u16string message;
  // A clash with an existing text block, global, constant or hash table is reported in preference
  // to a reserved-word message.
  if (engine.TextBlockNames.Contains(qualified) || IsGlobalName(engine, qualified) ||
      engine.ConstNames.Contains(qualified) || IsGlobalHashName(engine, qualified)) {
    message = pass.Named(MsgId::DeclDefinedPrefix, qualified, MsgId::DeclDefinedSuffix);
  } else {
    message = pass.ReservedMessage(name);
  }
  // The block is entered and its name taken even when the declaration is faulty,
  // so its body does not spill into the program.
  engine.TextBlockNames.Add(qualified);
  // This slot pairs by index with the name just added, and stays empty until EndTextBlock fills
  // it.
  engine.TextBlockTexts.emplace_back();
  if (!message.empty()) pass.Mark(message);
}

// ---- modules

void BeginModule(DeclarationPass& pass, std::u16string_view rest) {
  DeclarationState& state = pass.state();
  TUScript& engine = pass.engine();
  // The pre-processor appended the module's order of first appearance.
  std::u16string_view name = rest;
  // When no trailing number is found, the order defaults to the count of modules already known.
  std::int32_t order = engine.ModuleNames.Count();
  std::size_t blank = rest.rfind(u' ');
  std::u16string_view number = blank == std::u16string_view::npos ? rest : rest.substr(blank + 1);
  // The trailing word counts as the order only if it is 1 to 9 digits, which keeps the value
  // within int32. "FOO 3" gives name "FOO" and order 3, while "FOO" alone keeps the name and the
  // default order.
  if (!number.empty() && number.size() <= 9 && number.find_first_not_of(u"0123456789") == std::u16string_view::npos) {
    order = 0;
    for (char16_t c : number) order = order * 10 + (c - u'0');
    // A rest that is only digits, such as "12", leaves the name empty, and the syntax check below
    // reports it.
    name = blank == std::u16string_view::npos ? std::u16string_view{} : TrimBlanks(rest.substr(0, blank));
  }
  // Modules cannot nest; a MODULE inside one is an error, and the open module stays open.
  if (!state.module.empty()) {
    pass.Mark(MsgId::DeclModuleNested);
  } else if (name.empty() || ContainsAnyOf(name, kModuleNameBreakers)) {
    pass.MarkModuleStatement(engine.Msg(MsgId::DeclSyntaxError32), name);
  } else if (name == u"THIS" || name == u"GLOBAL") {
    // THIS and GLOBAL are refused as module names; the name is appended to the message.
    pass.MarkModuleStatement(std::u16string(engine.Msg(MsgId::DeclProhibitedWord)) + std::u16string(name), name);
  } else if (engine.ModuleNames.Contains(name)) {
    pass.MarkModuleStatement(engine.Msg(MsgId::DeclModuleMultiple), name);
  } else {
    // ModuleNames and ModuleOrders are parallel lists that pair by index.
    engine.ModuleNames.Add(name);
    engine.ModuleOrders.push_back(order);
    // From here on, Qualify prefixes every declared name with this module.
    state.module = std::u16string(name);
    pass.Blank();
  }
}

void EndModule(DeclarationPass& pass) {
  DeclarationState& state = pass.state();
  // An ENDMODULE or ENDCLASS with no open module is an error. The function state is not looked at
  // here.
  if (state.module.empty()) {
    pass.Mark(MsgId::DeclSyntaxError35);
    return;
  }
  state.module.clear();
  pass.Blank();
}

// ---- functions

void BeginFunction(DeclarationPass& pass, std::u16string_view rest, std::int32_t kind) {
  DeclarationState& state = pass.state();
  TUScript& engine = pass.engine();
  // The function state is set before the name is checked, so FEND and the RESULT tracking still
  // pair with a faulty definition.
  state.insideFunction = true;
  state.resultSeen = false;
  state.functionKind = kind;
  // The name is the text before '('; without a parenthesis it is the whole rest.
  std::u16string_view name = TrimBlanks(rest.substr(0, rest.find(u'(')));
  // These faults go straight to ReportError, and the statement text is not marked. A faulty name
  // is kept unqualified as functionName.
  if (ContainsAnyOutside(name, kFunctionNameBreakers, false)) {
    state.functionName = std::u16string(name);
    engine.ReportError(std::u16string(engine.Msg(MsgId::DeclSyntaxError36)) + std::u16string(name), nullptr);
    return;
  }
  std::u16string qualified = pass.Qualify(name);
  state.functionName = qualified;
  // A second definition with the same qualified name is reported and not registered again.
  if (engine.FuncNames.Contains(qualified)) {
    engine.ReportError(pass.Named(MsgId::DeclMultiplePrefix, qualified, MsgId::DeclMultipleSuffix), nullptr);
    return;
  }
  // FuncNames, FuncEntries (the definition's statement index) and FuncKinds are parallel lists
  // that pair by index.
  engine.FuncNames.Add(qualified);
  engine.FuncEntries.push_back(static_cast<std::int32_t>(pass.statement()));
  engine.FuncKinds.push_back(kind);
  // The definition statement stays: it is the function's base at run time.
}

void EndFunction(DeclarationPass& pass) {
  DeclarationState& state = pass.state();
  // Marked before leaving, so the mark counts as the function's and not as a
  // stray statement of a module body.
  if (state.insideFunction && state.functionKind == kFunctionKind && !state.resultSeen) {
    pass.Mark(pass.Named(MsgId::DeclNoResultPrefix, state.functionName, MsgId::DeclNoResultSuffix));
  }
  state.insideFunction = false;
}

void NoteResult(DeclarationPass& pass, std::u16string_view first) {
  DeclarationState& state = pass.state();
  std::u16string_view text = pass.text();
  // A cheap pre-check comes first: the first word mentions RESULT, or an IF line contains it
  // anywhere. Only then is the statement tokenised.
  bool look = first.find(u"RESULT") != std::u16string_view::npos ||
              (first == u"IF" && text.find(u"RESULT") != std::u16string_view::npos);
  if (!look) return;
  std::u16string_view rest = text;
  while (!rest.empty()) {
    // Each call consumes one token from rest, so the loop ends at the first RESULT token or at the
    // end of the text.
    std::u16string_view token = CutTokenView(rest, kResultTokenBreakers, true, true, true, false);
    if (token != u"RESULT") continue;
    state.resultSeen = true;
    // In a procedure any use of RESULT is marked, but it still counts as seen.
    if (state.functionKind == kProcedureKind) {
      pass.Mark(pass.Named(MsgId::DeclProcedureResultPrefix, state.functionName, MsgId::DeclProcedureResultSuffix));
    }
    return;
  }
}

// ---- constants

bool SameConstant(const ScriptValue& a, const ScriptValue& b) {
  // Different kinds never match, so the number 1 and the text "1" are different constants.
  if (a.Kind() != b.Kind()) return false;
  if (a.IsNumber()) return a.NumberValue() == b.NumberValue();
  if (a.IsWide()) return a.WideText() == b.WideText();
  if (a.IsNarrow()) return a.NarrowText() == b.NarrowText();
  // Two Empty or two Null values are equal, because their kinds already matched.
  if (a.IsEmpty() || a.IsNull()) return true;
  // Any other kind is compared through its text form.
  return ValueToText(a) == ValueToText(b);
}

void DeclareConstant(DeclarationPass& pass, std::u16string_view rest) {
  TUScript& engine = pass.engine();
  // QuotedPos is used as a 1-based position with 0 for none, so the name is taken up to equals - 1
  // and the expression from equals. For "X = 5", equals is 3, which gives "X " and " 5".
  std::size_t equals = QuotedPos(u"=", rest);
  // One CONST declares exactly one scalar: a comma or '[' outside quotes is a syntax error.
  if (equals == 0 || QuotedPos(u",", rest) > 0 || QuotedPos(u"[", rest) > 0) {
    pass.Mark(MsgId::DeclSyntaxError1);
    return;
  }
  std::u16string_view name = TrimBlanks(rest.substr(0, equals - 1));
  std::u16string_view expression = TrimBlanks(rest.substr(equals));
  if (name.empty() || expression.empty()) {
    pass.Mark(MsgId::DeclSyntaxError1);
    return;
  }
  if (ContainsAnyOf(name, kConstNameBreakers)) {
    pass.Mark(MsgId::DeclSyntaxError2);
    return;
  }
  std::u16string qualified = pass.Qualify(name);
  // Clashes with variables, text blocks and hash tables are errors here. A clash with an existing
  // constant is settled after evaluation, by value.
  if (IsGlobalName(engine, qualified) || engine.TextBlockNames.Contains(qualified) ||
      IsGlobalHashName(engine, qualified)) {
    pass.Mark(pass.Named(MsgId::DeclDefinedPrefix, qualified, MsgId::DeclDefinedSuffix));
    return;
  }
  if (std::u16string reserved = pass.ReservedMessage(name); !reserved.empty()) {
    pass.Mark(reserved);
    return;
  }
  bool failed = false;
  // Evaluated now, in the global frame, so an expression may use constants and globals declared on
  // earlier statements.
  ScriptValue value = engine.Evaluate(expression, engine.GlobalFrame, &failed);
  // The statement is blanked before the failure test; a failed expression leaves it blank because
  // the evaluator reported the error.
  pass.Blank();
  if (failed) return;  // the evaluator has reported it
  int existing = engine.ConstNames.Find(qualified);
  if (existing < 0) {
    engine.ConstNames.Add(qualified);
    engine.ConstValues.push_back(std::move(value));
  } else if (!SameConstant(engine.ConstValues[static_cast<std::size_t>(existing)], value)) {
    pass.Mark(pass.Named(MsgId::DeclMultiplePrefix, qualified, MsgId::DeclMultipleSuffix));
  }
}

// ---- DLL declarations

// The parameter types are checked here so that a misspelt type is reported with
// its line before the script runs; each call parses the declaration again.
void CheckDllParameters(DeclarationPass& pass, std::u16string_view declaration) {
  // Only the first parenthesised list is checked; a declaration with no '(' is not checked at all.
  std::size_t open = declaration.find(u'(');
  if (open == std::u16string_view::npos) return;
  std::size_t close = declaration.find(u')', open + 1);
  // Without a ')' the list runs to the end of the text.
  std::u16string_view list =
      declaration.substr(open + 1, close == std::u16string_view::npos ? close : close - open - 1);
  while (!list.empty()) {
    // Commas and braces both separate items, so each type inside a {…} group is checked on its
    // own.
    std::u16string_view item = TrimBlanks(CutTokenView(list, u",{}", false, false, false, false));
    // Empty items, and items containing ':', ';' or '.', are skipped without a check.
    if (item.empty() || item.find_first_of(u":;.") != std::u16string_view::npos) continue;
    std::int32_t code = DllTypeCode(item);
    // Checking stops at the first bad item; the mark carries that item's text.
    if (code == kDllInvalid) {
      pass.Mark(std::u16string(pass.engine().Msg(MsgId::DeclDllSyntax)) + std::u16string(item));
      return;
    }
    if (DllIsArrayItem(item) && !DllArrayAllowed(code)) {
      pass.Mark(std::u16string(item) + std::u16string(pass.engine().Msg(MsgId::DeclDllArraySuffix)));
      return;
    }
  }
}

void DeclareDll(DeclarationPass& pass, std::u16string_view rest) {
  TUScript& engine = pass.engine();
  // "[ ]" becomes "[]" so that DllIsArrayItem and DllTypeCode recognise the array form.
  std::u16string declaration = ReplaceText(rest, u"[ ]", u"[]");
  std::u16string tail = declaration;
  // The name is the first token before '(', a blank, ':' or ';'. CutToken removes it from tail,
  // which keeps the rest of the declaration.
  std::u16string name(TrimBlanks(CutToken(tail, u"( :;")));
  if (name.empty()) {
    pass.Mark(std::u16string(engine.Msg(MsgId::DeclDllSyntax)) + declaration);
    return;
  }
  std::u16string qualified = pass.Qualify(name);
  // The first declaration of a qualified name wins; a repeat keeps the earlier text and is not
  // reported here. DllNames and DllDecls pair by index.
  if (!engine.DllNames.Contains(qualified)) {
    engine.DllNames.Add(qualified);
    engine.DllDecls.emplace_back(TrimBlanks(tail));
  }
  // The statement stays: executing it registers its text again.
  CheckDllParameters(pass, declaration);
}

// ---- OPTION

void DeclareOptions(DeclarationPass& pass, std::u16string_view rest) {
  // On success the line is blanked; otherwise it is marked, so a bad OPTION is reported with its
  // line.
  if (ApplyOptionList(rest, pass.engine().Options)) {
    pass.Blank();
  } else {
    pass.Mark(MsgId::DeclOptionError);
  }
}

// ---- dispatch

enum class Keyword {
  TextBlock,
  Module,
  EndModule,
  Function,
  Procedure,
  Fend,
  Public,
  Dim,
  HashTable,
  Const,
  DefDll,
  Option
};

struct KeywordEntry {
  std::u16string_view word;
  Keyword keyword;
};

// The first word must match exactly. CLASS and ENDCLASS are aliases of MODULE and ENDMODULE.
constexpr std::array<KeywordEntry, 14> kKeywords{{
    {u"TEXTBLOCK", Keyword::TextBlock},
    {u"MODULE", Keyword::Module},
    {u"CLASS", Keyword::Module},
    {u"ENDMODULE", Keyword::EndModule},
    {u"ENDCLASS", Keyword::EndModule},
    {u"FUNCTION", Keyword::Function},
    {u"PROCEDURE", Keyword::Procedure},
    {u"FEND", Keyword::Fend},
    {u"PUBLIC", Keyword::Public},
    {u"DIM", Keyword::Dim},
    {u"HASHTBL", Keyword::HashTable},
    {u"CONST", Keyword::Const},
    {u"DEF_DLL", Keyword::DefDll},
    {u"OPTION", Keyword::Option},
}};

// Answers whether the statement was a declaration of this pass.
bool Declare(DeclarationPass& pass, Keyword keyword, std::u16string_view rest) {
  // Read before any handler runs, so it reflects the state before this statement (for example
  // before BeginModule opens a module).
  bool moduleLevel = pass.AtModuleLevel();
  switch (keyword) {
    case Keyword::TextBlock:
      BeginTextBlock(pass, rest);
      return true;
    case Keyword::Module:
      BeginModule(pass, rest);
      return true;
    case Keyword::EndModule:
      EndModule(pass);
      return true;
    case Keyword::Function:
      BeginFunction(pass, rest, kFunctionKind);
      return true;
    case Keyword::Procedure:
      BeginFunction(pass, rest, kProcedureKind);
      return true;
    case Keyword::Fend:
      EndFunction(pass);
      return true;
    case Keyword::Public:
      // PUBLIC declares globals whether or not it is inside a function.
      DeclareGlobalVariables(pass, std::u16string(rest), true);
      return true;
    case Keyword::Const:
      DeclareConstant(pass, rest);
      return true;
    case Keyword::DefDll:
      DeclareDll(pass, rest);
      return true;
    case Keyword::Option:
      DeclareOptions(pass, rest);
      return true;
    // Inside functions DIM and HASHTBL make locals at run time.
    case Keyword::Dim:
      // Returning false sends the statement back to DeclareStatement, which treats it as an
      // ordinary statement of the function.
      if (!moduleLevel) return false;
      DeclareGlobalVariables(pass, std::u16string(rest), false);
      return true;
    case Keyword::HashTable:
      if (!moduleLevel) return false;
      DeclareGlobalHashTables(pass, rest, true);
      return true;
  }
  return false;
}

}  // namespace

// ---- DeclarationPass

std::u16string DeclarationPass::Qualify(std::u16string_view name) const {
  // Outside a module the name is unchanged; inside module "M", the name "X" becomes "M.X".
  if (state_.module.empty()) return std::u16string(name);
  std::u16string qualified = state_.module;
  qualified += u'.';
  qualified += name;
  return qualified;
}

void DeclarationPass::Mark(std::u16string_view message) {
  // The statement text is replaced by the marker and the message; the later syntax check finds the
  // marker and reports the message with this line.
  std::u16string marked(kErrorMarker);
  marked += message;
  text() = std::move(marked);
  if (AtModuleLevel()) RegisterPseudoProcedure(state_.module);
}

void DeclarationPass::MarkModuleStatement(std::u16string_view message, std::u16string_view module) {
  Mark(message);
  // A faulty MODULE line lies outside every function; without a procedure of its
  // own the syntax check would pass over it and the error would go unreported.
  if (state_.module.empty()) RegisterPseudoProcedure(module);
}

// The name has the form "CLASS " plus the module name. Only the first registration per module
// counts, so later marks in the same module add nothing.
void DeclarationPass::RegisterPseudoProcedure(std::u16string_view module) {
  std::u16string name = u"CLASS ";
  name += module;
  if (engine_.FuncNames.Contains(name)) return;  // the first error is the one reported
  engine_.FuncNames.Add(name);
  // The entry is one before the marked statement, so that statement follows the entry as a
  // function body follows its definition. At statement 0 this gives -1, which
  // CheckConstructorArguments skips.
  engine_.FuncEntries.push_back(static_cast<std::int32_t>(statement_) - 1);
  engine_.FuncKinds.push_back(kProcedureKind);
}

std::u16string DeclarationPass::Named(MsgId prefix, std::u16string_view name, MsgId suffix) const {
  std::u16string text(engine_.Msg(prefix));
  text += name;
  text += engine_.Msg(suffix);
  return text;
}

std::u16string DeclarationPass::ReservedMessage(std::u16string_view name) const {
  bool reserved = false;
  // There is no early exit, but the result is the same: an exact match anywhere sets the flag.
  for (std::u16string_view word : kReservedNames) {
    if (word == name) reserved = true;
  }
  // The built-in library's named constants and GET_ values, through the lookups it installs.
  if (!reserved) {
    reserved = engine_.NumericConstant(name) != kConstantNotFound;
  }
  if (!reserved) reserved = !engine_.TextConstant(name).empty();
  // An empty answer means the name is free to use.
  if (!reserved) return {};
  return Named(MsgId::DeclReservedPrefix, name, MsgId::DeclReservedSuffix);
}

bool ContainsAnyOf(std::u16string_view text, std::u16string_view chars) {
  return text.find_first_of(chars) != std::u16string_view::npos;
}

bool ContainsAnyOutside(std::u16string_view text, std::u16string_view chars, bool parenAware) {
  QuoteScanner scanner(QuoteScanner::NestingOf(parenAware, true));
  for (char16_t c : text) {
    // The brackets (and parentheses) that nest are never among the characters looked for.
    const bool nesting = c == u'[' || c == u']' || (parenAware && (c == u'(' || c == u')'));
    // A character counts only when scanner.Step returns true for it, and only if it is in chars
    // and is not one of the nesting brackets.
    if (scanner.Step(c) && !nesting && chars.find(c) != std::u16string_view::npos) return true;
  }
  return false;
}

// ---- TUScript

void TUScript::DeclareStatement(std::size_t statement) {
  if (statement >= Statements.size()) return;
  // CurrentText is set first so that any error reported while this statement is declared refers to
  // it.
  CurrentText = Statements[statement];
  DeclarationPass pass(*this, statement);
  const std::u16string& text = Statements[statement];
  // A statement that the loader already marked keeps its message; at module
  // level it still needs a procedure for the syntax check to find it.
  if (StartsWith(text, kErrorMarker)) {
    // Inside a text block a marked line is left alone. Otherwise it is re-marked with the same
    // message, so that a pseudo procedure is registered for it at module level.
    if (!Declaring.insideTextBlock && pass.AtModuleLevel()) pass.Mark(std::u16string(text).substr(kErrorMarker.size()));
    return;
  }
  std::u16string first(FirstWord(text));
  std::u16string rest(RestAfterFirstWord(text));
  // ENDTEXTBLOCK is checked before the inside-block test so that it can close the block. Every
  // other line inside a block is body text, keywords included.
  if (first == u"ENDTEXTBLOCK") {
    EndTextBlock(pass, rest);
    return;
  }
  if (Declaring.insideTextBlock) {
    CollectTextBlockLine(pass);
    return;
  }
  // The first matching keyword decides. If Declare declines (DIM or HASHTBL inside a function),
  // the search stops and the statement falls through below.
  for (const KeywordEntry& entry : kKeywords) {
    if (entry.word == first) {
      if (Declare(pass, entry.keyword, rest)) return;
      break;
    }
  }
  // At module level only declarations are allowed, so anything else is marked. Statements outside
  // both modules and functions are left unchanged.
  if (pass.AtModuleLevel()) {
    pass.Mark(MsgId::DeclSyntaxError40);
  } else if (Declaring.insideFunction) {
    NoteResult(pass, first);
  }
}

void TUScript::ResetDeclarations() {
  // Everything the pass collects is cleared before a new load, including options and the
  // private-name lists. Parallel lists are cleared together so their indexes stay paired.
  Declaring = DeclarationState{};
  Options = ScriptOptions{};
  FuncNames.Clear();
  FuncEntries.clear();
  FuncKinds.clear();
  ModuleNames.Clear();
  ModuleOrders.clear();
  ConstNames.Clear();
  ConstValues.clear();
  TextBlockNames.Clear();
  TextBlockTexts.clear();
  DllNames.Clear();
  DllDecls.clear();
  PrivateGlobalNames.Clear();
  PrivateHashNames.Clear();
}

bool TUScript::CheckConstructorArguments() {
  for (const std::u16string& text : Statements) {
    // If any statement is marked, this check is skipped and true is returned, so that the syntax
    // check's report comes first.
    if (StartsWith(text, kErrorMarker)) return true;  // the syntax check reports that one first
  }
  for (int i = 0; i < ModuleNames.Count(); ++i) {
    const std::u16string& module = ModuleNames.At(i);
    // A module's constructor is the function named like its module, inside it; module "M" looks
    // for "M.M".
    int function = FuncNames.Find(module + u"." + module);
    if (function < 0) continue;
    std::int32_t entry = FuncEntries[static_cast<std::size_t>(function)];
    // Out-of-range entries, such as the -1 of a pseudo procedure, are skipped.
    if (entry < 0 || static_cast<std::size_t>(entry) >= Statements.size()) continue;
    const std::u16string& definition = Statements[static_cast<std::size_t>(entry)];
    std::size_t open = definition.find(u'(');
    std::size_t close = definition.rfind(u')');
    if (open == std::u16string::npos || close == std::u16string::npos || close <= open) continue;
    // Only a non-blank argument list is an error: "PROCEDURE M( )" passes, while "PROCEDURE M(a)"
    // is reported at its definition, and the check stops at the first such constructor.
    if (TrimBlanks(std::u16string_view(definition).substr(open + 1, close - open - 1)).empty()) continue;
    CurrentText = definition;
    ReportError(Msg(MsgId::DeclConstructorArguments), nullptr);
    return false;
  }
  return true;
}

}  // namespace kobu
