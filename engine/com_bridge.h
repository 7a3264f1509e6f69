#pragma once
// The engine's door to automation objects: member paths such as
// OBJ.Item(1).Name are read, called and assigned through the COM layer, which
// the application plugs in. The engine has already handled the syntax check
// (CheckMode) before it calls through here.
//
// A bridge handles its own failures the way the language defines them: it sets
// the engine's COM error flag, reports "COM_Error" unless COM_ERR_IGN is in
// force, and a failed read or call yields the integer -999999.

#include <string_view>

namespace kobu {

class TUScript;
struct THensuFmt;
class ScriptValue;

class ComBridge {
 public:
  virtual ~ComBridge() = default;

  virtual ScriptValue Get(TUScript& engine, std::u16string_view path, THensuFmt& frame) = 0;
  // A method call with its argument list, as written: OBJ.Open(1, "x").
  virtual ScriptValue Call(TUScript& engine, std::u16string_view path, THensuFmt& frame) = 0;
  virtual void Put(TUScript& engine, std::u16string_view path, const ScriptValue& value, THensuFmt& frame) = 0;
};

// The bridge of a build without COM (the native build, tests): every member
// path fails as a failing COM access does, saying that COM is not available.
class UnavailableComBridge final : public ComBridge {
 public:
  ScriptValue Get(TUScript& engine, std::u16string_view path, THensuFmt& frame) override;
  ScriptValue Call(TUScript& engine, std::u16string_view path, THensuFmt& frame) override;
  void Put(TUScript& engine, std::u16string_view path, const ScriptValue& value, THensuFmt& frame) override;
};

}  // namespace kobu
