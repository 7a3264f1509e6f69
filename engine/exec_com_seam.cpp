// FIXME: stands in for the COM layer's property assignment until it exists;
// every member path fails the way a failing COM write does.
#include <string>

#include "engine/engine.h"

namespace kobu {

void TUScript::ComPut(std::u16string_view path, const ScriptValue& value, THensuFmt& frame) {
  if (CheckMode) return;
  ComErrorFlag = true;
  if (ComErrorIgnore) return;
  std::u16string message(Msg(MsgId::EvalComUnavailable));
  message += path;
  ReportError(message, &frame);
}

}  // namespace kobu
