// Parameters and arguments of user function calls: the parameter list of a
// definition, splitting a call's arguments, binding them in the new frame and
// handing VAR parameters back to the caller.

#include <string>

#include "engine/builtin_library.h"
#include "engine/calls.h"
#include "engine/text_util.h"
#include "engine/variable_messages.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// Text between the first '(' and the last ')' of a definition or call.
std::u16string_view InsideParentheses(std::u16string_view text) {
  const std::size_t open = text.find(u'(');
  if (open == std::u16string_view::npos) return {};
  const std::size_t close = text.rfind(u')');
  if (close == std::u16string_view::npos || close <= open) return text.substr(open + 1);
  return text.substr(open + 1, close - open - 1);
}

bool StartsWithWord(std::u16string_view text, std::u16string_view word) {
  return text.size() > word.size() && text.substr(0, word.size()) == word && IsBlank(text[word.size()]);
}

// Characters of a name that a VAR argument can be written back to: an
// identifier, possibly module-qualified (M.X, THIS.X, .X).
bool IsNameCharacter(char16_t c) {
  return c == u'_' || c == u'.' || c == u'$' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         (c >= u'a' && c <= u'z') || c >= 0x80;
}

// A literal or an expression handed to a VAR parameter has nothing to receive
// the value; writing it back would declare a junk variable named after the
// expression in the caller.
bool IsAssignableName(std::u16string_view text) {
  IndexedName parts;
  if (!SplitIndexedName(text, parts) || parts.name.empty()) return false;
  if (parts.name[0] >= u'0' && parts.name[0] <= u'9') return false;
  for (char16_t c : parts.name) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

void ReportMessage(TUScript& engine, MsgId id, THensuFmt& frame) { engine.ReportError(engine.Msg(id), &frame); }

// The element range that leading indexes select in an array with these
// bounds: A[1] of a 3 x 4 array is its row 1, four elements from element 4.
bool SelectSlice(TUScript& engine, const IndexedName& parts, const std::vector<std::int32_t>& bounds, THensuFmt& caller,
                 ReferenceBinding& slice, std::vector<std::int32_t>& subBounds) {
  const std::size_t leading = parts.indexes.size();
  if (leading >= bounds.size()) {
    ReportVariableError(engine, MsgId::VarDimensionPrefix, parts.name, MsgId::VarDimensionSuffix, caller);
    return false;
  }
  std::size_t start = 0;
  for (std::size_t k = 0; k < leading; ++k) {
    bool failed = false;
    const ScriptValue value = engine.Evaluate(parts.indexes[k], caller, &failed);
    if (failed || engine.RunFailed) return false;
    std::int64_t index = 0;
    if (!IndexToInteger(value, index) || index < 0 || index > bounds[k]) {
      ReportOutOfRange(engine, parts.name, caller);
      return false;
    }
    start = start * static_cast<std::size_t>(bounds[k] + 1) + static_cast<std::size_t>(index);
  }
  std::size_t stride = 1;
  for (std::size_t k = leading; k < bounds.size(); ++k) stride *= static_cast<std::size_t>(bounds[k] + 1);
  slice.sliceStart = start * stride;
  slice.sliceCount = stride;
  subBounds.assign(bounds.begin() + static_cast<std::ptrdiff_t>(leading), bounds.end());
  return true;
}

// An array parameter receives a copy of the caller's hash table or array (or
// of the part of it that leading indexes select).
bool BindArrayParameter(TUScript& engine, const Parameter& parameter, std::u16string_view argument, THensuFmt& caller,
                        THensuFmt& callee, ReferenceBinding& binding) {
  IndexedName parts;
  if (!SplitIndexedName(argument, parts) || parts.name.empty()) {
    ReportNotDefined(engine, TrimBlanks(argument), caller);
    return false;
  }
  if (!parts.hasBrackets) {
    if (TSZHash* table = FindHashTable(engine, parts.name, caller)) {
      CreateHashTable(callee, parameter.name, 0).Assign(*table);
      binding.kind = ReferenceBinding::Kind::HashTable;
      return true;
    }
  }
  const VariableRef ref = FindVariable(engine, parts.name, caller);
  if (!ref) {
    ReportNotDefined(engine, parts.name, caller);
    return false;
  }
  const auto slot = static_cast<std::size_t>(ref.slot);
  if (!parts.hasBrackets) {
    const int local = AddVariable(callee, parameter.name, ref.frame->variableBounds[slot]);
    callee.variableValues[static_cast<std::size_t>(local)] = ref.frame->variableValues[slot];
    binding.kind = ReferenceBinding::Kind::Array;
    return true;
  }
  std::vector<std::int32_t> subBounds;
  if (!SelectSlice(engine, parts, ref.frame->variableBounds[slot], caller, binding, subBounds)) return false;
  // Evaluating the indexes may have run script code; the caller's storage is
  // looked at only now.
  const VariableRef again = FindVariable(engine, parts.name, caller);
  if (!again) return false;
  const auto& values = again.frame->variableValues[static_cast<std::size_t>(again.slot)];
  if (binding.sliceStart + binding.sliceCount > values.size()) {
    ReportOutOfRange(engine, parts.name, caller);
    return false;
  }
  const int local = AddVariable(callee, parameter.name, std::move(subBounds));
  auto& target = callee.variableValues[static_cast<std::size_t>(local)];
  const auto first = values.begin() + static_cast<std::ptrdiff_t>(binding.sliceStart);
  target.assign(first, first + static_cast<std::ptrdiff_t>(binding.sliceCount));
  binding.kind = ReferenceBinding::Kind::SubArray;
  return true;
}

bool NamesConstant(TUScript& engine, std::u16string_view name, const THensuFmt& callee) {
  return engine.ResolveGlobal(name, callee, GlobalTable::Constants) >= 0 ||
         engine.ResolveGlobal(name, callee, GlobalTable::TextBlocks) >= 0;
}

void CopyBackArray(TUScript& engine, const Parameter& parameter, const ReferenceBinding& binding, THensuFmt& caller,
                   THensuFmt& callee) {
  IndexedName parts;
  if (!SplitIndexedName(binding.argumentText, parts) || parts.name.empty()) return;
  if (binding.kind == ReferenceBinding::Kind::HashTable) {
    const int local = callee.hashNames.Find(parameter.name);
    TSZHash* table = FindHashTable(engine, parts.name, caller);
    if (local < 0 || !table) return;
    table->Assign(*callee.hashTables[static_cast<std::size_t>(local)]);
    return;
  }
  const int local = callee.variableNames.Find(parameter.name);
  const VariableRef ref = FindVariable(engine, parts.name, caller);
  if (local < 0 || !ref) return;
  const auto from = static_cast<std::size_t>(local);
  const auto to = static_cast<std::size_t>(ref.slot);
  auto& values = ref.frame->variableValues[to];
  if (binding.kind == ReferenceBinding::Kind::Array) {
    ref.frame->variableBounds[to] = callee.variableBounds[from];
    values = callee.variableValues[from];
    return;
  }
  const auto& slice = callee.variableValues[from];
  if (slice.size() != binding.sliceCount || binding.sliceStart + binding.sliceCount > values.size()) {
    ReportMessage(engine, MsgId::CallSubArrayResized, caller);
    return;
  }
  std::copy(slice.begin(), slice.end(), values.begin() + static_cast<std::ptrdiff_t>(binding.sliceStart));
}

}  // namespace

std::vector<Parameter> ParseParameterList(std::u16string_view definition) {
  std::vector<Parameter> parameters;
  for (const std::u16string& item : SplitArguments(InsideParentheses(definition))) {
    Parameter parameter;
    std::u16string_view text = item;
    if (StartsWithWord(text, u"VAR")) {
      parameter.byReference = true;
      text = TrimBlanks(text.substr(3));
    }
    if (const std::size_t equals = QuotedPos(u"=", text, /*parenAware=*/true, 1, /*bracketAware=*/true); equals > 0) {
      parameter.defaultText = std::u16string(TrimBlanks(text.substr(equals)));
      text = TrimBlanks(text.substr(0, equals - 1));
    }
    if (const std::size_t bracket = text.find(u'['); bracket != std::u16string_view::npos) {
      parameter.isArray = true;
      text = TrimBlanks(text.substr(0, bracket));
    }
    parameter.name = std::u16string(text);
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

std::vector<std::u16string> SplitArguments(std::u16string_view text) {
  std::vector<std::u16string> arguments;
  if (TrimBlanks(text).empty()) return arguments;
  std::u16string_view rest = text;
  for (;;) {
    char16_t delimiter = 0;
    const std::u16string_view piece = CutTokenView(rest, u",", /*skipEmpty=*/false, /*quoteAware=*/true,
                                                   /*bracketAware=*/true, /*parenAware=*/true, &delimiter);
    arguments.emplace_back(TrimBlanks(piece));
    if (delimiter == 0) break;
  }
  return arguments;
}

std::vector<std::u16string_view> CutBuiltinArguments(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::u16string_view rest = text;
  while (!TrimBlanks(rest).empty()) {
    pieces.push_back(TrimBlanks(CutTokenView(rest, u",", /*skipEmpty=*/false, /*quoteAware=*/true,
                                             /*bracketAware=*/true, /*parenAware=*/true)));
  }
  return pieces;
}

std::size_t MemberPeriodOf(std::u16string_view text) {
  const std::size_t pos = QuotedPos(u".", text, /*parenAware=*/true, 1, /*bracketAware=*/true);
  return pos == 0 ? std::u16string_view::npos : pos - 1;
}

bool BindParameters(TUScript& engine, const FunctionDefinition& definition, THensuFmt& caller, THensuFmt& callee,
                    const std::vector<std::u16string>& argumentTexts, const std::vector<ScriptValue>& argumentValues,
                    std::vector<ReferenceBinding>& references) {
  const std::size_t constants =
      static_cast<std::size_t>(engine.ConstNames.Count()) + static_cast<std::size_t>(engine.TextBlockNames.Count()) + 1;
  const bool noConstants = callee.module.empty() && definition.constantsSeen == constants;
  for (std::size_t i = 0; i < definition.parameters.size(); ++i) {
    const Parameter& parameter = definition.parameters[i];
    if (!noConstants && NamesConstant(engine, parameter.name, callee)) {
      ReportMessage(engine, MsgId::CallParameterIsConstant, caller);
      return false;
    }
    if (i >= argumentTexts.size()) {
      if (!parameter.defaultText) {
        std::u16string message(engine.Msg(MsgId::CallMissingArgument));
        message += definition.definitionText;
        engine.ReportError(message, &caller);
        return false;
      }
      // Evaluated in the new frame: a default may use the parameters before it.
      bool failed = false;
      ScriptValue value = engine.Evaluate(*parameter.defaultText, callee, &failed);
      if (failed || engine.RunFailed) return false;
      const int slot = AddVariable(callee, parameter.name, {});
      callee.variableValues[static_cast<std::size_t>(slot)][0] = std::move(value);
      continue;
    }
    ReferenceBinding binding;
    binding.parameter = i;
    binding.argumentText = argumentTexts[i];
    if (parameter.isArray) {
      if (!BindArrayParameter(engine, parameter, argumentTexts[i], caller, callee, binding)) return false;
    } else {
      const int slot = AddVariable(callee, parameter.name, {});
      if (i < argumentValues.size()) callee.variableValues[static_cast<std::size_t>(slot)][0] = argumentValues[i];
    }
    if (parameter.byReference) references.push_back(std::move(binding));
  }
  // Every parameter was checked (a missing argument or a failed binding returns
  // before this point, and the next call checks afresh).
  if (callee.module.empty()) definition.constantsSeen = constants;
  return true;
}

void CopyBackReferences(TUScript& engine, const FunctionDefinition& definition, THensuFmt& caller, THensuFmt& callee,
                        const std::vector<ReferenceBinding>& references) {
  for (const ReferenceBinding& binding : references) {
    if (engine.RunFailed) return;
    const Parameter& parameter = definition.parameters[binding.parameter];
    if (binding.kind != ReferenceBinding::Kind::Scalar) {
      CopyBackArray(engine, parameter, binding, caller, callee);
      continue;
    }
    if (!IsAssignableName(binding.argumentText)) continue;
    const int local = callee.variableNames.Find(parameter.name);
    if (local < 0) continue;
    const auto slot = static_cast<std::size_t>(local);
    // A parameter turned into an array inside the callee has no scalar to hand back.
    if (!callee.variableBounds[slot].empty() || callee.variableValues[slot].empty()) continue;
    engine.SetValue(binding.argumentText, callee.variableValues[slot][0], /*flat=*/false, /*noAutoDeclare=*/false,
                    caller);
  }
}

}  // namespace kobu
