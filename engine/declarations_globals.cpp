// Global variables and hash tables of the declarations pass: PUBLIC anywhere,
// DIM and HASHTBL directly in a module body. Their initialisers run at once, in
// the global frame, so that later declarations may use them.

#include <string>
#include <vector>

#include "engine/declaration_pass.h"
#include "engine/hash_table.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {
namespace {

constexpr std::u16string_view kVariableNameBreakers = u" ,+-*/=<>()!?";
// Unlike the variable set, this includes brackets, since a hash table name has no bounds. It has
// no blank or '-'.
constexpr std::u16string_view kHashNameBreakers = u",+*/<>()![]?";

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "A[ 2]" is "A[2]": blanks directly after a bracket do not count.
std::u16string RemoveBlanksAfterBracket(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Blanks are dropped only while the last kept character is '['. "A[  2]" becomes "A[2]", but
    // the blank in "A[2 ]" stays.
    if (IsBlank(c) && !out.empty() && out.back() == u'[') continue;
    out += c;
  }
  return out;
}

// Upper bounds written in the brackets of a declaration, evaluated in the
// global frame; both A[2][3] and A[2, 3] give {2, 3}.
bool EvaluateBounds(TUScript& engine, std::u16string_view declaration, std::vector<std::int32_t>& bounds) {
  IndexedName parts;
  // A declaration that cannot be split into a name and indexes is a failure.
  if (!SplitIndexedName(declaration, parts)) return false;
  for (std::u16string_view index : parts.indexes) {
    bool failed = false;
    ScriptValue value = engine.Evaluate(index, engine.GlobalFrame, &failed);
    if (failed || engine.RunFailed) return false;
    std::int64_t bound = 0;
    // A bound that is not an integer counts as 0 instead of failing; it is then narrowed to int32.
    if (!IndexToInteger(value, bound)) bound = 0;
    bounds.push_back(static_cast<std::int32_t>(bound));
  }
  return true;
}

struct GlobalDeclaration {
  // These fields are shared across all items of one statement. A failure with an empty message
  // means the evaluator or DeclareVariable has already reported the error.
  DeclarationPass& pass;
  bool moduleLevel;
  bool isPrivate;
  std::u16string message;  // set when the declaration is faulty
};

// One item: possibly several declarations joined by ',' and '=', left to right.
// Answers false when the statement is done (fault, or an evaluation error that
// the evaluator has reported).
bool DeclareItem(GlobalDeclaration& context, std::u16string rest) {
  DeclarationPass& pass = context.pass;
  TUScript& engine = pass.engine();
  THensuFmt& global = engine.GlobalFrame;
  while (!rest.empty()) {
    char16_t delimiter = 0;
    std::u16string declaration =
        RemoveBlanksAfterBracket(TrimBlanks(CutTokenDelim(rest, u",=", false, true, true, true, delimiter)));
    std::u16string_view name = TrimBlanks(std::u16string_view(declaration).substr(0, declaration.find(u'[')));
    std::u16string qualified = pass.Qualify(name);
    if (std::u16string reserved = pass.ReservedMessage(name); !reserved.empty()) {
      context.message = std::move(reserved);
      return false;
    }
    // A clash with a constant, text block or hash table is an error whether the name is new or
    // repeated.
    if (engine.ConstNames.Contains(qualified) || engine.TextBlockNames.Contains(qualified) ||
        global.hashNames.Contains(qualified)) {
      context.message = pass.Named(MsgId::DeclVariableDefinedPrefix, qualified, MsgId::DeclDefinedSuffix);
      return false;
    }
    bool isArray = declaration.find(u'[') != std::u16string::npos;
    // Empty brackets take the upper bound from the initialiser's values.
    if (declaration.find(u"[]") != std::u16string::npos) {
      // "A[]" without an initialiser has no values to size it from.
      if (delimiter != u'=') {
        context.message = engine.Msg(MsgId::DeclSyntaxError5);
        return false;
      }
      // The bound is the count of commas in what follows '='. "A[] = 1, 2, 3" has 2 commas, so it
      // becomes "A[2]" with indexes 0 to 2.
      std::u16string bound = u"[" + NumberToText(static_cast<double>(CountOutside(u',', rest))) + u"]";
      declaration = ReplaceText(declaration, u"[]", bound);
    }
    std::u16string qualifiedDeclaration = pass.Qualify(declaration);
    int existing = global.variableNames.Find(qualified);
    if (existing >= 0) {
      // At module level a repeated name is always an error. PUBLIC inside a function may repeat
      // one, unless optPublic forbids it.
      if (context.moduleLevel) {
        context.message = pass.Named(MsgId::DeclVariableDefinedPrefix, qualified, MsgId::DeclDefinedSuffix);
        return false;
      }
      if (engine.Options.optPublic) {
        context.message = pass.Named(MsgId::DeclGlobalDefinedPrefix, qualified, MsgId::DeclDefinedSuffix);
        return false;
      }
      std::vector<std::int32_t> bounds;
      if (!EvaluateBounds(engine, declaration, bounds)) {
        if (!engine.RunFailed) context.message = engine.Msg(MsgId::DeclSyntaxError6);
        return false;
      }
      // A repeated PUBLIC must give the same bounds: A[2] after A[2] passes, A[3] is reported. The
      // initialiser below still runs for the repeat.
      if (bounds != global.variableBounds[static_cast<std::size_t>(existing)]) {
        context.message = pass.Named(MsgId::DeclGlobalDefinedPrefix, qualified, MsgId::DeclGlobalDimensionsSuffix);
        return false;
      }
    } else {
      // Only new names get the character check; brackets are skipped by ContainsAnyOutside, so
      // "A[2]" passes.
      if (name.empty() || ContainsAnyOutside(declaration, kVariableNameBreakers, false)) {
        context.message = engine.Msg(MsgId::DeclSyntaxError6);
        return false;
      }
      if (!engine.DeclareVariable(qualifiedDeclaration, global) || engine.RunFailed) return false;
      // Declarations not made by PUBLIC are listed as private.
      if (context.isPrivate) engine.PrivateGlobalNames.Add(qualified);
    }
    if (delimiter != u'=') continue;
    if (TrimBlanks(rest).empty()) {
      context.message = engine.Msg(MsgId::DeclSyntaxError7);
      return false;
    }
    if (!isArray) {
      // A scalar takes the expression up to the next comma, and the loop goes on with the
      // remaining declarations. For example, "A = 1, B = 2" declares both.
      std::u16string expression = CutToken(rest, u",", false, true, true, true);
      bool failed = false;
      ScriptValue value = engine.Evaluate(TrimBlanks(expression), global, &failed);
      if (failed || engine.RunFailed) return false;
      engine.SetValue(qualified, value, false, true, global);
      if (engine.RunFailed) return false;
      continue;
    }
    // An array initialiser takes the rest of the statement; a trailing comma
    // leaves one more (Empty) element, which the bound already counts.
    for (std::size_t element = 0; !rest.empty(); ++element) {
      std::u16string piece = CutToken(rest, u",", false, true, true, true);
      std::u16string_view expression = TrimBlanks(piece);
      if (expression.empty()) continue;
      bool failed = false;
      ScriptValue value = engine.Evaluate(expression, global, &failed);
      if (failed || engine.RunFailed) return false;
      std::u16string target = qualified + u"[" + NumberToText(static_cast<double>(element)) + u"]";
      engine.SetValue(target, value, true, true, global);
      if (engine.RunFailed) return false;
    }
  }
  return true;
}

}  // namespace

void DeclareGlobalVariables(DeclarationPass& pass, std::u16string rest, bool isPublic) {
  GlobalDeclaration context{pass, pass.AtModuleLevel(), !isPublic, {}};
  while (!rest.empty()) {
    std::u16string item;
    // The rest goes to DeclareItem as one item only when it holds both '=' and '[', so an array
    // initialiser's commas stay together. Otherwise it is cut at each comma: "A = 1, B = 2" gives
    // two items.
    if (QuotedPos(u"=", rest) == 0 || QuotedPos(u"[", rest) == 0) {
      item = CutToken(rest, u",", false, true, true, true);
    } else {
      item = std::move(rest);
      rest.clear();
    }
    std::u16string_view trimmed = TrimBlanks(item);
    // "PUBLIC HASHTBL ..." hands this item and everything after it to the hash table declarer as
    // non-private tables.
    if (isPublic && StartsWith(trimmed, u"HASHTBL ")) {
      std::u16string list(trimmed.substr(8));
      if (!rest.empty()) list += u"," + rest;
      DeclareGlobalHashTables(pass, list, false);
      return;
    }
    // A leading "DIM " on an item is dropped before the item is declared.
    if (StartsWith(trimmed, u"DIM ")) trimmed = TrimBlanks(trimmed.substr(4));
    if (!DeclareItem(context, std::u16string(trimmed))) {
      // Without a message the evaluator has already reported, so the line is only blanked.
      // Otherwise it is marked and the remaining items are not declared.
      if (context.message.empty()) {
        pass.Blank();  // the evaluator has reported the error
      } else {
        pass.Mark(context.message);
      }
      return;
    }
  }
  pass.Blank();
}

void DeclareGlobalHashTables(DeclarationPass& pass, std::u16string_view list, bool isPrivate) {
  TUScript& engine = pass.engine();
  std::u16string rest(list);
  while (!rest.empty()) {
    std::u16string item = CutToken(rest, u",", false, true, true, true);
    std::size_t equals = QuotedPos(u"=", item);
    // The name is the text before '=', or the whole item when there is none; QuotedPos is used as
    // 1-based here.
    std::u16string_view name = TrimBlanks(std::u16string_view(item).substr(0, equals == 0 ? item.size() : equals - 1));
    if (name.empty() || ContainsAnyOf(name, kHashNameBreakers)) {
      pass.Mark(MsgId::DeclSyntaxError37);
      return;
    }
    std::int64_t options = 0;
    if (equals > 0) {
      std::u16string_view expression = TrimBlanks(std::u16string_view(item).substr(equals));
      bool failed = false;
      ScriptValue value = engine.Evaluate(expression, engine.GlobalFrame, &failed);
      // An evaluation failure has been reported by the evaluator, so the line is blanked and the
      // remaining tables are not created.
      if (failed || engine.RunFailed) {
        pass.Blank();
        return;
      }
      // Options must be an integer using only bits in kHashOptionMask. Any other value is reported
      // against the expression's text, and the line is blanked.
      if (!IndexToInteger(value, options) || (options & ~kHashOptionMask) != 0) {
        engine.ReportError(std::u16string(expression) + std::u16string(engine.Msg(MsgId::VarDesignationWrong)),
                           &engine.GlobalFrame);
        pass.Blank();
        return;
      }
    }
    std::u16string qualified = pass.Qualify(name);
    CreateHashTable(engine.GlobalFrame, qualified, options);
    // HASHTBL in a module body passes isPrivate true; the PUBLIC HASHTBL form passes false.
    if (isPrivate) engine.PrivateHashNames.Add(qualified);
  }
  pass.Blank();
}

}  // namespace kobu
