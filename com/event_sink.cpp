/*
 * Implements an event sink as a bare IDispatch. Connect advises the object's connection point,
 * Register maps dispatch ids to script procedures, and Invoke turns each fired event into a
 * CallEvent with the converted parameters, then writes by-reference parameters back. Disconnect
 * unadvises and drops the object and the registrations, after which Invoke ignores every call. The
 * reference count starts at one for the creator, and the sink deletes itself when the count
 * reaches zero.
 */
#include "com/event_sink.h"

#include <ole2.h>

#include <algorithm>

#include "com/variant.h"
#include "engine/engine.h"

namespace kobu::com {

TEventSink::TEventSink(TUScript& engine, platform::win32::ComPtr<IDispatch> object, const IID& eventInterface)
    : engine_(engine), object_(std::move(object)), interface_(eventInterface) {}

// Returns the first failing HRESULT: the object must expose IConnectionPointContainer and have a
// point for the interface. On success, cookie_ identifies the advise for Disconnect.
HRESULT TEventSink::Connect() {
  platform::win32::ComPtr<IConnectionPointContainer> container;
  HRESULT code = object_.As(container);
  if (FAILED(code)) return code;
  code = container->FindConnectionPoint(interface_, point_.put());
  if (FAILED(code)) return code;
  return point_->Advise(static_cast<IDispatch*>(this), &cookie_);
}

// May run more than once. A cookie of 0 marks that no advise is outstanding, so a second call only
// clears state.
void TEventSink::Disconnect() {
  if (point_ && cookie_ != 0) point_->Unadvise(cookie_);
  cookie_ = 0;
  point_.reset();
  object_.reset();
  members_.clear();
  definitions_.clear();
}

// members_ and definitions_ are parallel vectors, and a repeated id replaces its procedure instead
// of adding a second entry.
void TEventSink::Register(DISPID member, std::int32_t definition) {
  const auto found = std::find(members_.begin(), members_.end(), member);
  if (found != members_.end()) {
    definitions_[static_cast<std::size_t>(found - members_.begin())] = definition;
    return;
  }
  members_.push_back(member);
  definitions_.push_back(definition);
}

bool TEventSink::Serves(IDispatch* object, const IID& eventInterface) const {
  return object_.get() == object && IsEqualIID(interface_, eventInterface);
}

// Answers to IUnknown, IDispatch and the event interface with the same IDispatch pointer, so the
// source can query for its own interface.
HRESULT TEventSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, interface_)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TEventSink::AddRef() { return ++references_; }

// Deletes the sink when the last reference goes; the private destructor means release must go
// through here.
ULONG TEventSink::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT TEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}
HRESULT TEventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

// Unregistered ids and a disconnected sink are acknowledged with S_OK and do nothing.
HRESULT TEventSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) {
  const auto found = std::find(members_.begin(), members_.end(), member);
  if (found == members_.end() || !object_) return S_OK;
  const std::int32_t definition = definitions_[static_cast<std::size_t>(found - members_.begin())];
  const UINT count = parameters ? parameters->cArgs : 0;
  std::vector<ScriptValue> values;
  values.reserve(count);
  for (UINT i = 0; i < count; ++i) values.push_back(VariantToValue(parameters->rgvarg[i]));
  // The interface delivers the parameters last-first; Excel and Word deliver
  // them the way their scripts have always seen them.
  if (!office_) std::reverse(values.begin(), values.end());
  // Keep this sink alive while the procedure runs: it may start a new run's cleanup.
  AddRef();
  engine_.CallEvent(definition, member, values);
  // Reverses the values back so that values[i] lines up with rgvarg[i] again for the write-back.
  if (!office_) std::reverse(values.begin(), values.end());
  // The procedure may change its parameters, and each by-reference slot receives the new value. A
  // VARIANT reference is replaced by a copy, a typed reference is converted to its type, and types
  // outside the switch are left as they were.
  for (UINT i = 0; i < count && i < values.size(); ++i) {
    VARIANT& slot = parameters->rgvarg[i];
    if ((slot.vt & VT_BYREF) == 0 || slot.byref == nullptr) continue;
    VARIANT converted;
    ValueToVariant(values[i], converted);
    if (slot.vt == (VT_BYREF | VT_VARIANT)) {
      VariantClear(slot.pvarVal);
      VariantCopy(slot.pvarVal, &converted);
    } else {
      // A typed reference (VARIANT_BOOL* cancel flags and the like): convert into its type.
      VARIANT typed;
      VariantInit(&typed);
      if (SUCCEEDED(VariantChangeType(&typed, &converted, 0, static_cast<VARTYPE>(slot.vt & ~VT_BYREF)))) {
        switch (slot.vt & ~VT_BYREF) {
          case VT_BOOL:
            *slot.pboolVal = typed.boolVal;
            break;
          case VT_I2:
            *slot.piVal = typed.iVal;
            break;
          case VT_I4:
            *slot.plVal = typed.lVal;
            break;
          case VT_R8:
            *slot.pdblVal = typed.dblVal;
            break;
          case VT_BSTR:
            SysFreeString(*slot.pbstrVal);
            *slot.pbstrVal = typed.bstrVal;
            // The BSTR now belongs to the caller's slot, so typed is emptied to keep VariantClear
            // from freeing it.
            typed.vt = VT_EMPTY;
            break;
          default:
            break;
        }
      }
      VariantClear(&typed);
    }
    VariantClear(&converted);
  }
  // Balances the AddRef above. This may delete the sink if a cleanup released it during the
  // procedure, so nothing after this touches members.
  Release();
  return S_OK;
}

}  // namespace kobu::com
