/*
 * Reads, calls and assigns member paths of automation objects through IDispatch for the script
 * engine. Get walks a path segment by segment through ReadPath and GetMember. Call and Put split
 * off the last segment, resolve the object before it (or the WITH target), look up the member's
 * ids, and build Invoke's argument slots in reverse order. Every Invoke runs inside a
 * MainBusyScope that sets the engine's MainBusy flag. A failure goes through ReportComFailure and
 * gives kFailedValue, or nothing from Put.
 */
#include "com/com_bridge.h"

#include <ole2.h>
#include <windows.h>

#include "com/com_object.h"
#include "com/member_path.h"
#include "com/variant.h"
#include "engine/engine.h"
#include "engine/name_list.h"
#include "engine/text_util.h"

namespace kobu::com {
namespace {

constexpr std::int32_t kFailedValue = -999999;
constexpr std::size_t kMaxArguments = 16;
constexpr std::size_t kMaxNamedArguments = 15;

// Marks the main thread as inside a COM call while a server runs, so that a
// script thread does not hand it work it cannot take (see TUScript::MainBusy).
class MainBusyScope {
 public:
  // The scope is active only on the main thread when the flag is not yet set. A nested scope
  // therefore leaves the flag alone on exit, and only the outermost scope clears it.
  explicit MainBusyScope(TUScript& engine) : engine_(engine), active_(engine.OnMainThread() && !engine.MainBusy) {
    if (active_) engine_.MainBusy = true;
  }
  ~MainBusyScope() {
    if (active_) engine_.MainBusy = false;
  }
  // A copy would clear the flag twice.
  MainBusyScope(const MainBusyScope&) = delete;
  MainBusyScope& operator=(const MainBusyScope&) = delete;

 private:
  TUScript& engine_;
  bool active_;
};

ComFailure Failure(HRESULT code, std::u16string_view member = {}) {
  ComFailure failure;
  failure.code = code;
  failure.member = member;
  return failure;
}

// The object a value holds, or a failure naming what was not an object.
const ComObject* RequireObject(const ScriptValue& value, std::u16string_view what, ComFailure& failure) {
  if (const ComObject* object = ComObjectOf(value)) return object;
  failure = Failure(static_cast<HRESULT>(0x800A01A8), what);
  return nullptr;
}

// Evaluates index arguments into Invoke's order (last first).
bool EvaluateIndexes(TUScript& engine, THensuFmt& frame, const std::u16string& list, CallArguments& arguments,
                     ComFailure& failure) {
  const std::vector<std::u16string> texts = SplitArguments(list);
  if (texts.size() > kMaxArguments) {
    failure = Failure(DISP_E_BADPARAMCOUNT);
    return false;
  }
  // Slots are filled from the end: for "(1, 2)", slot 1 holds 1 and slot 0 holds 2.
  arguments.slots.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    VARIANT& slot = arguments.slots[texts.size() - 1 - i];
    VariantInit(&slot);
    bool failed = false;
    const ScriptValue value = engine.Evaluate(texts[i], frame, &failed);
    // An evaluation error stops here with the slots filled so far left in arguments.
    if (failed || engine.RunFailed) return false;
    ArgumentToVariant(value, slot);
  }
  return true;
}

bool GetMember(TUScript& engine, THensuFmt& frame, const ScriptValue& object, std::u16string_view segmentText,
               ScriptValue& value, ComFailure& failure) {
  const MemberSegment segment = ParseSegment(segmentText);
  const ComObject* target = RequireObject(object, segment.name, failure);
  if (target == nullptr) return false;
  CallArguments arguments;
  if (segment.hasArguments && !EvaluateIndexes(engine, frame, segment.arguments, arguments, failure)) return false;
  DISPID id = DISPID_UNKNOWN;
  if (!LookupName(*target, segment.name, id, failure)) return false;
  Variant result;
  // Method-or-get: servers differ in which of the two a member written as
  // Name or Name(1) is, and some reject a get of a method.
  MainBusyScope busy(engine);
  if (!InvokeDispatch(target->Dispatch(), id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, result.get(),
                      failure)) {
    // The failure is tagged with the segment name so the report says which member failed.
    failure.member = segment.name;
    return false;
  }
  value = VariantToValue(*result);
  return true;
}

void Report(TUScript& engine, THensuFmt& frame, const ComFailure& failure) { ReportComFailure(engine, frame, failure); }

}  // namespace

void ReportComFailure(TUScript& engine, THensuFmt& frame, const ComFailure& failure) {
  // The flag is set even when errors are ignored, so a script can test it. A run that has already
  // failed gets no second message.
  engine.ComErrorFlag = true;
  if (engine.ComErrorIgnore || engine.RunFailed) return;
  std::u16string message(engine.Msg(MsgId::ComErrorPrefix));
  message += u':';
  message += FailureText(engine, failure);
  engine.ReportError(message, &frame);
}

bool ReadPath(TUScript& engine, std::u16string_view path, THensuFmt& frame, ScriptValue& value, ComFailure& failure) {
  path = TrimBlanks(path);
  // For "XL.Sheets(1).Name" the base is "XL", followed by the segments "Sheets(1)" and "Name".
  const std::vector<std::size_t> periods = TopLevelPeriods(path);
  // The base is the text before the first period: a variable, or (empty) the WITH target.
  if (path.starts_with(u'.')) {
    value = frame.withTarget;
  } else {
    const std::size_t end = periods.empty() ? path.size() : periods[0];
    bool failed = false;
    value = engine.Evaluate(path.substr(0, end), frame, &failed);
    if (failed || engine.RunFailed) {
      failure = Failure(E_FAIL);
      return false;
    }
  }
  for (std::size_t k = 0; k < periods.size(); ++k) {
    const std::size_t from = periods[k] + 1;
    const std::size_t to = k + 1 < periods.size() ? periods[k + 1] : path.size();
    ScriptValue next;
    if (!GetMember(engine, frame, value, path.substr(from, to - from), next, failure)) return false;
    value = std::move(next);
  }
  return true;
}

ScriptValue Win32ComBridge::Get(TUScript& engine, std::u16string_view path, THensuFmt& frame) {
  ScriptValue value;
  ComFailure failure;
  if (ReadPath(engine, path, frame, value, failure)) return value;
  // Failure during a failed run is not reported again, but the failure value is still returned.
  if (!engine.RunFailed) Report(engine, frame, failure);
  return ScriptValue::Int32(kFailedValue);
}

ScriptValue Win32ComBridge::Call(TUScript& engine, std::u16string_view pathText, THensuFmt& frame) {
  std::u16string_view path = TrimBlanks(pathText);
  const std::vector<std::size_t> periods = TopLevelPeriods(path);
  ComFailure failure;
  // A path without a period has no member to call.
  if (periods.empty()) {
    Report(engine, frame, Failure(DISP_E_UNKNOWNNAME, path));
    return ScriptValue::Int32(kFailedValue);
  }
  // The last period splits the object path from the called member. At position 0 the member
  // belongs to the WITH target.
  const std::size_t period = periods.back();
  const std::u16string_view memberText = path.substr(period + 1);
  const MemberSegment segment = ParseSegment(memberText);
  ScriptValue object;
  if (period == 0) {
    object = frame.withTarget;
  } else if (!ReadPath(engine, path.substr(0, period), frame, object, failure)) {
    if (!engine.RunFailed) Report(engine, frame, failure);
    return ScriptValue::Int32(kFailedValue);
  }
  const ComObject* target = RequireObject(object, segment.name, failure);
  if (target == nullptr) {
    Report(engine, frame, failure);
    return ScriptValue::Int32(kFailedValue);
  }
  IDispatch* dispatch = target->Dispatch();

  // Arguments: empty ones are omitted parameters, "VAR x" goes by reference,
  // "name := value" is named.
  std::vector<std::u16string> texts =
      segment.hasArguments ? SplitArguments(segment.arguments) : std::vector<std::u16string>{};
  // names[0] is the member and the named arguments follow in order. The ids come back in the same
  // order, so ids[i + 1] belongs to named[i].
  std::vector<std::u16string> names{std::u16string(segment.name)};
  std::vector<ScriptValue> positional;
  std::vector<std::u16string> referenceNames;  // per positional argument; empty when by value
  std::vector<ScriptValue> named;
  for (const std::u16string& text : texts) {
    // A stop request or failed run is checked before each argument is evaluated.
    if (engine.StopLevel > 0 || engine.RunFailed) return ScriptValue::Int32(kFailedValue);
    std::u16string name;
    std::u16string valueText;
    if (text.empty()) {
      // An omitted argument keeps its position with a marker value, so later positional arguments
      // do not shift.
      positional.push_back(ScriptValue::Wide(u"__EMPTYPARAM__"));
      referenceNames.emplace_back();
    } else if (text.size() > 4 && ToUpperAscii(std::u16string_view(text).substr(0, 4)) == u"VAR ") {
      std::u16string variable(TrimBlanks(std::u16string_view(text).substr(4)));
      bool failed = false;
      positional.push_back(engine.Evaluate(variable, frame, &failed));
      if (failed) return ScriptValue::Int32(kFailedValue);
      referenceNames.push_back(std::move(variable));
    } else if (SplitNamedArgument(text, name, valueText)) {
      bool failed = false;
      named.push_back(engine.Evaluate(valueText, frame, &failed));
      if (failed) return ScriptValue::Int32(kFailedValue);
      // A trailing ':' left on the name is dropped before the lookup.
      if (name.ends_with(u':')) name.pop_back();
      names.push_back(std::move(name));
    } else {
      bool failed = false;
      positional.push_back(engine.Evaluate(text, frame, &failed));
      if (failed) return ScriptValue::Int32(kFailedValue);
      referenceNames.emplace_back();
    }
  }
  // At most 16 arguments in all, of which at most 15 may be named.
  if (positional.size() + named.size() > kMaxArguments || named.size() > kMaxNamedArguments) {
    Report(engine, frame, Failure(DISP_E_BADPARAMCOUNT, segment.name));
    return ScriptValue::Int32(kFailedValue);
  }
  std::vector<DISPID> ids(1, DISPID_UNKNOWN);
  // Named arguments' ids belong to the member, so they are asked for together.
  if (names.size() == 1 ? !LookupName(*target, names[0], ids[0], failure)
                        : !LookupNames(dispatch, names, ids, failure)) {
    Report(engine, frame, failure);
    return ScriptValue::Int32(kFailedValue);
  }

  // Invoke wants named arguments first and everything last-first.
  CallArguments arguments;
  // referenced is sized before any address is taken from it, because the by-reference slots point
  // into it and a later resize would move the elements.
  arguments.referenced.resize(positional.size());
  arguments.slots.resize(named.size() + positional.size());
  for (std::size_t i = 0; i < named.size(); ++i) {
    // Inserting at the front keeps namedIds[k] paired with slot k. With two named arguments,
    // named[0] goes to slot 1, named[1] to slot 0, and namedIds becomes ids[2], ids[1].
    ArgumentToVariant(named[i], arguments.slots[named.size() - 1 - i]);
    arguments.namedIds.insert(arguments.namedIds.begin(), ids[i + 1]);
  }
  for (std::size_t i = 0; i < positional.size(); ++i) {
    // Positional arguments fill the remaining slots from the end. With 2 named and 3 positional
    // arguments, positional 0 goes to slot 4 and positional 2 to slot 2.
    VARIANT& slot = arguments.slots[arguments.slots.size() - 1 - i];
    if (referenceNames[i].empty()) {
      ArgumentToVariant(positional[i], slot);
    } else {
      ArgumentToVariant(positional[i], arguments.referenced[i]);
      VariantInit(&slot);
      // The server may write through this pointer, and the value is copied back into the variable
      // after the call.
      slot.vt = VT_BYREF | VT_VARIANT;
      slot.pvarVal = &arguments.referenced[i];
    }
  }

  Variant result;
  bool ok = false;
  {
    MainBusyScope busy(engine);
    // A bare member without parentheses is first tried as a method alone. If that fails, its
    // result and failure are discarded and the member is tried again as method-or-get.
    if (!segment.hasArguments && texts.empty()) {
      ok = InvokeDispatch(dispatch, ids[0], DISPATCH_METHOD, arguments, result.get(), failure);
      if (!ok) {
        VariantClear(result.get());
        failure = {};
      }
    }
    if (!ok)
      ok = InvokeDispatch(dispatch, ids[0], DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, result.get(), failure);
  }
  if (!ok) {
    failure.member = segment.name;
    Report(engine, frame, failure);
    return ScriptValue::Int32(kFailedValue);
  }
  // A server told to quit may take a moment to go: wait until it stops answering.
  if (texts.empty() && ToUpperAscii(segment.name) == u"QUIT") {
    std::vector<DISPID> probe;
    ComFailure ignored;
    // Up to 21 rounds of a 20 ms sleep and pumping, ending early once a name lookup fails,
    // followed by one more round.
    for (int round = 0; round < 21; ++round) {
      engine.Sleep(20);
      engine.PumpMessages(20);
      if (!LookupNames(dispatch, {u"name"}, probe, ignored)) break;
    }
    engine.Sleep(20);
    engine.PumpMessages(20);
  }
  for (std::size_t i = 0; i < positional.size(); ++i) {
    if (referenceNames[i].empty()) continue;
    // Variables passed with VAR take the values the server left in their slots.
    engine.SetValue(referenceNames[i], VariantToValue(arguments.referenced[i]), false, false, frame);
  }
  return VariantToValue(*result);
}

void Win32ComBridge::Put(TUScript& engine, std::u16string_view pathText, const ScriptValue& value, THensuFmt& frame) {
  std::u16string_view path = TrimBlanks(pathText);
  const std::vector<std::size_t> periods = TopLevelPeriods(path);
  ComFailure failure;
  if (periods.empty()) {
    Report(engine, frame, Failure(DISP_E_UNKNOWNNAME, path));
    return;
  }
  const std::size_t period = periods.back();
  const MemberSegment segment = ParseSegment(path.substr(period + 1));
  ScriptValue object;
  if (period == 0) {
    object = frame.withTarget;
  } else if (!ReadPath(engine, path.substr(0, period), frame, object, failure)) {
    if (!engine.RunFailed) Report(engine, frame, failure);
    return;
  }
  const ComObject* target = RequireObject(object, segment.name, failure);
  if (target == nullptr) {
    Report(engine, frame, failure);
    return;
  }
  IDispatch* dispatch = target->Dispatch();
  DISPID id = DISPID_UNKNOWN;
  if (!LookupName(*target, segment.name, id, failure)) {
    Report(engine, frame, failure);
    return;
  }
  // A boolean (TRUE, FALSE or the VT_BOOL kind) goes to the server as an integer.
  const bool boolean = value.Kind() == ValueKind::Int16 || value.Kind() == ValueKind::Boolean;
  const ScriptValue assigned = boolean ? ScriptValue::Int32(static_cast<std::int32_t>(value.IntegerValue())) : value;
  const auto attempt = [&](IDispatch* target, DISPID member, const std::u16string* indexes, WORD flags) {
    CallArguments arguments;
    if (indexes != nullptr && !EvaluateIndexes(engine, frame, *indexes, arguments, failure)) return false;
    // The new value is the named DISPID_PROPERTYPUT argument: first in the list.
    arguments.slots.insert(arguments.slots.begin(), VARIANT{});
    ValueToVariant(assigned, arguments.slots[0]);
    arguments.namedIds.push_back(DISPID_PROPERTYPUT);
    MainBusyScope busy(engine);
    return InvokeDispatch(target, member, flags, arguments, nullptr, failure);
  };
  const std::u16string* indexes = segment.hasArguments ? &segment.arguments : nullptr;
  bool ok = false;
  // An object value is tried as a reference assignment first, and a plain assignment follows if
  // that fails.
  if (value.IsObject()) ok = attempt(dispatch, id, indexes, DISPATCH_PROPERTYPUTREF);
  if (!ok && !engine.RunFailed) ok = attempt(dispatch, id, indexes, DISPATCH_PROPERTYPUT);
  if (!ok && indexes != nullptr && !engine.RunFailed) {
    // Cells(1, 2) = 5: the indexed member is an object whose default value takes it.
    ScriptValue indexed;
    ComFailure ignored;
    // This lookup's failure is ignored, so a failed fallback reports the failure of the earlier
    // attempt.
    if (GetMember(engine, frame, object, path.substr(period + 1), indexed, ignored)) {
      if (IDispatch* inner = DispatchOf(indexed)) ok = attempt(inner, DISPID_VALUE, nullptr, DISPATCH_PROPERTYPUT);
    }
  }
  // The failure reported is the one the last attempt left.
  if (!ok && !engine.RunFailed) {
    failure.member = segment.name;
    Report(engine, frame, failure);
  }
}

}  // namespace kobu::com
