#pragma once
// An automation object held by a script value: the IDispatch reference that
// member paths call through.

#include <oaidl.h>

#include "engine/value.h"
#include "platform/win32/unique_handle.h"

namespace kobu::com {

class ComObject final : public ScriptObject {
 public:
  explicit ComObject(platform::win32::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  IDispatch* Dispatch() const { return dispatch_.get(); }
  // Two references to one object show the same number.
  std::uintptr_t Identity() const override { return reinterpret_cast<std::uintptr_t>(dispatch_.get()); }

 private:
  platform::win32::ComPtr<IDispatch> dispatch_;
};

// The dispatch interface of an object value, nullptr for anything else.
inline IDispatch* DispatchOf(const ScriptValue& value) {
  if (!value.IsObject() || !value.ObjectValue()) return nullptr;
  const auto* object = dynamic_cast<const ComObject*>(value.ObjectValue().get());
  return object ? object->Dispatch() : nullptr;
}

}  // namespace kobu::com
