// FIXME: stands in for the COM layer until it exists; every member path fails
// the way a failing COM read does.
#include <string>

#include "engine/engine.h"

namespace kobu {

ScriptValue TUScript::ComGet(std::u16string_view path, THensuFmt& frame) {
  if (CheckMode) return ScriptValue::Int32(1);
  std::u16string message(Msg(MsgId::EvalComUnavailable));
  message += path;
  ReportError(message, &frame);
  return ScriptValue::Int32(-999999);
}

}  // namespace kobu
