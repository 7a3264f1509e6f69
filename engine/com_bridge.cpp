/*
 * Routes the engine's member reads, calls and assignments to whichever bridge UseComBridge
 * installed, and supplies a fallback bridge that fails every path as a COM failure does. In
 * CheckMode the engine methods skip the bridge: reads and calls answer 1, and assignments do
 * nothing.
 */
#include "engine/com_bridge.h"

#include <string>

#include "engine/engine.h"

namespace kobu {

namespace {

// A member path that cannot be served fails as a failing COM access does.
ScriptValue Unavailable(TUScript& engine, std::u16string_view path, THensuFmt& frame) {
  // The flag is set even when errors are ignored, so the script can still test it afterwards; the
  // value -999999 comes back either way.
  engine.ComErrorFlag = true;
  if (engine.ComErrorIgnore) return ScriptValue::Int32(-999999);
  std::u16string message(engine.Msg(MsgId::EvalComUnavailable));
  message += path;
  engine.ReportError(message, &frame);
  return ScriptValue::Int32(-999999);
}

}  // namespace

ScriptValue UnavailableComBridge::Get(TUScript& engine, std::u16string_view path, THensuFmt& frame) {
  return Unavailable(engine, path, frame);
}

ScriptValue UnavailableComBridge::Call(TUScript& engine, std::u16string_view path, THensuFmt& frame) {
  return Unavailable(engine, path, frame);
}

void UnavailableComBridge::Put(TUScript& engine, std::u16string_view path, const ScriptValue&, THensuFmt& frame) {
  Unavailable(engine, path, frame);
}

void TUScript::UseComBridge(std::unique_ptr<ComBridge> bridge) {
  // A null bridge falls back to the unavailable one, so this call never leaves com_ null.
  com_ = bridge ? std::move(bridge) : std::make_unique<UnavailableComBridge>();
}

ScriptValue TUScript::ComGet(std::u16string_view path, THensuFmt& frame) {
  if (CheckMode) return ScriptValue::Int32(1);
  return com_->Get(*this, path, frame);
}

ScriptValue TUScript::ComCall(std::u16string_view path, THensuFmt& frame) {
  if (CheckMode) return ScriptValue::Int32(1);
  return com_->Call(*this, path, frame);
}

void TUScript::ComPut(std::u16string_view path, const ScriptValue& value, THensuFmt& frame) {
  if (CheckMode) return;
  com_->Put(*this, path, value, frame);
}

}  // namespace kobu
