// The syntax check: every function is walked once in textual order, its
// statements looked at without running them. Expressions are evaluated in
// CheckMode, where names are verified and calls checked instead of made
// (syntax_check_names.cpp). The first error ends the pass.

#include "engine/syntax_check.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/block_markers.h"
#include "engine/calls.h"
#include "engine/exec_internal.h"
#include "engine/script_path.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

constexpr std::u16string_view kFend = u"FEND";

void Report(TUScript& engine, MsgId id, THensuFmt& frame) { engine.ReportError(engine.Msg(id), &frame); }

// The check knows no values of variables (they are Empty), so "numeric" means
// what a condition or a loop bound needs: a value that compares with 0 as a number.
bool IsCheckedNumber(const ScriptValue& value) { return ConditionTruth(value).has_value(); }

// Evaluates an expression in CheckMode; false when it failed (it has been reported).
bool CheckExpression(TUScript& engine, std::u16string_view text, THensuFmt& frame, ScriptValue* value = nullptr) {
  bool failed = false;
  ScriptValue result = engine.Evaluate(text, frame, &failed);
  if (failed || engine.RunFailed) return false;
  if (value) *value = std::move(result);
  return true;
}

// An expression that must yield a number; `notNumeric` is reported otherwise.
bool CheckNumericExpression(TUScript& engine, std::u16string_view text, THensuFmt& frame, MsgId notNumeric) {
  ScriptValue value;
  if (!CheckExpression(engine, text, frame, &value)) return false;
  if (IsCheckedNumber(value)) return true;
  Report(engine, notNumeric, frame);
  return false;
}

// ---- definitions

// Declares a parameter (or a DIM item) in the check frame: `dimensions`
// brackets make it an array. A name the frame knows already stays as it is.
void DeclareChecked(THensuFmt& frame, std::u16string_view name, std::size_t dimensions) {
  if (frame.variableNames.Find(name) >= 0) return;
  AddVariable(frame, name, std::vector<std::int32_t>(dimensions, 1));
}

// The parameter list of "FUNCTION F(A, VAR B[], C = 5)": every parameter is
// declared in the check frame. A definition without parentheses has none.
bool CheckParameterList(TUScript& engine, std::u16string_view definition, THensuFmt& frame) {
  const std::size_t open = definition.find(u'(');
  if (open == std::u16string_view::npos) return true;
  std::u16string_view inner = TrimBlanks(definition.substr(open + 1));
  if (inner.empty() || inner.back() != u')') {
    Report(engine, MsgId::CheckSyntaxError125, frame);
    return false;
  }
  inner = TrimBlanks(inner.substr(0, inner.size() - 1));
  if (inner.empty()) return true;
  std::u16string_view rest = inner;
  bool defaultSeen = false;
  for (;;) {
    char16_t delimiter = 0;
    std::u16string_view piece = TrimBlanks(CutTokenView(rest, u",", false, true, true, true, &delimiter));
    const bool byReference = piece.size() > 4 && piece.substr(0, 4) == u"VAR ";
    if (byReference) piece = TrimBlanks(piece.substr(4));
    const std::size_t equals = QuotedPos(u"=", piece, /*parenAware=*/true, 1, /*bracketAware=*/true);
    if (equals > 0) piece = TrimBlanks(piece.substr(0, equals - 1));
    if (piece.empty()) {
      // An empty place, also the one after a trailing comma.
      Report(engine, MsgId::CheckSyntaxError126, frame);
      return false;
    }
    // A definition that no call could satisfy is rejected even when nothing
    // calls it; the call check gives the same messages at a call.
    if (equals > 0 && byReference) {
      Report(engine, MsgId::CheckSyntaxError120, frame);
      return false;
    }
    if (equals == 0 && defaultSeen) {
      Report(engine, MsgId::CheckSyntaxError121, frame);
      return false;
    }
    defaultSeen = defaultSeen || equals > 0;
    const std::u16string name = ReplaceText(piece, u"[]", u"[1]");
    if (!IsWellFormedVariableName(name)) {
      engine.ReportError(std::u16string(engine.Msg(MsgId::BuiltinBadVariableName)) + name, &frame);
      return false;
    }
    const std::size_t bracket = name.find(u'[');
    std::size_t dimensions = 0;
    for (char16_t c : name) dimensions += c == u'[' ? 1 : 0;
    DeclareChecked(frame, TrimBlanks(std::u16string_view(name).substr(0, bracket)), dimensions);
    if (delimiter == 0) return true;
  }
}

// ---- statements

class StatementChecker {
 public:
  StatementChecker(TUScript& engine, THensuFmt& frame) : engine_(engine), frame_(frame) {}

  void Check(std::u16string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return;
    if (marker::IsMarked(text)) {
      CheckBlockStatement(text);
    } else {
      CheckPlain(text);
    }
  }

 private:
  void CheckBlockStatement(std::u16string_view text) {
    const std::u16string_view form = text.size() > 3 ? text.substr(3) : std::u16string_view();
    switch (marker::Code(text)) {
      case marker::Code(marker::kIf):
        CheckSingleLineIf(text, form);
        break;
      case marker::Code(marker::kIfb):  // IFB, ELSEIF
        CheckNumericExpression(engine_, SplitFields(form)[0], frame_, MsgId::CheckSyntaxError90);
        break;
      case marker::Code(marker::kWhile):
        ++frame_.loopDepth;
        CheckNumericExpression(engine_, SplitFields(form)[0], frame_, MsgId::CheckSyntaxError90);
        break;
      case marker::Code(marker::kUntil):
        CheckNumericExpression(engine_, form, frame_, MsgId::CheckSyntaxError90);
        --frame_.loopDepth;
        break;
      case marker::Code(marker::kSelect):
        CheckExpression(engine_, SplitFields(form)[0], frame_);
        break;
      case marker::Code(marker::kCase):
        CheckExpression(engine_, form, frame_);
        break;
      case marker::Code(marker::kFor):
        CheckFor(form);
        break;
      case marker::Code(marker::kRepeat):
        ++frame_.loopDepth;
        break;
      case marker::Code(marker::kNext):
      case marker::Code(marker::kWend):
        --frame_.loopDepth;
        break;
      default:
        // ENDIF, ELSE, SELEND, DEFAULT and the TRY markers need nothing.
        break;
    }
  }

  // "1# condition 1# statement 4# statement"
  void CheckSingleLineIf(std::u16string_view text, std::u16string_view form) {
    if (QuotedPos(u" IF ", text) > 0) {
      Report(engine_, MsgId::CheckSyntaxError85, frame_);
      return;
    }
    if (QuotedPos(u";", text) > 0) {
      Report(engine_, MsgId::CheckIfMultiStatement, frame_);
      return;
    }
    const std::size_t thenMarker = QuotedPos(marker::kIf, form);
    if (thenMarker == 0) {
      Report(engine_, MsgId::CheckSyntaxError86, frame_);
      return;
    }
    if (!CheckNumericExpression(engine_, form.substr(0, thenMarker - 1), frame_, MsgId::CheckSyntaxError87)) return;
    std::u16string_view thenPart = form.substr(thenMarker + 1);
    std::u16string_view elsePart;
    if (const std::size_t elseMarker = QuotedPos(marker::kElse, thenPart); elseMarker > 0) {
      elsePart = thenPart.substr(elseMarker + 1);
      thenPart = thenPart.substr(0, elseMarker - 1);
    }
    CheckPlain(TrimBlanks(thenPart));
    if (!engine_.RunFailed && !TrimBlanks(elsePart).empty()) CheckPlain(TrimBlanks(elsePart));
  }

  // "5# variable`start`limit`step`distance"
  void CheckFor(std::u16string_view form) {
    ++frame_.loopDepth;
    const FieldList fields = SplitFields(form);
    if (fields.size() < 4) {
      Report(engine_, MsgId::BlockForFailure, frame_);
      return;
    }
    if (!CheckNumericExpression(engine_, fields[1], frame_, MsgId::CheckSyntaxError95)) return;
    CheckAssignmentTarget(engine_, TrimBlanks(fields[0]), ScriptValue(), frame_);
    if (engine_.RunFailed) return;
    if (!CheckNumericExpression(engine_, fields[2], frame_, MsgId::CheckSyntaxError96)) return;
    CheckNumericExpression(engine_, fields[3], frame_, MsgId::CheckSyntaxError97);
  }

  void CheckPlain(std::u16string_view text) {
    if (text.empty()) return;
    const std::u16string_view word = FirstWord(text);
    const std::u16string_view rest = RestAfterFirstWord(text);
    if (word == u"EXITEXIT") {
      if (!rest.empty()) CheckExpression(engine_, rest, frame_);
    } else if (word == u"EXIT") {
      if (!rest.empty()) Report(engine_, MsgId::CheckSyntaxError100, frame_);
    } else if (word == u"BREAK" || word == u"CONTINUE") {
      CheckLoopJump(rest, word == u"BREAK");
    } else if (word == u"DIM") {
      CheckDim(rest);
    } else if (word == u"HASHTBL") {
      CheckHashTbl(rest);
    } else if (word == u"PRINT") {
      if (!rest.empty()) CheckExpression(engine_, rest, frame_);
    } else if (word == u"CALL") {
      engine_.CheckCall(rest, frame_, /*threadFlag=*/false, /*callFlag=*/true);
    } else if (word == u"THREAD") {
      engine_.CheckCall(rest, frame_, /*threadFlag=*/true, /*callFlag=*/false);
    } else if (word == u"DEF_DLL" || word == u"COM_ERR_IGN" || word == u"COM_ERR_RET") {
      // Nothing to check.
    } else if (word == u"WITH") {
      CheckWith(rest);
    } else if (word == u"ENDWITH") {
      CheckEndWith();
    } else if (const std::size_t equals = QuotedPos(u"=", text, /*parenAware=*/true); equals > 0) {
      CheckAssignment(text, equals);
    } else {
      CheckCallStatement(text);
    }
  }

  void CheckLoopJump(std::u16string_view count, bool isBreak) {
    if (frame_.loopDepth <= 0) {
      Report(engine_, isBreak ? MsgId::ExecBreakOutsideLoop : MsgId::ExecContinueOutsideLoop, frame_);
      return;
    }
    if (count.empty()) return;
    // The count must be written as one of the texts 1 ... depth.
    for (std::int32_t level = 1; level <= frame_.loopDepth; ++level) {
      const std::string digits = std::to_string(level);
      if (count == std::u16string(digits.begin(), digits.end())) return;
    }
    Report(engine_, isBreak ? MsgId::ExecBreakCountWrong : MsgId::ExecContinueCountWrong, frame_);
  }

  // DIM A, B[3], C[2][N], D = 5, E[] = 1, 2, 3
  void CheckDim(std::u16string_view list) {
    std::u16string_view rest = list;
    while (!engine_.RunFailed) {
      rest = TrimBlanks(rest);
      if (rest.empty()) return;
      char16_t delimiter = 0;
      const std::u16string_view declaration =
          TrimBlanks(CutTokenView(rest, u",=", false, true, true, true, &delimiter));
      if (declaration.empty()) continue;
      IndexedName parts;
      if (!SplitIndexedName(declaration, parts) || parts.indexes.size() > static_cast<std::size_t>(kMaxIndexes)) {
        Report(engine_, MsgId::CheckSyntaxError71, frame_);
        return;
      }
      if (parts.name.empty() || (parts.name[0] >= u'0' && parts.name[0] <= u'9') ||
          !IsWellFormedVariableName(parts.name)) {
        Report(engine_, MsgId::CheckSyntaxError70, frame_);
        return;
      }
      for (std::u16string_view bound : parts.indexes) {
        // Only an initialised array may leave its bound to the number of values.
        if (bound.empty() && delimiter == u'=') continue;
        if (bound.empty()) {
          Report(engine_, MsgId::CheckSyntaxError71, frame_);
          return;
        }
        if (!CheckNumericExpression(engine_, bound, frame_, MsgId::CheckSyntaxError71)) return;
      }
      if (delimiter == u'=') {
        if (parts.hasBrackets) {
          // The values of an array take the rest of the statement.
          while (!TrimBlanks(rest).empty()) {
            const std::u16string_view value = TrimBlanks(CutTokenView(rest, u",", false, true, true, true));
            if (!value.empty() && !CheckExpression(engine_, value, frame_)) return;
          }
        } else if (!CheckExpression(engine_, TrimBlanks(CutTokenView(rest, u",", false, true, true, true)), frame_)) {
          return;
        }
      }
      DeclareChecked(frame_, parts.name, parts.indexes.size());
    }
  }

  // HASHTBL H, I = HASH_CASECARE
  void CheckHashTbl(std::u16string_view list) {
    std::u16string_view rest = list;
    while (!engine_.RunFailed) {
      rest = TrimBlanks(rest);
      if (rest.empty()) return;
      std::u16string_view item = TrimBlanks(CutTokenView(rest, u",", false, true, true, true));
      if (item.empty()) continue;
      char16_t delimiter = 0;
      const std::u16string_view name = TrimBlanks(CutTokenView(item, u"=", false, true, true, true, &delimiter));
      if (name.empty() || name.find_first_of(u" \t\u3000,+*/<>()![]?") != std::u16string_view::npos) {
        Report(engine_, MsgId::CheckSyntaxError73, frame_);
        return;
      }
      if (delimiter == u'=' && !CheckExpression(engine_, TrimBlanks(item), frame_)) return;
      if (frame_.hashNames.Find(name) < 0) CreateHashTable(frame_, name, 0);
    }
  }

  void CheckWith(std::u16string_view target) {
    ScriptValue value;
    if (target == u"GLOBAL") {
      Report(engine_, MsgId::CheckSyntaxError101, frame_);
      return;
    }
    if (target == u"THIS") {
      if (frame_.module.empty()) {
        Report(engine_, MsgId::CheckSyntaxError102, frame_);
        return;
      }
      value = ScriptValue::Wide(frame_.module);
    } else if (const int module = engine_.ModuleNames.Find(target); module >= 0) {
      value = ScriptValue::Wide(engine_.ModuleNames.At(module));
    } else if (!CheckExpression(engine_, target, frame_, &value)) {
      return;
    }
    frame_.withStack.push_back(value);
    frame_.withTarget = std::move(value);
  }

  void CheckEndWith() {
    if (frame_.withStack.empty()) {
      Report(engine_, MsgId::CheckWithUnpaired, frame_);
      return;
    }
    frame_.withStack.pop_back();
    frame_.withTarget = frame_.withStack.empty() ? ScriptValue() : frame_.withStack.back();
  }

  // equals: the position (from 1) of the first '=' outside quotes and parentheses.
  void CheckAssignment(std::u16string_view text, std::size_t equals) {
    if (equals == 1 || text[equals - 2] == u':') {
      Report(engine_, MsgId::CheckSyntaxError103, frame_);
      return;
    }
    const std::u16string_view expression = text.substr(equals);
    if (TrimBlanks(expression).empty()) {
      Report(engine_, MsgId::CheckSyntaxError104, frame_);
      return;
    }
    ScriptValue value;
    if (!CheckExpression(engine_, expression, frame_, &value)) return;
    CheckAssignmentTarget(engine_, TrimBlanks(text.substr(0, equals - 1)), value, frame_);
  }

  void CheckCallStatement(std::u16string_view text) {
    if (text.starts_with(u'.') && frame_.withStack.empty()) {
      Report(engine_, MsgId::CheckSyntaxError105, frame_);
      return;
    }
    const std::size_t open = text.find(u'(');
    const std::u16string_view name = TrimBlanks(text.substr(0, open));
    if (IsMemberPath(engine_, frame_, name) &&
        engine_.FindFunction(name, kFunctionKind | kProcedureKind, frame_, module_, false) < 0) {
      engine_.ComCall(text, frame_);
      return;
    }
    engine_.CheckCall(text, frame_, /*threadFlag=*/false, /*callFlag=*/false);
  }

  TUScript& engine_;
  THensuFmt& frame_;
  std::u16string module_;
};

// The module of a qualified function name "MODULE.NAME"; empty for a global
// function (script file procedures have periods in their paths, but no module).
std::u16string ModuleOf(const TUScript& engine, std::u16string_view name) {
  const std::size_t period = name.find(u'.');
  if (period == std::u16string_view::npos || period == 0) return {};
  const int module = engine.ModuleNames.Find(name.substr(0, period));
  return module < 0 ? std::u16string() : engine.ModuleNames.At(module);
}

void CheckFunction(TUScript& engine, int function) {
  const std::u16string name = engine.FuncNames.At(function);
  const std::int32_t definition = engine.FuncEntries[static_cast<std::size_t>(function)];
  if (definition < 0 || static_cast<std::size_t>(definition) >= engine.Statements.size()) return;

  THensuFmt frame;
  frame.base = definition;
  frame.pc = -1;  // errors of the definition itself point at its line
  frame.module = ModuleOf(engine, name);
  engine.CurrentText = engine.Statements[static_cast<std::size_t>(definition)];
  AddVariable(frame, u"PARAM_STR", {0});
  AddVariable(frame, u"RESULT", {});

  try {
    bool closed = false;
    for (std::size_t i = static_cast<std::size_t>(definition) + 1; i < engine.Statements.size(); ++i) {
      const std::u16string& statement = engine.Statements[i];
      if (statement == kFend) {
        closed = true;
        break;
      }
      frame.body.push_back(statement);
      if (statement.starts_with(kErrorMarker)) {
        frame.pc = static_cast<std::int32_t>(frame.body.size()) - 1;
        engine.ReportError(std::u16string_view(statement).substr(kErrorMarker.size()), &frame);
        return;
      }
    }
    // The location of an error names a statement of the body; a function
    // without any gets an empty one, which the check passes over.
    if (frame.body.empty()) frame.body.emplace_back();
    if (!closed) {
      ReportNamed(engine, MsgId::CheckNoFendPrefix, name, MsgId::CheckNoFendSuffix, frame);
      return;
    }
    if (!CheckParameterList(engine, engine.Statements[static_cast<std::size_t>(definition)], frame)) return;

    StatementChecker checker(engine, frame);
    for (std::size_t pc = 0; pc < frame.body.size() && !engine.RunFailed; ++pc) {
      frame.pc = static_cast<std::int32_t>(pc);
      checker.Check(frame.body[pc]);
    }
  } catch (const std::exception& error) {
    ReportException(engine, frame, u"", error.what());
  }
}

}  // namespace

void TUScript::Check() {
  if (RunFailed) return;
  CheckMode = true;
  for (int function = 0; function < FuncNames.Count() && !RunFailed; ++function) CheckFunction(*this, function);
  // Run clears it as well; nothing between the check and the run may take
  // script text for checking.
  CheckMode = false;
}

bool CheckAfterLoad(TUScript& engine, bool checkNeeded, ProgramFileTimes& times, bool always) {
  const bool checks = (checkNeeded || always) && !engine.RunFailed;
  if (checks) engine.Check();
  if (engine.RunFailed) times.Forget();
  return checks;
}

}  // namespace kobu
