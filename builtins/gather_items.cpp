// Item lists built from raw arguments (SLCTBOX, POPUPMENU, RECOSTATE,
// DROPFILE): a script can pass its items one by one, as an array, or as a
// hash table.

#include <algorithm>

#include "builtins/dispatch.h"
#include "engine/escapes.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

enum class Gathered { Done, NotThisKind, Failed };

// An array, or with leading indexes the sub-array they select (a row of a
// two-dimensional array): every element in storage order.
Gathered GatherArray(BuiltinCall& call, const IndexedName& parts, std::vector<std::u16string>& items) {
  const VariableRef ref = FindVariable(call.engine, parts.name, call.frame);
  if (!ref || IsScalar(ref)) return Gathered::NotThisKind;
  const std::vector<std::int32_t>& bounds = ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)];
  std::vector<std::u16string_view> indexes = parts.indexes;
  if (indexes.size() == 1 && indexes[0].empty()) indexes.clear();  // A[] is the whole array
  // All indexes given name one element: that is an ordinary expression.
  if (indexes.size() >= bounds.size()) return Gathered::NotThisKind;

  std::size_t first = 0;
  std::size_t count = 1;
  for (std::size_t d = 0; d < bounds.size(); ++d) {
    const std::size_t extent = static_cast<std::size_t>(bounds[d]) + 1;
    if (d < indexes.size()) {
      bool failed = false;
      const ScriptValue value = call.engine.Evaluate(indexes[d], call.frame, &failed);
      if (failed) return Gathered::Failed;
      std::int64_t index = 0;
      // An index outside the array: the expression path reports it.
      if (!IndexToInteger(value, index) || index < 0 || index > bounds[d]) return Gathered::NotThisKind;
      first = first * extent + static_cast<std::size_t>(index);
    } else {
      first *= extent;
      count *= extent;
    }
  }
  const std::vector<ScriptValue>& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  for (std::size_t i = first; i < first + count && i < values.size(); ++i) {
    std::u16string text = ValueToText(values[i]);
    ExpandEscapes(text, call.engine.Options.specialChar);
    if (!text.empty()) items.push_back(std::move(text));
  }
  return Gathered::Done;
}

Gathered GatherHashTable(BuiltinCall& call, const IndexedName& parts, std::vector<std::u16string>& items) {
  if (parts.hasBrackets) return Gathered::NotThisKind;
  TSZHash* table = FindHashTable(call.engine, parts.name, call.frame);
  if (!table) return Gathered::NotThisKind;
  for (int i = 0; i < table->Count(); ++i) {
    const ScriptValue* value = table->ValueAt(i);
    items.push_back(value ? ValueToText(*value) : std::u16string());
  }
  return Gathered::Done;
}

}  // namespace

bool GatherItems(BuiltinCall& call, int firstIndex, std::vector<std::u16string>& items) {
  items.clear();
  for (int i = std::max(firstIndex, 0); i < call.args.ArgCount && i < kMaxBuiltinArguments; ++i) {
    const std::u16string_view text = TrimBlanks(call.args.Texts[static_cast<std::size_t>(i)]);
    IndexedName parts;
    if (SplitIndexedName(text, parts) && !parts.name.empty()) {
      Gathered gathered = GatherArray(call, parts, items);
      if (gathered == Gathered::NotThisKind) gathered = GatherHashTable(call, parts, items);
      if (gathered == Gathered::Failed) return false;
      if (gathered == Gathered::Done) continue;
    }
    bool failed = false;
    const ScriptValue value = call.engine.Evaluate(text, call.frame, &failed);
    if (failed) return false;
    items.push_back(ValueToText(value));
  }
  std::erase_if(items, [](const std::u16string& item) { return TrimBlanks(item).empty(); });
  return true;
}

}  // namespace kobu
