// The syntax check's look at names and calls: what the evaluator does in
// CheckMode instead of reading a name or making a call, and the check of an
// assignment target. The check frame knows only the names declared or
// assigned by statements checked so far, so a variable read textually before
// anything declares it is an error.

#include <array>
#include <string>
#include <vector>

#include "engine/calls.h"
#include "engine/declaration_pass.h"
#include "engine/hash_table.h"
#include "engine/script_path.h"
#include "engine/syntax_check.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

constexpr std::u16string_view kMainProcedure = u"__MAIN__";

// Lists that built-ins create at run time; a script may read them before
// anything in its text declares them.
constexpr std::array<std::u16string_view, 8> kRunTimeListNames{{
    u"EVENT_ID",
    u"EVENT_PRM",
    u"GETDIR_FILES",
    u"ALL_ITEM_LIST",
    u"ALL_WIN_ID",
    u"ALL_OLE_ITEM",
    u"ALL_IMG_X",
    u"ALL_IMG_Y",
}};

bool IsRunTimeListName(std::u16string_view name) {
  for (std::u16string_view known : kRunTimeListNames) {
    if (known == name) return true;
  }
  return false;
}

void Report(TUScript& engine, MsgId id, THensuFmt& frame) { engine.ReportError(engine.Msg(id), &frame); }

// What a name stands for, as far as the check can tell.
enum class NameKind { Unknown, Variable, HashTable, PrivateElsewhere };

// A variable or hash table of the check frame, else a global one through the
// qualified lookup. A private module global seen from outside its module is
// recognised as such, so that it is reported as not referable.
NameKind FindStorage(const TUScript& engine, std::u16string_view name, const THensuFmt& frame) {
  if (frame.variableNames.Find(name) >= 0) return NameKind::Variable;
  if (frame.hashNames.Find(name) >= 0) return NameKind::HashTable;
  if (engine.ResolveGlobal(name, frame, GlobalTable::Variables) >= 0) return NameKind::Variable;
  if (engine.ResolveGlobal(name, frame, GlobalTable::HashTables) >= 0) return NameKind::HashTable;
  if ((engine.PrivateGlobalNames.Contains(name) && engine.GlobalFrame.variableNames.Find(name) >= 0) ||
      (engine.PrivateHashNames.Contains(name) && engine.GlobalFrame.hashNames.Find(name) >= 0)) {
    return NameKind::PrivateElsewhere;
  }
  return NameKind::Unknown;
}

// The index texts of a name are expressions of their own.
bool CheckIndexes(TUScript& engine, const IndexedName& parts, THensuFmt& frame) {
  for (std::u16string_view index : parts.indexes) {
    if (index.empty()) continue;
    bool failed = false;
    engine.Evaluate(index, frame, &failed);
    if (failed || engine.RunFailed) return false;
  }
  return true;
}

bool IsHashRemoveAll(const ScriptValue& value) { return value.IsNumber() && value.NumberValue() == kHashRemoveAll; }

// The argument of an array parameter is the name of the caller's array or hash
// table (with leading indexes for a part of it), not a value.
void CheckArrayArgument(TUScript& engine, std::u16string_view argument, THensuFmt& frame) {
  engine.CheckNameRead(argument, frame);
}

}  // namespace

bool IsWellFormedVariableName(std::u16string_view name) {
  if (name.empty()) return false;
  int depth = 0;
  for (char16_t c : name) {
    if (c == u'[') ++depth;
    if (c == u']' && depth > 0) --depth;
    if (depth > 0) continue;
    if (IsBlank(c) || std::u16string_view(u",+-*/=<>()!?").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

void ReportNamed(TUScript& engine, MsgId prefix, std::u16string_view name, MsgId suffix, THensuFmt& frame) {
  std::u16string message(engine.Msg(prefix));
  message += name;
  message += engine.Msg(suffix);
  engine.ReportError(message, &frame);
}

ScriptValue TUScript::CheckNameRead(std::u16string_view name, THensuFmt& frame) {
  if (RunFailed) return ScriptValue::Int32(0);
  IndexedName parts;
  if (!SplitIndexedName(name, parts) || parts.name.empty()) {
    Report(*this, MsgId::CheckBracketSyntax, frame);
    return ScriptValue::Int32(0);
  }
  switch (FindStorage(*this, parts.name, frame)) {
    case NameKind::Variable:
      CheckIndexes(*this, parts, frame);
      return ScriptValue();
    case NameKind::HashTable:
      if (parts.indexes.size() > 2) {
        Report(*this, MsgId::CheckSyntaxError79, frame);
        return ScriptValue::Int32(0);
      }
      CheckIndexes(*this, parts, frame);
      return ScriptValue();
    case NameKind::PrivateElsewhere:
      ReportNamed(*this, MsgId::CheckNotReferablePrefix, parts.name, MsgId::CheckNotReferableSuffix, frame);
      return ScriptValue::Int32(0);
    case NameKind::Unknown:
      break;
  }
  ScriptValue value;
  if (ReadNamedValue(*this, parts.name, frame, value)) return value;
  if (IsRunTimeListName(parts.name)) {
    CheckIndexes(*this, parts, frame);
    return ScriptValue();
  }
  if (parts.hasBrackets) {
    Report(*this, MsgId::CheckBracketSyntax, frame);
  } else if (parts.name.find(u'(') == std::u16string_view::npos) {
    ReportNamed(*this, MsgId::VarNotDefinedPrefix, parts.name, MsgId::VarNotDefinedSuffix, frame);
  } else {
    Report(*this, MsgId::CheckSyntaxError80, frame);
  }
  return ScriptValue::Int32(0);
}

void CheckAssignmentTarget(TUScript& engine, std::u16string_view target, const ScriptValue& value, THensuFmt& frame) {
  target = TrimBlanks(target);
  if (!target.empty() && target[0] >= u'0' && target[0] <= u'9') {
    Report(engine, MsgId::CheckSyntaxError76, frame);
    return;
  }
  if (IsMemberPath(engine, frame, target)) {
    engine.ComPut(target, value, frame);
    return;
  }
  // Text that cannot name a variable (X + 1 = 2, A < = B) would otherwise
  // become a variable with that odd name.
  if (!IsWellFormedVariableName(target)) {
    engine.ReportError(std::u16string(engine.Msg(MsgId::BuiltinBadVariableName)) + std::u16string(target), &frame);
    return;
  }
  IndexedName parts;
  if (!SplitIndexedName(target, parts) || parts.name.empty()) {
    Report(engine, MsgId::CheckBracketSyntax, frame);
    return;
  }
  const std::u16string_view name = parts.name;
  switch (FindStorage(engine, name, frame)) {
    case NameKind::Variable:
      CheckIndexes(engine, parts, frame);
      return;
    case NameKind::HashTable:
      if (!parts.hasBrackets && !IsHashRemoveAll(value)) {
        Report(engine, MsgId::CheckSyntaxError78, frame);
        return;
      }
      CheckIndexes(engine, parts, frame);
      return;
    case NameKind::PrivateElsewhere:
      ReportNamed(engine, MsgId::CheckNotReferablePrefix, name, MsgId::CheckNotReferableSuffix, frame);
      return;
    case NameKind::Unknown:
      break;
  }
  // An event procedure hands values back through EVENT_PRM's elements.
  if (parts.hasBrackets && IsRunTimeListName(name)) {
    CheckIndexes(engine, parts, frame);
    return;
  }
  if (engine.ResolveGlobal(name, frame, GlobalTable::Constants) >= 0 ||
      engine.ResolveGlobal(name, frame, GlobalTable::TextBlocks) >= 0) {
    Report(engine, MsgId::CheckConstantAssigned, frame);
    return;
  }
  if (std::u16string reserved = DeclarationPass(engine, 0).ReservedMessage(name); !reserved.empty()) {
    engine.ReportError(reserved, &frame);
    return;
  }
  if (engine.Options.explicitDeclarations || name.find(u'.') != std::u16string_view::npos) {
    ReportNamed(engine, MsgId::VarNotDefinedPrefix, name, MsgId::VarNotDefinedSuffix, frame);
    return;
  }
  // An element of an array that nothing declared fails at run time in any case.
  if (parts.hasBrackets) {
    std::u16string message(name);
    message += engine.Msg(MsgId::VarUndeclaredArray);
    engine.ReportError(message, &frame);
    return;
  }
  AddVariable(frame, name, {});
}

void TUScript::CheckCall(std::u16string_view callText, THensuFmt& frame, bool threadFlag, bool callFlag) {
  if (RunFailed) return;
  const std::u16string_view text = TrimBlanks(callText);
  // Messages without a statement position name the call being checked.
  struct CurrentTextScope {
    std::u16string& current;
    std::u16string saved;
    ~CurrentTextScope() { current = std::move(saved); }
  } scope{CurrentText, CurrentText};
  CurrentText = std::u16string(Msg(MsgId::CheckCallingText)) + std::u16string(text);

  std::size_t open = text.find(u'(');
  // A script file may also be called as "CALL FILE.KBS, 1, 2".
  if (open == std::u16string_view::npos && callFlag) {
    const std::size_t comma = QuotedPos(u",", text);
    if (comma > 0) open = comma - 1;
  }
  const std::u16string_view name = TrimBlanks(text.substr(0, open));
  const Callee callee = ResolveCallee(*this, name, frame, threadFlag, callFlag);
  if (callee.kind == Callee::Kind::Builtin) {
    std::u16string builtinCall(callee.unprefixed);
    if (open != std::u16string_view::npos) builtinCall += text.substr(open);
    library_->CheckCall(*this, builtinCall, frame);
    return;
  }
  if (callee.kind == Callee::Kind::Member) {
    ComCall(text, frame);
    return;
  }
  const int function = callee.kind == Callee::Kind::Function ? callee.index : -1;

  std::u16string_view argumentText;
  if (open != std::u16string_view::npos) {
    argumentText = text.substr(open + 1);
    if (text[open] == u'(') {
      if (text.back() != u')') {
        Report(*this, MsgId::BuiltinCallNotClosed, frame);
        return;
      }
      argumentText.remove_suffix(1);
    }
  }
  const std::vector<std::u16string> arguments = SplitArguments(argumentText);

  if (function >= 0) {
    if (FuncNames.At(function) == kMainProcedure) {
      ReportError(std::u16string(Msg(MsgId::CheckMainCalled)) + std::u16string(kMainProcedure), &frame);
      return;
    }
    if (callFlag) {
      // A script file's arguments become PARAM_STR; texts with escapes pass unevaluated.
      for (const std::u16string& argument : arguments) {
        if (argument.find(u"<#") != std::u16string::npos) continue;
        bool failed = false;
        Evaluate(argument, frame, &failed);
        if (failed || RunFailed) return;
      }
      return;
    }
    const std::vector<Parameter> parameters =
        ParseParameterList(Statements[static_cast<std::size_t>(FuncEntries[static_cast<std::size_t>(function)])]);
    std::size_t firstDefault = parameters.size();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const bool hasDefault = parameters[i].defaultText.has_value();
      if (hasDefault && parameters[i].byReference) {
        Report(*this, MsgId::CheckSyntaxError120, frame);
        return;
      }
      if (hasDefault && firstDefault == parameters.size()) firstDefault = i;
      if (!hasDefault && firstDefault < i) {
        Report(*this, MsgId::CheckSyntaxError121, frame);
        return;
      }
    }
    const std::size_t count = arguments.size();
    if (count > parameters.size() || count < firstDefault) {
      ReportNamed(*this, MsgId::CheckArgumentCountPrefix, name, MsgId::CheckArgumentCountSuffix, frame);
      return;
    }
    for (std::size_t i = 0; i < count && !RunFailed; ++i) {
      if (parameters[i].isArray) {
        CheckArrayArgument(*this, arguments[i], frame);
      } else {
        Evaluate(arguments[i], frame);
      }
    }
    return;
  }

  if (callee.kind == Callee::Kind::Dll) {
    const int dll = callee.index;
    // An argument for a parameter declared with [] is handed over as its
    // text (an array the DLL fills); every other one is an expression.
    std::u16string_view items = TrimBlanks(DllDecls[static_cast<std::size_t>(dll)]);
    if (items.starts_with(u'(')) items.remove_prefix(1);
    for (const std::u16string& argument : arguments) {
      char16_t delimiter = 0;
      const std::u16string_view item = CutTokenView(items, u",)", false, false, false, false, &delimiter);
      if (delimiter != u',') items = {};
      if (item.find(u'[') != std::u16string_view::npos) continue;
      bool failed = false;
      Evaluate(argument, frame, &failed);
      if (failed || RunFailed) return;
    }
    return;
  }
  ReportError(std::u16string(Msg(MsgId::CallUndefined)) + std::u16string(name), &frame);
}

}  // namespace kobu
