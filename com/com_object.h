#pragma once
// An automation object held by a script value: the IDispatch reference that
// member paths call through.

#include <oaidl.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/value.h"
#include "platform/win32/unique_handle.h"

namespace kobu::com {

class ComObject final : public ScriptObject {
 public:
  explicit ComObject(platform::win32::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  IDispatch* Dispatch() const { return dispatch_.get(); }
  // Two references to one object show the same number.
  std::uintptr_t Identity() const override { return reinterpret_cast<std::uintptr_t>(dispatch_.get()); }

  // Member ids by the name as written. An object keeps the id it gave a name
  // for as long as it lives, so a loop reading OBJ.Count asks for it once;
  // names it did not know are not kept (an object may learn new ones). Only
  // the thread that holds the engine lock touches an object's ids.
  bool KnownId(std::u16string_view name, DISPID& id) const {
    for (const auto& [known, value] : ids_) {
      if (known == name) {
        id = value;
        return true;
      }
    }
    return false;
  }
  void KeepId(std::u16string_view name, DISPID id) const {
    if (ids_.size() < kMaxIds) ids_.emplace_back(name, id);
  }

 private:
  static constexpr std::size_t kMaxIds = 64;
  platform::win32::ComPtr<IDispatch> dispatch_;
  mutable std::vector<std::pair<std::u16string, DISPID>> ids_;
};

// The automation object of an object value, nullptr for anything else.
inline const ComObject* ComObjectOf(const ScriptValue& value) {
  if (!value.IsObject() || !value.ObjectValue()) return nullptr;
  return dynamic_cast<const ComObject*>(value.ObjectValue().get());
}

// The dispatch interface of an object value, nullptr for anything else.
inline IDispatch* DispatchOf(const ScriptValue& value) {
  const ComObject* object = ComObjectOf(value);
  return object ? object->Dispatch() : nullptr;
}

}  // namespace kobu::com
