// Creating variables and hash tables: DeclareVariable, the run-time DIM and
// HASHTBL statements, and the list arrays that built-ins fill.

#include <exception>

#include "engine/text_util.h"
#include "engine/variable_messages.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// A bound text: empty brackets give -1 (no elements); integer literals skip
// the evaluator. False when it reported an error.
bool EvaluateBound(TUScript& engine, std::u16string_view text, std::u16string_view name, THensuFmt& frame,
                   std::int32_t& bound) {
  // Starts at -1 so an empty bound text keeps it: name[] declares a one-dimensional array with no
  // elements, while a text such as "10" is read by ParseIntegerLiteral without the evaluator.
  std::int64_t number = -1;
  if (!text.empty() && !ParseIntegerLiteral(text, number)) {
    bool failed = false;
    const ScriptValue value = engine.Evaluate(text, frame, &failed);
    if (failed || engine.RunFailed) return false;
    // IndexToInteger truncates numbers and numeric strings toward zero, so a bound of 2.7 gives 2;
    // a value it rejects is reported as out of range, not as a type error.
    if (!IndexToInteger(value, number)) {
      ReportOutOfRange(engine, name, frame);
      return false;
    }
  }
  // This checks a single bound only, with -1 allowed for no elements; the product over all
  // dimensions is checked later by ElementCount, so [16777216] passes here but its 16777217
  // elements are rejected there.
  if (number < -1 || number > kMaxArrayElements) {
    ReportOutOfRange(engine, name, frame);
    return false;
  }
  bound = static_cast<std::int32_t>(number);
  return true;
}

// Builds the message from the VarPutFailure prefix and the exception text, widening each byte of
// what() to one char16_t with no decoding.
std::u16string ExceptionText(TUScript& engine, const std::exception& error) {
  std::u16string message(engine.Msg(MsgId::VarPutFailure));
  for (const char* p = error.what(); *p; ++p) message += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return message;
}

// Splits at commas outside quotes, brackets and parentheses, keeping empty
// pieces (a trailing comma gives a last empty piece).
std::vector<std::u16string_view> SplitValueList(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  // Each pass cuts one piece off the front of text; the loop ends when the cut found no comma and
  // delimiter stays 0, so at least one piece is always returned and "1,,3" gives "1", "" and "3".
  while (true) {
    char16_t delimiter = 0;
    pieces.push_back(TrimBlanks(CutTokenView(text, u",", false, true, true, true, &delimiter)));
    if (delimiter == 0) break;
  }
  return pieces;
}

// name[...] = v1, v2, ...: the values fill elements 0, 1, 2, ... in flat mode;
// empty brackets take their bound from the number of values.
void DeclareInitialisedArray(TUScript& engine, const IndexedName& parts, std::u16string_view declaration,
                             std::u16string_view valueText, THensuFmt& frame) {
  const std::vector<std::u16string_view> pieces = SplitValueList(valueText);
  std::u16string sized;
  // With empty brackets the bound is the value count minus one, so three values make name[2];
  // pieces is never empty, so the subtraction cannot wrap.
  if (parts.indexes.size() == 1 && parts.indexes[0].empty()) {
    sized = std::u16string(parts.name) + u"[" + NumberToText(static_cast<double>(pieces.size() - 1)) + u"]";
    // sized owns the rewritten text, so declaration stays valid while it views sized.
    declaration = sized;
  }
  if (!engine.DeclareVariable(declaration, frame)) return;
  // The slot is looked up among this frame's own names, where DeclareVariable added or found it,
  // so a global of the same name is never filled.
  const int slot = frame.variableNames.Find(parts.name);
  if (slot < 0) return;
  const VariableRef ref{&frame, slot};
  for (std::size_t i = 0; i < pieces.size() && !engine.RunFailed; ++i) {
    ScriptValue value;
    // An empty piece, as in 1,,3, writes a default ScriptValue to its element without evaluating
    // anything.
    if (!pieces[i].empty()) {
      bool failed = false;
      value = engine.Evaluate(pieces[i], frame, &failed);
      if (failed || engine.RunFailed) return;
    }
    // Flat mode uses i directly as the element number, so for name[1][2] the six values fill the
    // row-major storage positions 0 to 5.
    const ScriptValue number = ScriptValue::Number(static_cast<double>(i));
    if (!WriteVariable(engine, ref, parts.name, &number, 1, value, true, frame)) return;
  }
}

}  // namespace

// count is the product of bound+1 over all dimensions: no bounds give 1, a -1 bound gives 0, and
// {9, 4} gives 10 * 5 = 50. The check after each multiply keeps the running product no larger than
// kMaxArrayElements before the next factor, so it cannot overflow int64.
bool ElementCount(const std::vector<std::int32_t>& bounds, std::int64_t& count) {
  count = 1;
  for (std::int32_t bound : bounds) {
    if (bound < -1) return false;
    count *= static_cast<std::int64_t>(bound) + 1;
    if (count > kMaxArrayElements) return false;
  }
  return true;
}

int AddVariable(THensuFmt& frame, std::u16string_view name, std::vector<std::int32_t> bounds) {
  std::int64_t count = 1;
  // Bounds that fail ElementCount give zero elements rather than an error, which is why callers
  // must check them first.
  if (!ElementCount(bounds, count)) count = 0;
  // A storage vector is taken from the frame's spare values when there is one, resized to count,
  // instead of allocating a new one.
  if (!frame.spareValues.empty()) {
    frame.variableValues.push_back(std::move(frame.spareValues.back()));
    frame.spareValues.pop_back();
    frame.variableValues.back().resize(static_cast<std::size_t>(count));
  } else {
    frame.variableValues.emplace_back(static_cast<std::size_t>(count));
  }
  // Values, bounds and names each grow by one here, with the name added last, so the slot answered
  // by Add also indexes variableValues and variableBounds.
  frame.variableBounds.push_back(std::move(bounds));
  return frame.variableNames.Add(name);
}

TSZHash& CreateHashTable(THensuFmt& frame, std::u16string_view name, std::int64_t options) {
  const int existing = frame.hashNames.Find(name);
  if (existing >= 0) {
    // An existing table is replaced by assignment in place, so a TSZHash& or pointer obtained
    // earlier still refers to the emptied table. The unique_ptr keeps every address fixed when
    // hashTables grows.
    TSZHash& table = *frame.hashTables[static_cast<std::size_t>(existing)];
    table = TSZHash(options);
    return table;
  }
  frame.hashTables.push_back(std::make_unique<TSZHash>(options));
  frame.hashNames.Add(name);
  return *frame.hashTables.back();
}

bool TUScript::DeclareVariable(std::u16string_view declaration, THensuFmt& frame) {
  if (RunFailed) return false;
  try {
    IndexedName parts;
    if (!SplitIndexedName(declaration, parts) || parts.name.empty()) {
      ReportNotDefined(*this, TrimBlanks(declaration), frame);
      return false;
    }
    // More than kMaxIndexes (16) dimensions is reported as a dimension error before any bound is
    // evaluated.
    if (parts.indexes.size() > static_cast<std::size_t>(kMaxIndexes)) {
      ReportVariableError(*this, MsgId::VarDimensionPrefix, parts.name, MsgId::VarDimensionSuffix, frame);
      return false;
    }
    std::vector<std::int32_t> bounds(parts.indexes.size());
    for (std::size_t k = 0; k < parts.indexes.size(); ++k) {
      // Bounds are evaluated left to right, and the first failure ends the declaration with
      // nothing created.
      if (!EvaluateBound(*this, parts.indexes[k], parts.name, frame, bounds[k])) return false;
    }
    std::int64_t count = 0;
    // Each bound can pass on its own while the product is too large: [4096][4096] needs 4097 *
    // 4097 elements, which is more than 2^24.
    if (!ElementCount(bounds, count)) {
      ReportOutOfRange(*this, parts.name, frame);
      return false;
    }
    const int existing = frame.variableNames.Find(parts.name);
    if (existing < 0) {
      // A new name is always added to this frame, even when a global has that name, and from then
      // on it hides the global here.
      AddVariable(frame, parts.name, std::move(bounds));
      return true;
    }
    // Declaring an existing array again with other bounds resizes its storage
    // to match (elements keep their positions in storage, new ones are
    // Empty), so the bounds and the storage never disagree. A scalar, and an
    // array declared again without brackets, stay as they are.
    const std::size_t slot = static_cast<std::size_t>(existing);
    if (frame.variableBounds[slot].empty() || !parts.hasBrackets || frame.variableBounds[slot] == bounds) return true;
    // resize keeps the leading elements. A[9] declared again as A[19] keeps elements 0 to 9 and
    // adds 10 Empty ones, and A[4] keeps only 0 to 4. Changing [2][3] to [3][2] keeps all six
    // values, but their indexes now mean other places.
    frame.variableValues[slot].resize(static_cast<std::size_t>(count));
    frame.variableBounds[slot] = std::move(bounds);
    return true;
  } catch (const std::exception& error) {
    // Any std::exception thrown here, such as one from resizing the storage, becomes a script
    // error instead of leaving the call.
    ReportError(ExceptionText(*this, error), &frame);
    return false;
  }
}

void TUScript::ArrayReset(std::u16string_view name, THensuFmt& frame) {
  name = TrimBlanks(name);
  const VariableRef ref = FindVariable(*this, name, frame);
  if (!ref) {
    // When no variable of that name exists, a new empty one-dimensional array is added to this
    // frame.
    AddVariable(frame, name, {-1});
    return;
  }
  // A variable that is found, possibly a global, is emptied in the frame that holds it and becomes
  // one-dimensional, even if it was a scalar or had several dimensions.
  ref.frame->variableValues[static_cast<std::size_t>(ref.slot)].clear();
  ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)] = {-1};
}

void TUScript::ArrayAppend(std::u16string_view name, const ScriptValue& value, THensuFmt& frame) {
  name = TrimBlanks(name);
  VariableRef ref = FindVariable(*this, name, frame);
  // A missing name, a scalar or a multi-dimensional array is first reset to an empty
  // one-dimensional array, so any earlier values of that name are lost.
  if (!ref || ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)].size() != 1) {
    ArrayReset(name, frame);
    ref = FindVariable(*this, name, frame);
    if (!ref) return;
  }
  auto& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  // Once the array holds kMaxArrayElements values, the append is reported and nothing is added.
  if (static_cast<std::int64_t>(values.size()) >= kMaxArrayElements) {
    ReportOutOfRange(*this, name, frame);
    return;
  }
  values.push_back(value);
  // The single bound follows the size: after three appends values.size() is 3 and the bound is 2.
  ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)][0] = static_cast<std::int32_t>(values.size()) - 1;
}

void TUScript::ExecuteDim(std::u16string_view list, THensuFmt& frame) {
  std::u16string_view rest = list;
  while (!RunFailed) {
    rest = TrimBlanks(rest);
    if (rest.empty()) return;
    char16_t delimiter = 0;
    // The cut stops at a comma or '=', and delimiter tells which, so "a, b[3], c = 5" yields a and
    // b[3] as plain declarations and c as an assignment.
    const std::u16string_view declaration = TrimBlanks(CutTokenView(rest, u",=", false, true, true, true, &delimiter));
    // An empty item, as in "a,,b", is skipped; the next pass trims rest again.
    if (declaration.empty()) continue;
    if (delimiter != u'=') {
      DeclareVariable(declaration, frame);
      continue;
    }
    IndexedName parts;
    if (!SplitIndexedName(declaration, parts) || parts.name.empty()) {
      ReportNotDefined(*this, declaration, frame);
      return;
    }
    // An array initialiser takes everything after '=', so in "DIM a[] = 1, 2, b" the b becomes a
    // third value, not a declaration.
    if (parts.hasBrackets) {
      // The values of an array take the rest of the statement.
      DeclareInitialisedArray(*this, parts, declaration, rest, frame);
      return;
    }
    const std::u16string_view expression = TrimBlanks(CutTokenView(rest, u",", false, true, true, true));
    bool failed = false;
    // The expression is evaluated before the declaration, so in "DIM x = x + 1" the right-hand x
    // names whatever x resolved to before this statement, for example a global.
    const ScriptValue value = Evaluate(expression, frame, &failed);
    if (failed || RunFailed) return;
    if (!DeclareVariable(declaration, frame)) return;
    // noAutoDeclare is true because the variable was just declared in this frame, where
    // FindVariable looks first.
    SetValue(parts.name, value, false, true, frame);
  }
}

void TUScript::ExecuteHashTbl(std::u16string_view list, THensuFmt& frame) {
  std::u16string_view rest = list;
  while (!RunFailed) {
    rest = TrimBlanks(rest);
    if (rest.empty()) return;
    std::u16string_view item = TrimBlanks(CutTokenView(rest, u",", false, true, true, true));
    if (item.empty()) continue;
    char16_t delimiter = 0;
    const std::u16string_view name = TrimBlanks(CutTokenView(item, u"=", false, true, true, true, &delimiter));
    // After the cut, item holds only the text after '=', or nothing when there was no '='.
    const std::u16string_view expression = TrimBlanks(item);
    std::int64_t options = 0;
    if (delimiter == u'=') {
      bool failed = false;
      const ScriptValue value = Evaluate(expression, frame, &failed);
      if (failed || RunFailed) return;
      // Options must be an integer with no bits outside kHashOptionMask; any other value is
      // reported against the expression text.
      if (!IndexToInteger(value, options) || (options & ~kHashOptionMask) != 0) {
        ReportSuffixedError(*this, expression, MsgId::VarDesignationWrong, frame);
        return;
      }
    }
    // An item such as "= 1" has no name and is reported.
    if (name.empty()) {
      ReportSuffixedError(*this, item, MsgId::VarDesignationWrong, frame);
      return;
    }
    // Naming a table this frame already has empties it and gives it the new options, as
    // CreateHashTable does.
    CreateHashTable(frame, name, options);
  }
}

}  // namespace kobu
