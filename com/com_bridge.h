#pragma once
// The COM bridge of the Win32 build: member paths of automation objects read,
// called and assigned through IDispatch (late binding, the user's locale).

#include <string_view>

#include "com/dispatch.h"
#include "engine/com_bridge.h"

namespace kobu::com {

class Win32ComBridge final : public ComBridge {
 public:
  ScriptValue Get(TUScript& engine, std::u16string_view path, THensuFmt& frame) override;
  ScriptValue Call(TUScript& engine, std::u16string_view path, THensuFmt& frame) override;
  void Put(TUScript& engine, std::u16string_view path, const ScriptValue& value, THensuFmt& frame) override;
};

// A failing COM access: sets the COM error flag and, unless COM_ERR_IGN is in
// force, reports "COM_Error:" with the failure's text.
void ReportComFailure(TUScript& engine, THensuFmt& frame, const ComFailure& failure);

// Reads a member path without reporting: false with the failure.
bool ReadPath(TUScript& engine, std::u16string_view path, THensuFmt& frame, ScriptValue& value, ComFailure& failure);

}  // namespace kobu::com
