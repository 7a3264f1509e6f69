#include "builtins/array_builtins.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "builtins/dispatch.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

constexpr int kCalcAdd = 1;
constexpr int kCalcMin = 2;
constexpr int kCalcMax = 3;
constexpr int kCalcAverage = 4;

// Storage of a growing array is allocated in blocks of this many elements, so
// that resizing one element at a time does not copy the array every time.
constexpr std::size_t kGrowthBlock = 256;

void ReportNamed(BuiltinCall& call, MsgId prefix, std::u16string_view name, MsgId suffix) {
  call.engine.ReportError(FramedMessage(call.engine, prefix, name, suffix), &call.frame);
}

void ReportNotArray(BuiltinCall& call, std::u16string_view name) {
  std::u16string message(call.engine.Msg(MsgId::BuiltinNotArray));
  message += name;
  call.engine.ReportError(message, &call.frame);
}

// The raw argument split into name and subscripts; A[] is the whole array.
bool SplitRawName(BuiltinCall& call, IndexedName& parts) {
  const std::u16string_view text = TrimBlanks(call.args.Texts[0]);
  if (!SplitIndexedName(text, parts) || parts.name.empty()) {
    ReportNotArray(call, text);
    return false;
  }
  if (parts.indexes.size() == 1 && parts.indexes[0].empty()) parts.indexes.clear();
  return true;
}

// The subscripts' values as element positions, each checked against its
// dimension. bounds holds at least as many dimensions as there are subscripts.
bool EvaluateSubscripts(BuiltinCall& call, const IndexedName& parts, const std::vector<std::int32_t>& bounds,
                        std::vector<std::int64_t>& positions) {
  for (std::size_t k = 0; k < parts.indexes.size(); ++k) {
    std::int64_t index = 0;
    if (!ParseIntegerLiteral(parts.indexes[k], index)) {
      bool failed = false;
      const ScriptValue value = call.engine.Evaluate(parts.indexes[k], call.frame, &failed);
      if (failed || call.engine.RunFailed) return false;
      if (!IndexToInteger(value, index)) index = -1;
    }
    if (index < 0 || index > bounds[k]) {
      ReportNamed(call, MsgId::VarOutOfRangePrefix, parts.name, MsgId::VarOutOfRangeSuffix);
      return false;
    }
    positions.push_back(index);
  }
  return true;
}

// The elements that the raw first argument selects: a whole script array, the
// block that leading subscripts select (a row of a two-dimensional array), or
// the elements of an array value held in a scalar. Reports and answers
// nullopt when the argument selects no array; a special result array that no
// built-in has filled yet selects nothing.
std::optional<std::span<ScriptValue>> SelectElements(BuiltinCall& call) {
  IndexedName parts;
  if (!SplitRawName(call, parts)) return std::nullopt;
  const VariableRef ref = FindVariable(call.engine, parts.name, call.frame);
  if (!ref) {
    if (!parts.hasBrackets && IsResultArrayName(parts.name)) return std::span<ScriptValue>();
    ReportNamed(call, MsgId::VarNotDefinedPrefix, parts.name, MsgId::VarNotDefinedSuffix);
    return std::nullopt;
  }
  std::vector<ScriptValue>& values = ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  const std::vector<std::int32_t>& bounds = ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)];
  if (bounds.empty()) {
    if (!values.empty() && values[0].IsArray() && parts.indexes.empty()) {
      return std::span<ScriptValue>(values[0].ArrayValue().elements);
    }
    ReportNotArray(call, parts.name);
    return std::nullopt;
  }
  if (parts.indexes.size() >= bounds.size()) {
    ReportNamed(call, MsgId::VarDimensionPrefix, parts.name, MsgId::VarDimensionSuffix);
    return std::nullopt;
  }
  std::vector<std::int64_t> positions;
  if (!EvaluateSubscripts(call, parts, bounds, positions)) return std::nullopt;
  std::size_t start = 0;
  std::size_t count = 1;
  for (std::size_t k = 0; k < bounds.size(); ++k) {
    const std::size_t extent = static_cast<std::size_t>(bounds[k]) + 1;  // a bound of -1 is empty
    if (k < positions.size()) {
      start = start * extent + static_cast<std::size_t>(positions[k]);
    } else {
      count *= extent;
    }
  }
  start *= count;
  // The storage always matches the bounds; should it ever fall short, the
  // selection stops at its end rather than beyond it.
  start = std::min(start, values.size());
  count = std::min(count, values.size() - start);
  return std::span<ScriptValue>(values.data() + start, count);
}

// The typed zero that a new safe array holds in every element; nullopt for a
// type that an automation array cannot hold.
std::optional<ScriptValue> ElementZero(std::int64_t type) {
  switch (type) {
    case 2:   // VT_I2
    case 16:  // VT_I1 (no 8-bit signed kind: kept as 16 bits)
      return ScriptValue::Int16(0);
    case 3:   // VT_I4
    case 19:  // VT_UI4
      return ScriptValue::Int32(0);
    case 4:   // VT_R4
    case 5:   // VT_R8
    case 6:   // VT_CY
    case 7:   // VT_DATE
    case 20:  // VT_I8
      return ScriptValue::Number(0);
    case 8:  // VT_BSTR
      return ScriptValue::Wide(std::u16string());
    case 9:   // VT_DISPATCH
    case 13:  // VT_UNKNOWN
      return ScriptValue::Nothing();
    case 10:  // VT_ERROR
      return ScriptValue::Error(0);
    case 11:  // VT_BOOL
      return ScriptValue::Bool(false);
    case 12:  // VT_VARIANT
      return ScriptValue();
    case 17:  // VT_UI1
      return ScriptValue::UInt8(0);
    case 18:  // VT_UI2
      return ScriptValue::UInt16(0);
    default:
      return std::nullopt;
  }
}

ScriptArray::Bound MakeBound(const BuiltinArgs& args, int lowIndex, int highIndex) {
  const std::int64_t low = Int32Argument(args, lowIndex);
  const std::int64_t high = args.ArgCount > highIndex ? Int32Argument(args, highIndex) : 0;
  const std::int64_t count = high - low + 1;
  if (count < 0 || count > kMaxArrayElements) throw BuiltinFailure(MsgId::BuiltinRangeError);
  return {static_cast<std::int32_t>(low), static_cast<std::int32_t>(count)};
}

}  // namespace

void BuiltinSetClear(BuiltinCall& call) {
  const std::optional<std::span<ScriptValue>> elements = SelectElements(call);
  if (!elements) return;
  const ScriptValue value = call.args.ArgCount >= 2 ? call.args.Values[1] : ScriptValue();
  std::fill(elements->begin(), elements->end(), value);
}

void BuiltinShiftArray(BuiltinCall& call) {
  const std::optional<std::span<ScriptValue>> elements = SelectElements(call);
  if (!elements) return;
  const std::int64_t shift = call.args.Integers[1];
  const auto count = static_cast<std::int64_t>(elements->size());
  if (shift == 0 || count == 0) return;
  const auto begin = elements->begin();
  const auto end = elements->end();
  if (shift >= count || shift <= -count) {
    std::fill(begin, end, ScriptValue());
  } else if (shift > 0) {
    std::move_backward(begin, end - shift, end);
    std::fill(begin, begin + shift, ScriptValue());
  } else {
    std::move(begin - shift, end, begin);
    std::fill(end + shift, end, ScriptValue());
  }
}

void BuiltinCalcArray(BuiltinCall& call) {
  const std::optional<std::span<ScriptValue>> elements = SelectElements(call);
  if (!elements) return;
  const std::int64_t mode = call.args.Integers[1];
  call.result = ScriptValue();
  if (mode < kCalcAdd || mode > kCalcAverage) return;
  const auto last = static_cast<std::int64_t>(elements->size()) - 1;
  const std::int64_t from = call.args.ArgCount >= 3 ? std::max<std::int64_t>(call.args.Integers[2], 0) : 0;
  const std::int64_t to = call.args.ArgCount >= 4 ? std::min(call.args.Integers[3], last) : last;
  double sum = 0;
  double smallest = 0;
  double largest = 0;
  std::int64_t used = 0;
  for (std::int64_t i = from; i <= to; ++i) {
    const ScriptValue& element = (*elements)[static_cast<std::size_t>(i)];
    if (element.IsEmpty()) continue;
    double number = 0;
    if (!ValueToNumber(element, number)) {
      std::u16string message(call.engine.Msg(MsgId::BuiltinElementNotNumeric));
      message += DisplayText(element);
      call.engine.ReportError(message, &call.frame);
      return;
    }
    smallest = used == 0 ? number : std::min(smallest, number);
    largest = used == 0 ? number : std::max(largest, number);
    sum += number;
    ++used;
  }
  switch (mode) {
    case kCalcAdd:
      call.result = ScriptValue::Number(sum);
      break;
    case kCalcMin:
      if (used > 0) call.result = ScriptValue::Number(smallest);
      break;
    case kCalcMax:
      if (used > 0) call.result = ScriptValue::Number(largest);
      break;
    case kCalcAverage:
      if (used > 0) call.result = ScriptValue::Number(sum / static_cast<double>(used));
      break;
  }
}

void BuiltinResize(BuiltinCall& call) {
  IndexedName parts;
  if (!SplitRawName(call, parts)) return;
  const VariableRef ref = FindVariable(call.engine, parts.name, call.frame);
  std::vector<ScriptValue>* values = ref ? &ref.frame->variableValues[static_cast<std::size_t>(ref.slot)] : nullptr;
  std::vector<std::int32_t>* bounds = ref ? &ref.frame->variableBounds[static_cast<std::size_t>(ref.slot)] : nullptr;

  if (call.args.ArgCount < 2) {
    std::int32_t upper = -1;
    if (bounds && !bounds->empty() && parts.indexes.size() < bounds->size()) {
      std::vector<std::int64_t> positions;
      if (!EvaluateSubscripts(call, parts, *bounds, positions)) return;
      upper = (*bounds)[parts.indexes.size()];
    } else if (bounds && bounds->empty() && parts.indexes.empty() && !values->empty() && (*values)[0].IsArray()) {
      const ScriptArray& array = (*values)[0].ArrayValue();
      upper = array.bounds.empty() ? static_cast<std::int32_t>(array.elements.size()) - 1
                                   : array.bounds[0].lower + array.bounds[0].count - 1;
    }
    call.result = ScriptValue::Int32(upper);
    return;
  }

  const std::int32_t requested = Int32Argument(call.args, 1);
  if (parts.hasBrackets) throw BuiltinFailure(MsgId::BuiltinResizeSubscripts);
  if (!bounds || bounds->empty()) throw BuiltinFailure(MsgId::BuiltinResizeNotArray);
  const std::int32_t upper = std::max(requested, -1);
  std::vector<std::int32_t> resized = *bounds;
  resized[0] = upper;
  std::int64_t count = 0;
  if (!ElementCount(resized, count)) {
    ReportNamed(call, MsgId::VarOutOfRangePrefix, parts.name, MsgId::VarOutOfRangeSuffix);
    return;
  }
  // The first dimension varies slowest, so every element that remains keeps
  // its position in storage.
  const auto newCount = static_cast<std::size_t>(count);
  if (newCount > values->size()) {
    values->reserve((newCount / kGrowthBlock + 1) * kGrowthBlock);
    values->resize(newCount);
  } else {
    values->resize(newCount);
    values->shrink_to_fit();
  }
  *bounds = std::move(resized);
  call.result = ScriptValue::Int32(upper);
}

void BuiltinSafeArray(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  ScriptArray array;
  std::int64_t type = 12;
  if (args.ArgCount == 0) {
    array.bounds.push_back({1, 0});
  } else if (args.ArgCount <= 3) {
    array.bounds.push_back(MakeBound(args, 0, 1));
    if (args.ArgCount == 3) type = args.Integers[2];
  } else {
    array.bounds.push_back(MakeBound(args, 0, 1));
    array.bounds.push_back(MakeBound(args, 2, 3));
    if (args.ArgCount >= 5) type = args.Integers[4];
  }
  // FIXME: the array value has no element type of its own yet; the elements
  // carry the type's zero, and the COM layer will need the type itself.
  const std::optional<ScriptValue> zero = ElementZero(type);
  if (!zero) throw BuiltinFailure(MsgId::BuiltinInvalidVariantType);
  std::int64_t total = 1;
  for (const ScriptArray::Bound& bound : array.bounds) total *= bound.count;
  if (total > kMaxArrayElements) throw BuiltinFailure(MsgId::BuiltinRangeError);
  array.elements.assign(static_cast<std::size_t>(total), *zero);
  call.result = ScriptValue::Array(std::move(array));
}

}  // namespace kobu
