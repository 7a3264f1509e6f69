#pragma once
// TEventSink: the dispatch interface an automation object calls when it fires
// events of one source interface; registered events run their script
// procedure through CallEvent with EVENT_ID and EVENT_PRM.

#include <oaidl.h>
#include <ocidl.h>

#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace kobu {
class TUScript;
}

namespace kobu::com {

class TEventSink final : public IDispatch {
 public:
  TEventSink(TUScript& engine, platform::win32::ComPtr<IDispatch> object, const IID& eventInterface);
  TEventSink(const TEventSink&) = delete;
  TEventSink& operator=(const TEventSink&) = delete;

  // Connects to the object's connection point for the interface.
  HRESULT Connect();
  // Disconnects and lets go of the object; the sink then ignores events.
  void Disconnect();
  // Registers (or replaces) the procedure of a dispatch id.
  void Register(DISPID member, std::int32_t definition);
  bool Serves(IDispatch* object, const IID& eventInterface) const;
  void SetOffice(bool office) { office_ = office; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 private:
  ~TEventSink() = default;

  TUScript& engine_;
  platform::win32::ComPtr<IDispatch> object_;
  IID interface_;
  DWORD cookie_ = 0;
  platform::win32::ComPtr<IConnectionPoint> point_;
  std::vector<DISPID> members_;
  std::vector<std::int32_t> definitions_;
  bool office_ = false;
  ULONG references_ = 1;
};

}  // namespace kobu::com
