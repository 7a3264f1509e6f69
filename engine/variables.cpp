// Reading and writing script names: variables, array elements, hash table
// entries and the names that stand for fixed or frame values.

#include "engine/variables.h"

#include <array>
#include <cmath>
#include <exception>

#include "engine/text_util.h"
#include "engine/variable_messages.h"

namespace kobu {

namespace {

// The evaluated indexes of one access. Most names have one or two, which are
// kept without a heap allocation.
class IndexValues {
 public:
  ScriptValue* Prepare(std::size_t count) {
    count_ = static_cast<int>(count);
    // Up to two indexes use the inline array and more use the vector. data_ points into this
    // object's own storage, so an IndexValues must stay where it is after Prepare.
    if (count <= small_.size()) return data_ = small_.data();
    large_.resize(count);
    return data_ = large_.data();
  }
  const ScriptValue* data() const { return data_; }
  int size() const { return count_; }

 private:
  std::array<ScriptValue, 2> small_;
  std::vector<ScriptValue> large_;
  ScriptValue* data_ = small_.data();
  int count_ = 0;
};

// The value of a plain variable holding a whole number: what evaluating its
// name would give (no rounding or escapes apply), without the evaluator.
const ScriptValue* WholeNumberVariable(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  // In CheckMode no shortcut is taken and every index goes through the evaluator.
  if (engine.CheckMode) return nullptr;
  const ScriptValue* value = FindScalarValue(engine, name, frame);
  if (!value || !value->IsNumber()) return nullptr;
  const double number = value->NumberValue();
  // Only a whole number is returned: 3.0 takes the shortcut, while 2.5 returns null and goes
  // through the evaluator.
  return number == std::trunc(number) ? value : nullptr;
}

// Every index value of a name, in order. Plain integer literals and variables
// holding whole numbers skip the evaluator. False when an evaluation failed
// (it has reported why).
bool EvaluateIndexes(TUScript& engine, const ParsedIndexedName& parsed, THensuFmt& frame, IndexValues& values) {
  const std::vector<std::u16string_view>& texts = parsed.parts.indexes;
  ScriptValue* target = values.Prepare(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Literals were parsed once with the name, so only names that are not literals and not
    // shortcut-able variables reach Evaluate.
    if (parsed.isLiteral[i]) {
      target[i] = ScriptValue::Number(static_cast<double>(parsed.literals[i]));
      continue;
    }
    if (parsed.isSimpleName[i]) {
      if (const ScriptValue* whole = WholeNumberVariable(engine, texts[i], frame)) {
        target[i] = *whole;
        continue;
      }
    }
    bool failed = false;
    target[i] = engine.Evaluate(texts[i], frame, &failed);
    // The first failed evaluation stops the loop, and the caller then reads or writes nothing.
    if (failed || engine.RunFailed) return false;
  }
  return true;
}

std::u16string ExceptionText(TUScript& engine, MsgId prefix, const std::exception& error) {
  std::u16string message(engine.Msg(prefix));
  for (const char* p = error.what(); *p; ++p) message += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return message;
}

// ---- frame time (G_TIME_ values)

struct TimeParts {
  std::int64_t year, month, day, hour, minute, second, millisecond, weekday;
};

// A date-time counts days since 1899-12-30; its fraction is the time of day
// (taken as a magnitude, also before that date).
TimeParts DecodeFrameTime(double moment) {
  // A non-finite moment, or one more than 3.0e6 days from the epoch, is decoded as 0, which is
  // 1899-12-30 00:00:00.
  if (!std::isfinite(moment) || std::fabs(moment) > 3.0e6) moment = 0;
  std::int64_t days = static_cast<std::int64_t>(std::trunc(moment));
  // The time of day is the fraction's magnitude in milliseconds: -1.25 gives days -1 and ms
  // 21600000, which is 06:00 on 1899-12-29.
  std::int64_t ms = std::llround(std::fabs(moment - static_cast<double>(days)) * 86400000.0);
  // Rounding can reach a whole day, for example with a fraction of 0.9999999999, and that day is
  // carried into days.
  if (ms >= 86400000) {
    ms -= 86400000;
    ++days;
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  const std::int64_t z = days - 25569 + 719468;
  // Eras are 400-year cycles of 146097 days, and subtracting 146096 first makes the division round
  // down for negative z.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March (0 is March, 11 is February); 153 is the number of days in five
  // months of that cycle.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  TimeParts parts{};
  parts.day = dayOfYear - (153 * mp + 2) / 5 + 1;
  parts.month = mp < 10 ? mp + 3 : mp - 9;
  // January and February come at the end of a March-based year, so they belong to the next
  // calendar year.
  parts.year = yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0);
  parts.hour = ms / 3600000;
  parts.minute = ms / 60000 % 60;
  parts.second = ms / 1000 % 60;
  parts.millisecond = ms % 1000;
  // 1899-12-30 was a Saturday (6 with Sunday as 0).
  parts.weekday = ((days + 6) % 7 + 7) % 7;
  return parts;
}

// Keeps the lowest width digits, padded with zeros: 2024 with width 2 gives "24", and 7 gives
// "07".
ScriptValue Digits(std::int64_t number, int width) {
  std::u16string text;
  for (int i = 0; i < width; ++i) {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  }
  return ScriptValue::Wide(std::move(text));
}

// The value is narrowed to 16 bits.
ScriptValue Short(std::int64_t number) { return ScriptValue::Int16(static_cast<std::int16_t>(number)); }

using SpecialRead = ScriptValue (*)(const THensuFmt& frame);
struct SpecialName {
  std::u16string_view name;
  SpecialRead read;
};

// Every G_TIME_ read decodes frame.time again; nothing is cached between reads.
TimeParts FrameTime(const THensuFmt& frame) { return DecodeFrameTime(frame.time); }

// The names after the constants, in the order they are looked up.
constexpr SpecialName kSpecialNames[] = {
    {u"NULL", [](const THensuFmt&) { return ScriptValue::Null(); }},
    {u"NOTHING", [](const THensuFmt&) { return ScriptValue::Nothing(); }},
    {u"EMPTY", [](const THensuFmt&) { return ScriptValue(); }},
    {u"TRY_ERRMSG", [](const THensuFmt& f) { return ScriptValue::Wide(f.tryMessage); }},
    {u"TRY_ERRLINE", [](const THensuFmt& f) { return ScriptValue::Wide(f.tryLine); }},
    {u"G_IMG_X", [](const THensuFmt& f) { return ScriptValue::Int32(f.imageX); }},
    {u"G_IMG_Y", [](const THensuFmt& f) { return ScriptValue::Int32(f.imageY); }},
    {u"G_TIME_YY", [](const THensuFmt& f) { return Short(FrameTime(f).year); }},
    {u"G_TIME_MM", [](const THensuFmt& f) { return Short(FrameTime(f).month); }},
    {u"G_TIME_DD", [](const THensuFmt& f) { return Short(FrameTime(f).day); }},
    {u"G_TIME_HH", [](const THensuFmt& f) { return Short(FrameTime(f).hour); }},
    {u"G_TIME_NN", [](const THensuFmt& f) { return Short(FrameTime(f).minute); }},
    {u"G_TIME_SS", [](const THensuFmt& f) { return Short(FrameTime(f).second); }},
    {u"G_TIME_ZZ", [](const THensuFmt& f) { return Short(FrameTime(f).millisecond); }},
    {u"G_TIME_WW",
     [](const THensuFmt& f) { return ScriptValue::Int32(static_cast<std::int32_t>(FrameTime(f).weekday)); }},
    {u"G_TIME_YY4", [](const THensuFmt& f) { return Digits(FrameTime(f).year, 4); }},
    {u"G_TIME_YY2", [](const THensuFmt& f) { return Digits(FrameTime(f).year, 2); }},
    {u"G_TIME_MM2", [](const THensuFmt& f) { return Digits(FrameTime(f).month, 2); }},
    {u"G_TIME_DD2", [](const THensuFmt& f) { return Digits(FrameTime(f).day, 2); }},
    {u"G_TIME_HH2", [](const THensuFmt& f) { return Digits(FrameTime(f).hour, 2); }},
    {u"G_TIME_NN2", [](const THensuFmt& f) { return Digits(FrameTime(f).minute, 2); }},
    {u"G_TIME_SS2", [](const THensuFmt& f) { return Digits(FrameTime(f).second, 2); }},
    {u"G_TIME_ZZ2", [](const THensuFmt& f) { return Digits(FrameTime(f).millisecond, 3); }},
};

// Case is ignored for ASCII letters only; every other character must match exactly.
bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A private module global (MODULE.NAME) is visible only to its module's functions.
bool Accessible(std::u16string_view entry, const NameList* privateNames, const THensuFmt& frame) {
  // A name missing from the private list, or any name when there is no list, is visible. A private
  // entry is visible only when its text before the first period matches frame.module ignoring
  // case, so UTIL.COUNT is visible inside module util.
  if (!privateNames || !privateNames->Contains(entry)) return true;
  const std::size_t period = entry.find(u'.');
  return period != std::u16string_view::npos && !frame.module.empty() &&
         SameText(entry.substr(0, period), frame.module);
}

int FindAccessible(const NameList& list, const NameList* privateNames, std::u16string_view name,
                   const THensuFmt& frame) {
  // A name that is found but not accessible gives -1, as if it did not exist.
  const int position = list.Find(name);
  if (position < 0 || !Accessible(list.At(position), privateNames, frame)) return -1;
  return position;
}

}  // namespace

int TUScript::ResolveGlobal(std::u16string_view name, const THensuFmt& frame, GlobalTable table) const {
  const NameList* list = nullptr;
  const NameList* privateNames = nullptr;
  switch (table) {
    case GlobalTable::Variables:
      list = &GlobalFrame.variableNames;
      privateNames = &PrivateGlobalNames;
      break;
    case GlobalTable::Constants:
      list = &ConstNames;
      break;
    case GlobalTable::DllFunctions:
      list = &DllNames;
      break;
    case GlobalTable::TextBlocks:
      list = &TextBlockNames;
      break;
    case GlobalTable::HashTables:
      list = &GlobalFrame.hashNames;
      privateNames = &PrivateHashNames;
      break;
  }
  const std::size_t period = name.find(u'.');
  // The qualified form is tried first: ".X" with the WITH target "M" becomes "M.X", "THIS.X" in
  // module M becomes "M.X" (substr(4) keeps the period), and a plain "X" in module M becomes
  // "M.X". A name already written as "M.X" builds nothing here and is looked up as it stands.
  if (!frame.module.empty() || period != std::u16string_view::npos) {
    std::u16string qualified;
    if (period == 0) {
      // .NAME inside WITH: qualified by the WITH target when that names a module.
      if (!frame.withTarget.IsString()) return -1;
      qualified = ValueToText(frame.withTarget);
      qualified += name;
    } else if (name.size() > 5 && SameText(name.substr(0, 5), u"THIS.")) {
      qualified = frame.module;
      qualified += name.substr(4);
    } else if (period == std::u16string_view::npos) {
      qualified = frame.module;
      qualified += u'.';
      qualified += name;
    }
    if (!qualified.empty()) {
      const int position = FindAccessible(*list, privateNames, qualified, frame);
      if (position >= 0) return position;
    }
  }
  // If the qualified form did not match, the name is looked up exactly as written.
  return FindAccessible(*list, privateNames, name, frame);
}

bool ReadNamedValue(TUScript& engine, std::u16string_view name, THensuFmt& frame, ScriptValue& value) {
  // The first match wins, in this order. TRUE, FALSE and the special names are compared
  // case-sensitively with ==, unlike SameText.
  if (name == u"TRUE" || name == u"FALSE") {
    value = ScriptValue::Bool(name == u"TRUE");
    return true;
  }
  {
    const double number = engine.NumericConstant(name);
    if (number != kConstantNotFound) {
      value = ScriptValue::Number(number);
      return true;
    }
  }
  {
    std::u16string text = engine.TextConstant(name);
    // A text constant that is empty counts as not found, and the lookup continues.
    if (!text.empty()) {
      value = ScriptValue::Wide(std::move(text));
      return true;
    }
  }
  for (const SpecialName& special : kSpecialNames) {
    if (special.name == name) {
      value = special.read(frame);
      return true;
    }
  }
  int position = engine.ResolveGlobal(name, frame, GlobalTable::TextBlocks);
  if (position >= 0) {
    value = ScriptValue::Wide(engine.TextBlockTexts[static_cast<std::size_t>(position)]);
    return true;
  }
  position = engine.ResolveGlobal(name, frame, GlobalTable::Constants);
  // A constant name with no value at its position is skipped.
  if (position >= 0 && static_cast<std::size_t>(position) < engine.ConstValues.size()) {
    value = engine.ConstValues[static_cast<std::size_t>(position)];
    return true;
  }
  return false;
}

ScriptValue TUScript::GetValue(std::u16string_view name, THensuFmt& frame) {
  if (RunFailed) return ScriptValue::Int32(0);
  try {
    ParsedIndexedName spare;
    // spare lives for the whole call because parsed may refer to it.
    const ParsedIndexedName& parsed = ParsedNames.Get(name, spare, ParseIndexedName);
    const IndexedName& parts = parsed.parts;
    if (!parsed.valid) {
      ReportNotDefined(*this, TrimBlanks(name), frame);
      return ScriptValue::Int32(0);
    }
    IndexValues indexes;
    // A variable takes precedence: an indexed name is checked against hash tables only when no
    // variable of that name is found.
    const VariableRef ref = FindVariable(*this, parts.name, frame);
    if (ref) {
      if (!EvaluateIndexes(*this, parsed, frame, indexes)) return ScriptValue::Int32(0);
      return ReadVariable(*this, ref, parts.name, indexes.data(), indexes.size(), frame);
    }
    // A hash table is read only with brackets, so a bare table name falls through to the named
    // values and is reported if it is none of them.
    if (parts.hasBrackets) {
      if (TSZHash* table = FindHashTable(*this, parts.name, frame)) {
        if (!EvaluateIndexes(*this, parsed, frame, indexes)) return ScriptValue::Int32(0);
        return ReadHashTable(*this, *table, parts.name, indexes.data(), indexes.size(), frame);
      }
    }
    ScriptValue value;
    if (ReadNamedValue(*this, parts.name, frame, value)) return value;
    ReportNotDefined(*this, parts.name, frame);
  } catch (const std::exception& error) {
    ReportError(ExceptionText(*this, MsgId::VarGetFailure, error), &frame);
  }
  // Errors and caught exceptions both give the integer 0, after the message has been reported.
  return ScriptValue::Int32(0);
}

void TUScript::SetValue(std::u16string_view name, const ScriptValue& value, bool flat, bool noAutoDeclare,
                        THensuFmt& frame) {
  if (RunFailed) return;
  try {
    ParsedIndexedName spare;
    const ParsedIndexedName& parsed = ParsedNames.Get(name, spare, ParseIndexedName);
    const IndexedName& parts = parsed.parts;
    if (!parsed.valid) {
      ReportNotDefined(*this, TrimBlanks(name), frame);
      return;
    }
    IndexValues indexes;
    const VariableRef ref = FindVariable(*this, parts.name, frame);
    if (ref) {
      if (!EvaluateIndexes(*this, parsed, frame, indexes)) return;
      WriteVariable(*this, ref, parts.name, indexes.data(), indexes.size(), value, flat, frame);
      return;
    }
    if (parts.hasBrackets) {
      if (TSZHash* table = FindHashTable(*this, parts.name, frame)) {
        // Writing to a hash table needs exactly one index, so H[k, HASH_REMOVE] = v is reported.
        if (parts.indexes.size() != 1) {
          ReportPrefixedError(*this, MsgId::VarHashInvalidWrite, parts.name, frame);
          return;
        }
        if (!EvaluateIndexes(*this, parsed, frame, indexes)) return;
        WriteHashTable(*this, *table, parts.name, indexes.data(), 1, value, frame);
        return;
      }
    } else if (value.IsDouble() && value.NumberValue() == kHashRemoveAll) {
      if (TSZHash* table = FindHashTable(*this, parts.name, frame)) {
        table->Clear();
        return;
      }
    }
    // A name with a period (MODULE.NAME, .NAME, THIS.NAME) never becomes a new
    // local: it was meant to name something that exists.
    if (noAutoDeclare || parts.name.find(u'.') != std::u16string_view::npos) {
      ReportNotDefined(*this, parts.name, frame);
      return;
    }
    // An assignment can never create an array, so an unknown name with brackets is reported as an
    // undeclared array.
    if (parts.hasBrackets) {
      ReportSuffixedError(*this, parts.name, MsgId::VarUndeclaredArray, frame);
      return;
    }
    // With no bounds, AddVariable makes one element, so index [0] exists, and the new scalar is
    // local to this frame.
    const int slot = AddVariable(frame, parts.name, {});
    frame.variableValues[static_cast<std::size_t>(slot)][0] = value;
  } catch (const std::exception& error) {
    ReportError(ExceptionText(*this, MsgId::VarPutFailure, error), &frame);
  }
}

}  // namespace kobu
