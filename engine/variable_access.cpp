// Element access by slot: the fast path that GetValue and SetValue share with
// the evaluator, and the index arithmetic behind it.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/numeric_text.h"
#include "engine/quote_scanner.h"
#include "engine/text_util.h"
#include "engine/variable_messages.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// ReadVariable lets this one name read past its bounds as Empty, with no report.
constexpr std::u16string_view kParamStr = u"PARAM_STR";
// Above this magnitude, doubles skip integers, so IndexToInteger refuses any index that reaches
// it.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

using IndexArray = std::array<std::int64_t, kMaxIndexes>;

// Converts up to kMaxIndexes index values; false at the first that is no integer.
bool ConvertIndexes(const ScriptValue* indexes, int count, IndexArray& out) {
  // Stops at the first failure and leaves later entries unset. The callers check count against the
  // limits before calling.
  for (int i = 0; i < count; ++i) {
    if (!IndexToInteger(indexes[i], out[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

void ReportStatus(TUScript& engine, ElementStatus status, std::u16string_view name, THensuFmt& frame) {
  // Called only for a failed lookup, so any status other than DimensionMismatch is reported as out
  // of range.
  if (status == ElementStatus::DimensionMismatch) {
    ReportVariableError(engine, MsgId::VarDimensionPrefix, name, MsgId::VarDimensionSuffix, frame);
  } else {
    ReportVariableError(engine, MsgId::VarOutOfRangePrefix, name, MsgId::VarOutOfRangeSuffix, frame);
  }
}

// Finds the element for `count` indexes of the variable: a script array, or
// the array value that a scalar holds. Reports nothing.
ElementStatus LocateElement(const VariableRef& ref, const ScriptValue* indexes, int count, ScriptValue*& element) {
  // Two layouts are handled. A declared array has bounds and its elements flat in values, in
  // row-major order. A scalar has no bounds but may hold an array value in values[0], whose own
  // bounds may have lower limits. The element pointer aims into that storage, so callers use it at
  // once.
  auto& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  const auto& bounds = ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)];
  IndexArray converted{};
  std::size_t number = 0;
  if (bounds.empty()) {
    // A scalar holding no array value cannot be indexed, and that is reported as a dimension
    // mismatch rather than out of range.
    if (count > kMaxForeignIndexes || values.empty() || !values[0].IsArray()) return ElementStatus::DimensionMismatch;
    ScriptArray& array = values[0].ArrayValue();
    if (static_cast<std::size_t>(count) != array.Dimensions()) return ElementStatus::DimensionMismatch;
    // An index with no integer reading, such as "abc", counts as out of range, not as a dimension
    // error.
    if (!ConvertIndexes(indexes, count, converted)) return ElementStatus::OutOfRange;
    const ElementStatus status = ForeignElementNumber(array, converted.data(), count, number);
    if (status == ElementStatus::Found) element = &array.elements[number];
    return status;
  }
  if (count > kMaxIndexes || static_cast<std::size_t>(count) != bounds.size()) return ElementStatus::DimensionMismatch;
  if (!ConvertIndexes(indexes, count, converted)) return ElementStatus::OutOfRange;
  const ElementStatus status = ElementNumber(bounds, converted.data(), count, values.size(), number);
  if (status == ElementStatus::Found) element = &values[number];
  return status;
}

// A bare ASCII name, not starting with a digit. Such an index may be a
// variable read without the evaluator.
bool IsBareIdentifier(std::u16string_view text) {
  // For example "count2" is accepted, while "2x", "a+b" and the empty text are not;
  // IsAsciiNameChar decides every character.
  if (text.empty() || (text[0] >= u'0' && text[0] <= u'9')) return false;
  return std::all_of(text.begin(), text.end(), IsAsciiNameChar);
}

}  // namespace

// Builds Msg(prefix) + name + Msg(suffix) and reports it against the frame. The two functions
// below drop the suffix or the prefix.
void ReportVariableError(TUScript& engine, MsgId prefix, std::u16string_view name, MsgId suffix, THensuFmt& frame) {
  std::u16string message(engine.Msg(prefix));
  message += name;
  message += engine.Msg(suffix);
  engine.ReportError(message, &frame);
}

void ReportPrefixedError(TUScript& engine, MsgId prefix, std::u16string_view name, THensuFmt& frame) {
  std::u16string message(engine.Msg(prefix));
  message += name;
  engine.ReportError(message, &frame);
}

void ReportSuffixedError(TUScript& engine, std::u16string_view name, MsgId suffix, THensuFmt& frame) {
  std::u16string message(name);
  message += engine.Msg(suffix);
  engine.ReportError(message, &frame);
}

// "  arr [1][ i + 1 ] " splits into name "arr" and indexes "1" and "i + 1". Text with no '[' is
// all name. Blanks between groups are skipped, but any other character there, as in "a[1]x",
// fails, and so does a group ScanBracketGroup cannot close, which it reports as length 0. Indexes
// are cleared first but may be left partly filled on failure.
bool SplitIndexedName(std::u16string_view text, IndexedName& parts) {
  text = TrimBlanks(text);
  parts.indexes.clear();
  const std::size_t open = text.find(u'[');
  parts.hasBrackets = open != std::u16string_view::npos;
  if (!parts.hasBrackets) {
    parts.name = text;
    return true;
  }
  parts.name = TrimBlanks(text.substr(0, open));
  std::size_t pos = open;
  while (pos < text.size()) {
    if (IsBlank(text[pos])) {
      ++pos;
      continue;
    }
    if (text[pos] != u'[') return false;
    const std::size_t length = ScanBracketGroup(
        text.substr(pos), [&parts](std::u16string_view piece) { parts.indexes.push_back(TrimBlanks(piece)); });
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void ParseIndexedName(ParsedIndexedName& parsed, std::u16string_view text) {
  // Besides a successful split, a name before the first bracket is required, so "[1]" is invalid.
  parsed.valid = SplitIndexedName(text, parsed.parts) && !parsed.parts.name.empty();
  // The three flag arrays are sized to the index count even for an invalid name. "a[3][n][n+1]"
  // gives isLiteral {1,0,0}, literals {3,0,0} and isSimpleName {0,1,0}.
  parsed.isLiteral.assign(parsed.parts.indexes.size(), false);
  parsed.literals.assign(parsed.parts.indexes.size(), 0);
  parsed.isSimpleName.assign(parsed.parts.indexes.size(), false);
  for (std::size_t i = 0; i < parsed.parts.indexes.size(); ++i) {
    const std::u16string_view index = parsed.parts.indexes[i];
    std::int64_t literal = 0;
    if (ParseIntegerLiteral(index, literal)) {
      parsed.isLiteral[i] = true;
      parsed.literals[i] = literal;
    } else {
      parsed.isSimpleName[i] = IsBareIdentifier(index);
    }
  }
}

// Accepts an optional '-' followed by 1 to 15 decimal digits and nothing else. "007" gives 7, "-0"
// gives 0, and "-", "+5" and " 5" fail. Fifteen digits keep the result below 10^15, far inside
// int64.
bool ParseIntegerLiteral(std::u16string_view text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  if (i >= text.size() || text.size() - i > 15) return false;
  std::int64_t result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    result = result * 10 + (text[i] - u'0');
  }
  value = negative ? -result : result;
  return true;
}

// Empty counts as index 0. Numbers are read through NumberValue, and text through ValueToNumber.
// The fraction is truncated toward zero, so 2.7 gives 2, -1.5 gives -1 and "3" gives 3. Null,
// objects, arrays, NaN, infinities and magnitudes of 2^53 or more fail.
bool IndexToInteger(const ScriptValue& value, std::int64_t& index) {
  double number = 0;
  if (value.IsEmpty()) {
    index = 0;
    return true;
  }
  if (value.IsNumber()) {
    number = value.NumberValue();
  } else if (!value.IsString() || !ValueToNumber(value, number)) {
    return false;
  }
  if (!std::isfinite(number) || std::fabs(number) >= kLargestExactInteger) return false;
  index = static_cast<std::int64_t>(std::trunc(number));
  return true;
}

// Each bound is an inclusive upper index with lower index 0, so dimension k has bound+1 elements,
// laid out row-major. For bounds {2,3} and indexes {1,2}: number = 1, then 1*4+2 = 6. The final
// check covers storage shorter than the bounds imply.
ElementStatus ElementNumber(const std::vector<std::int32_t>& bounds, const std::int64_t* indexes, int count,
                            std::size_t storage, std::size_t& element) {
  if (count < 1 || count > kMaxIndexes || static_cast<std::size_t>(count) != bounds.size()) {
    return ElementStatus::DimensionMismatch;
  }
  std::uint64_t number = 0;
  for (int k = 0; k < count; ++k) {
    const std::int64_t bound = bounds[static_cast<std::size_t>(k)];
    const std::int64_t index = indexes[k];
    if (index < 0 || index > bound) return ElementStatus::OutOfRange;
    number = number * static_cast<std::uint64_t>(bound + 1) + static_cast<std::uint64_t>(index);
  }
  if (number >= storage) return ElementStatus::OutOfRange;
  element = static_cast<std::size_t>(number);
  return ElementStatus::Found;
}

// Each bound gives a lower index and an element count. Without bounds, the array is one dimension
// from 0 over all elements. For bounds {lower 1, count 3} and {lower 0, count 2}, indexes {2,1}
// give offsets 1 and 1, so element 1*2+1 = 3.
ElementStatus ForeignElementNumber(const ScriptArray& array, const std::int64_t* indexes, int count,
                                   std::size_t& element) {
  if (count < 1 || count > kMaxForeignIndexes || static_cast<std::size_t>(count) != array.Dimensions()) {
    return ElementStatus::DimensionMismatch;
  }
  std::uint64_t number = 0;
  for (int k = 0; k < count; ++k) {
    std::int64_t lower = 0;
    std::int64_t extent = static_cast<std::int64_t>(array.elements.size());
    if (!array.bounds.empty()) {
      lower = array.bounds[static_cast<std::size_t>(k)].lower;
      extent = array.bounds[static_cast<std::size_t>(k)].count;
    }
    const std::int64_t offset = indexes[k] - lower;
    if (offset < 0 || offset >= extent) return ElementStatus::OutOfRange;
    number = number * static_cast<std::uint64_t>(extent) + static_cast<std::uint64_t>(offset);
  }
  if (number >= array.elements.size()) return ElementStatus::OutOfRange;
  element = static_cast<std::size_t>(number);
  return ElementStatus::Found;
}

// Fixes the first count dimensions and copies out the block spanned by the rest, so count must
// leave at least one dimension free. For bounds {2,3} and leading {1}: start 1, block 4, start
// becomes 4, values[4..8) are copied and subBounds is {3}. Count 0 copies everything.
ElementStatus SelectSubArray(const std::vector<std::int32_t>& bounds, const std::vector<ScriptValue>& values,
                             const std::int64_t* leading, int count, std::vector<std::int32_t>& subBounds,
                             std::vector<ScriptValue>& subValues) {
  if (count < 0 || static_cast<std::size_t>(count) >= bounds.size()) return ElementStatus::DimensionMismatch;
  std::uint64_t start = 0;
  for (int k = 0; k < count; ++k) {
    const std::int64_t bound = bounds[static_cast<std::size_t>(k)];
    if (leading[k] < 0 || leading[k] > bound) return ElementStatus::OutOfRange;
    start = start * static_cast<std::uint64_t>(bound + 1) + static_cast<std::uint64_t>(leading[k]);
  }
  std::uint64_t block = 1;
  for (std::size_t k = static_cast<std::size_t>(count); k < bounds.size(); ++k) {
    block *= static_cast<std::uint64_t>(bounds[k] + 1);
  }
  start *= block;
  if (start + block > values.size()) return ElementStatus::OutOfRange;
  subBounds.assign(bounds.begin() + count, bounds.end());
  subValues.assign(values.begin() + static_cast<std::ptrdiff_t>(start),
                   values.begin() + static_cast<std::ptrdiff_t>(start + block));
  return ElementStatus::Found;
}

VariableRef FindVariable(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  // A local name shadows a global one. When neither is found, the default VariableRef is returned,
  // and it tests false.
  int slot = frame.variableNames.Find(name);
  if (slot >= 0) return VariableRef{&frame, slot};
  slot = engine.ResolveGlobal(name, frame, GlobalTable::Variables);
  if (slot >= 0) return VariableRef{&engine.GlobalFrame, slot};
  return {};
}

const ScriptValue* FindScalarValue(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  const VariableRef ref = FindVariable(engine, name, frame);
  // Null for an unknown name, an array variable, or a scalar with no storage.
  if (!ref || !IsScalar(ref)) return nullptr;
  const auto& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  return values.empty() ? nullptr : &values[0];
}

ScriptValue ReadVariable(TUScript& engine, const VariableRef& ref, std::u16string_view name, const ScriptValue* indexes,
                         int count, THensuFmt& frame) {
  // Reading an array without indexes is reported. After any reported error, Int32(0) is the value
  // the expression goes on with.
  if (count == 0) {
    if (IsScalar(ref)) return ScalarValue(ref);
    ReportPrefixedError(engine, MsgId::VarIsArray, name, frame);
    return ScriptValue::Int32(0);
  }
  ScriptValue* element = nullptr;
  const ElementStatus status = LocateElement(ref, indexes, count, element);
  if (status == ElementStatus::Found) return *element;
  // Only out-of-range reads of PARAM_STR are excused; a dimension mismatch on it is still
  // reported.
  if (status == ElementStatus::OutOfRange && name == kParamStr) return ScriptValue();
  ReportStatus(engine, status, name, frame);
  return ScriptValue::Int32(0);
}

bool WriteVariable(TUScript& engine, const VariableRef& ref, std::u16string_view name, const ScriptValue* indexes,
                   int count, const ScriptValue& value, bool flat, THensuFmt& frame) {
  auto& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  if (count == 0) {
    // An array written without indexes replaces its element 0; an empty array
    // has none.
    if (values.empty()) {
      ReportVariableError(engine, MsgId::VarOutOfRangePrefix, name, MsgId::VarOutOfRangeSuffix, frame);
      return false;
    }
    values[0] = value;
    return true;
  }
  // In a flat write, indexes[0] is a position in the flat storage, regardless of bounds, and any
  // further indexes are ignored. With bounds {2,3}, flat position 6 is element [1][2].
  if (flat) {
    std::int64_t number = 0;
    if (!IndexToInteger(indexes[0], number) || number < 0 || static_cast<std::uint64_t>(number) >= values.size()) {
      engine.ReportError(engine.Msg(MsgId::VarFlatOverflow), &frame);
      return false;
    }
    values[static_cast<std::size_t>(number)] = value;
    return true;
  }
  ScriptValue* element = nullptr;
  const ElementStatus status = LocateElement(ref, indexes, count, element);
  if (status != ElementStatus::Found) {
    ReportStatus(engine, status, name, frame);
    return false;
  }
  *element = value;
  return true;
}

// Same local-then-global order as FindVariable. The table stays owned by the frame's list; only a
// raw pointer is handed out.
TSZHash* FindHashTable(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  int position = frame.hashNames.Find(name);
  if (position >= 0) return frame.hashTables[static_cast<std::size_t>(position)].get();
  position = engine.ResolveGlobal(name, frame, GlobalTable::HashTables);
  if (position >= 0) return engine.GlobalFrame.hashTables[static_cast<std::size_t>(position)].get();
  return nullptr;
}

ScriptValue ReadHashTable(TUScript& engine, TSZHash& table, std::u16string_view name, const ScriptValue* indexes,
                          int count, THensuFmt& frame) {
  // Keys are compared by their text form, so the number 1 and the string "1" name the same entry.
  // A missing key reads as Empty without an error.
  if (count == 1) {
    const ScriptValue* found = table.Find(ValueToText(indexes[0]));
    return found ? *found : ScriptValue();
  }
  std::int64_t option = 0;
  if (count != 2 || !IndexToInteger(indexes[1], option)) {
    ReportSuffixedError(engine, name, MsgId::VarDesignationWrong, frame);
    return ScriptValue();
  }
  // With two indexes, the second selects an operation. Key and value access treat the first index
  // as a position from 0 to Count()-1. The exists and remove options return Int32 1 or 0, and
  // remove changes the table even though this is a read.
  switch (option) {
    case kHashKey:
    case kHashVal: {
      std::int64_t position = 0;
      if (!IndexToInteger(indexes[0], position) || position < 0 || position >= table.Count()) {
        ReportSuffixedError(engine, name, MsgId::VarHashOutOfRange, frame);
        return ScriptValue();
      }
      const int i = static_cast<int>(position);
      if (option == kHashKey) return ScriptValue::Wide(table.KeyAt(i));
      const ScriptValue* found = table.ValueAt(i);
      return found ? *found : ScriptValue();
    }
    case kHashExists:
      return ScriptValue::Int32(table.Find(ValueToText(indexes[0])) ? 1 : 0);
    case kHashRemove:
      return ScriptValue::Int32(table.Remove(ValueToText(indexes[0])) ? 1 : 0);
    default:
      ReportSuffixedError(engine, name, MsgId::VarDesignationWrong, frame);
      return ScriptValue();
  }
}

bool WriteHashTable(TUScript& engine, TSZHash& table, std::u16string_view name, const ScriptValue* indexes, int count,
                    const ScriptValue& value, THensuFmt& frame) {
  // Only a single key may be written; the key is stored by its text, so 1.5 becomes "1.5".
  if (count != 1) {
    ReportPrefixedError(engine, MsgId::VarHashInvalidWrite, name, frame);
    return false;
  }
  table.Put(ValueToText(indexes[0]), value);
  return true;
}

}  // namespace kobu
