#include "engine/eval_names.h"

#include <atomic>
#include <utility>

#include "engine/engine.h"
#include "engine/script_path.h"
#include "engine/variables.h"

namespace kobu {
namespace {

// A slot hint is the kind in the top bits and the slot number below them.
constexpr std::int32_t kNoHint = -1;
constexpr int kHintKindShift = 28;
constexpr std::int32_t kHintSlotMask = (1 << kHintKindShift) - 1;
enum HintKind : std::int32_t { kLocalHint = 0, kGlobalHint = 1, kTrueHint = 2, kFalseHint = 3 };

std::int32_t MakeHint(HintKind kind, int slot) {
  if (slot < 0 || slot > kHintSlotMask) return kNoHint;
  return (static_cast<std::int32_t>(kind) << kHintKindShift) | slot;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 0x20);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 0x20);
    if (x != y) return false;
  }
  return true;
}

// Whether the frame may have a variable of this name. Small frames are scanned
// without building a lookup key; ignoring case makes the answer safe for name
// lists of either kind.
bool FrameMayHave(const THensuFmt& frame, std::u16string_view name) {
  constexpr int kScanLimit = 32;
  const NameList& names = frame.variableNames;
  if (names.Count() > kScanLimit) return names.Find(name) >= 0;
  for (const std::u16string& candidate : names.Names()) {
    if (EqualsIgnoringAsciiCase(candidate, name)) return true;
  }
  return false;
}

// Names are short: a plain loop beats a call to memcmp.
bool SameName(const std::u16string& stored, std::u16string_view name) {
  if (stored.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (stored[i] != name[i]) return false;
  }
  return true;
}

const ScriptValue* ScalarAt(const THensuFmt& frame, int slot, std::u16string_view name) {
  if (slot >= frame.VariableCount() || !SameName(frame.variableNames.At(slot), name)) return nullptr;
  const auto index = static_cast<std::size_t>(slot);
  if (!frame.variableBounds[index].empty() || frame.variableValues[index].empty()) return nullptr;
  return &frame.variableValues[index][0];
}

bool RunsPlainFunction(const TUScript& engine, const THensuFmt& frame) {
  return &frame != &engine.GlobalFrame && frame.module.empty();
}

const ScriptValue* ReadByHint(const TUScript& engine, const THensuFmt& frame, std::u16string_view name,
                              std::int32_t hint) {
  static const ScriptValue kTrue = ScriptValue::Bool(true);
  static const ScriptValue kFalse = ScriptValue::Bool(false);
  const int slot = hint & kHintSlotMask;
  switch (hint >> kHintKindShift) {
    case kLocalHint:
      return ScalarAt(frame, slot, name);
    case kGlobalHint:
      if (!RunsPlainFunction(engine, frame) || FrameMayHave(frame, name)) return nullptr;
      return ScalarAt(engine.GlobalFrame, slot, name);
    case kTrueHint:
    case kFalseHint:
      if (FrameMayHave(frame, name)) return nullptr;
      return (hint >> kHintKindShift) == kTrueHint ? &kTrue : &kFalse;
    default:
      return nullptr;
  }
}

// Where the variable layer finds the name: the frame, else (outside module
// functions, where no qualification applies) a global, else TRUE or FALSE.
std::int32_t FindHint(TUScript& engine, THensuFmt& frame, std::u16string_view name) {
  const VariableRef ref = FindVariable(engine, name, frame);
  if (ref) {
    if (!IsScalar(ref) || !SlotNames(ref, name)) return kNoHint;
    if (ref.frame == &frame) return MakeHint(kLocalHint, ref.slot);
    return RunsPlainFunction(engine, frame) ? MakeHint(kGlobalHint, ref.slot) : kNoHint;
  }
  if (name == u"TRUE") return MakeHint(kTrueHint, 0);
  if (name == u"FALSE") return MakeHint(kFalseHint, 0);
  return kNoHint;
}

// The variable slot that a hint of a variable kind names, checked as for
// reading; null for TRUE and FALSE, which are no storage.
ScriptValue* WritableByHint(TUScript& engine, THensuFmt& frame, std::u16string_view name, std::int32_t hint) {
  switch (hint >> kHintKindShift) {
    case kLocalHint:
    case kGlobalHint:
      return const_cast<ScriptValue*>(ReadByHint(engine, frame, name, hint));
    default:
      return nullptr;
  }
}

// A simple name that is a plain variable of the frame or a visible global:
// its value without parsing the name for indexes (GetValue's first step).
// Null for anything else, which then takes the full lookup.
const ScriptValue* FindScalar(TUScript& engine, THensuFmt& frame, std::u16string_view name, NameClass nameClass) {
  if (nameClass != NameClass::Simple || engine.RunFailed.load(std::memory_order_relaxed)) return nullptr;
  return FindScalarValue(engine, name, frame);
}

}  // namespace

const ScriptValue* PeekExpressionName(const TUScript& engine, const THensuFmt& frame, EvalName& name) {
  if (name.nameClass != NameClass::Simple || engine.CheckMode || engine.RunFailed.load(std::memory_order_relaxed)) {
    return nullptr;
  }
  const std::int32_t known = std::atomic_ref<std::int32_t>(name.slotHint).load(std::memory_order_relaxed);
  return known == kNoHint ? nullptr : ReadByHint(engine, frame, name.text, known);
}

void ReadExpressionName(TUScript& engine, THensuFmt& frame, std::u16string_view name, NameClass nameClass,
                        ScriptValue& value) {
  if (nameClass == NameClass::Dotted && !IsScriptPath(engine, frame, name)) {
    value = engine.ComGet(name, frame);
  } else if (engine.CheckMode) {
    value = engine.CheckNameRead(name, frame);
  } else if (const ScriptValue* scalar = FindScalar(engine, frame, name, nameClass)) {
    value = *scalar;
  } else {
    value = engine.GetValue(name, frame);
  }
}

void ReadExpressionName(TUScript& engine, THensuFmt& frame, EvalName& name, ScriptValue& value) {
  if (name.nameClass != NameClass::Simple || engine.CheckMode) {
    ReadExpressionName(engine, frame, name.text, name.nameClass, value);
    return;
  }
  if (const ScriptValue* known = PeekExpressionName(engine, frame, name)) {
    value = *known;
    return;
  }
  // GetValue reads nothing once the run has failed; neither does a hint.
  const std::int32_t pc = frame.pc;
  value = engine.GetValue(name.text, frame);
  if (!engine.RunFailed.load(std::memory_order_relaxed) && frame.pc == pc) {
    std::atomic_ref<std::int32_t>(name.slotHint).store(FindHint(engine, frame, name.text), std::memory_order_relaxed);
  }
}

void WriteExpressionName(TUScript& engine, THensuFmt& frame, EvalName& name, ScriptValue value) {
  if (name.nameClass == NameClass::Simple && !engine.CheckMode && !engine.RunFailed.load(std::memory_order_relaxed)) {
    const std::int32_t known = std::atomic_ref<std::int32_t>(name.slotHint).load(std::memory_order_relaxed);
    if (known != kNoHint) {
      if (ScriptValue* slot = WritableByHint(engine, frame, name.text, known)) {
        *slot = std::move(value);
        return;
      }
    }
  }
  engine.SetValue(name.text, value, /*flat=*/false, /*noAutoDeclare=*/false, frame);
  if (name.nameClass == NameClass::Simple && !engine.RunFailed.load(std::memory_order_relaxed)) {
    std::atomic_ref<std::int32_t>(name.slotHint).store(FindHint(engine, frame, name.text), std::memory_order_relaxed);
  }
}

}  // namespace kobu
