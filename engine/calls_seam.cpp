// FIXME: stands in for the call dispatcher until user functions, built-ins and
// DLL calls exist; every call is reported as one that cannot be made.
#include <string>

#include "engine/engine.h"

namespace kobu {

ScriptValue TUScript::CallByText(std::u16string_view callText, THensuFmt& frame, bool& failed) {
  failed = true;
  const std::u16string_view name = callText.substr(0, callText.find(u'('));
  std::u16string message(Msg(MsgId::EvalCallUnavailable));
  message += name;
  ReportError(message, &frame);
  return ScriptValue::Int32(0);
}

}  // namespace kobu
