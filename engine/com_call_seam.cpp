// FIXME: stands in for the COM layer's method call until it exists; every
// member call fails the way a failing COM call does.
#include <string>

#include "engine/engine.h"

namespace kobu {

ScriptValue TUScript::ComCall(std::u16string_view path, THensuFmt& frame) {
  if (CheckMode) return ScriptValue::Int32(1);
  ComErrorFlag = true;
  if (ComErrorIgnore) return ScriptValue::Int32(-999999);
  std::u16string message(Msg(MsgId::EvalComUnavailable));
  message += path;
  ReportError(message, &frame);
  return ScriptValue::Int32(-999999);
}

}  // namespace kobu
