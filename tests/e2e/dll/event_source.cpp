// An automation object that fires events, for the OLEEVENT tests: Wine's own
// servers fire none reliably. MakeEventSource hands it out through a DEF_DLL
// VARIANT result, so nothing needs registering in the prefix.
//
// Its type library (written to a temporary file and loaded back) has a
// coclass EventSource with the source interface _ISourceEvents:
//   Fired(value, text)  dispatch id 1; value comes by reference
//   Ping()              dispatch id 2
// The object itself answers FireLater(ms, text), Fire(text) and Value.
#include <oaidl.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// Exports the functions under their unmangled C names.
#define EXPORT extern "C" __declspec(dllexport)

namespace {

// These four GUIDs are the library, the event interface, the object's own interface and the
// coclass. kEventsId is also the only IID that FindConnectionPoint and Advise accept.
const GUID kLibraryId = {0x6b6f6275, 0x7465, 0x7374, {0x8a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const GUID kEventsId = {0x6b6f6275, 0x7465, 0x7374, {0x8a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const GUID kSourceId = {0x6b6f6275, 0x7465, 0x7374, {0x8a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
const GUID kClassId = {0x6b6f6275, 0x7465, 0x7374, {0x8a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};

// Ids 1 and 2 are called on the sinks. Ids 100 to 102 are the object's own members, which
// GetIDsOfNames resolves. Value has no entry in the type library and is answered only by Invoke.
enum : DISPID { kFired = 1, kPing = 2, kFireLater = 100, kValue = 101, kFire = 102 };

// Adds a dispatch function with VARIANT parameters.
void AddFunction(ICreateTypeInfo* info, UINT index, DISPID id, std::vector<const wchar_t*> names) {
  // names[0] is the function's name and the rest name its parameters, so names must hold at least
  // one entry. For example, {L"Ping"} gives zero parameters and a null parameter array.
  std::vector<ELEMDESC> parameters(names.size() - 1);
  for (ELEMDESC& parameter : parameters) {
    parameter.tdesc.vt = VT_VARIANT;
    parameter.paramdesc.wParamFlags = PARAMFLAG_FIN;
  }
  FUNCDESC function{};
  function.memid = id;
  function.funckind = FUNC_DISPATCH;
  function.invkind = INVOKE_FUNC;
  function.callconv = CC_STDCALL;
  function.cParams = static_cast<SHORT>(parameters.size());
  function.lprgelemdescParam = parameters.empty() ? nullptr : parameters.data();
  function.elemdescFunc.tdesc.vt = VT_VOID;
  info->AddFuncDesc(index, &function);
  // The count includes the function's own name, matching the layout of names.
  info->SetFuncAndParamNames(index, const_cast<LPOLESTR*>(names.data()), static_cast<UINT>(names.size()));
}

// Makes a dispinterface whose base, impl type 0, is IDispatch from stdole. The caller receives the
// creating interface and must call LayOut on it and release it.
ICreateTypeInfo* AddDispatchInterface(ICreateTypeLib2* library, ITypeInfo* dispatchInfo, const wchar_t* name,
                                      const GUID& id) {
  ICreateTypeInfo* info = nullptr;
  library->CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_DISPATCH, &info);
  info->SetGuid(id);
  HREFTYPE base = 0;
  info->AddRefTypeInfo(dispatchInfo, &base);
  info->AddImplType(0, base);
  return info;
}

// The type library, built once per process into a temporary file.
ITypeLib* EventLibrary() {
  static ITypeLib* loaded = nullptr;
  // The first successful load is kept for the rest of the process. After a failure, loaded stays
  // null, so the next call builds the library again.
  if (loaded) return loaded;
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // The process id keeps parallel test processes from writing the same file. Process 4242, for
  // example, writes kobu_test_events_4242.tlb in the temporary folder.
  const std::wstring path =
      std::wstring(folder) + L"kobu_test_events_" + std::to_wstring(GetCurrentProcessId()) + L".tlb";
  ITypeLib* standard = nullptr;
  ITypeInfo* dispatchInfo = nullptr;
  // When stdole 2.0 cannot be loaded, nullptr goes back, and GetTypeInfo then answers E_FAIL.
  if (FAILED(LoadRegTypeLib(IID_StdOle, 2, 0, 0, &standard))) return nullptr;
  standard->GetTypeInfoOfGuid(IID_IDispatch, &dispatchInfo);
  ICreateTypeLib2* library = nullptr;
  CreateTypeLib2(SYS_WIN32, path.c_str(), &library);
  library->SetGuid(kLibraryId);
  library->SetName(const_cast<LPOLESTR>(L"KobuTestEvents"));
  library->SetVersion(1, 0);
  ICreateTypeInfo* events = AddDispatchInterface(library, dispatchInfo, L"_ISourceEvents", kEventsId);
  AddFunction(events, 0, kFired, {L"Fired", L"value", L"text"});
  AddFunction(events, 1, kPing, {L"Ping"});
  // Each interface is laid out before the coclass refers to it.
  events->LayOut();
  ICreateTypeInfo* source = AddDispatchInterface(library, dispatchInfo, L"IEventSource", kSourceId);
  AddFunction(source, 0, kFireLater, {L"FireLater", L"ms", L"text"});
  AddFunction(source, 1, kFire, {L"Fire", L"text"});
  source->LayOut();
  ICreateTypeInfo* coclass = nullptr;
  library->CreateTypeInfo(const_cast<LPOLESTR>(L"EventSource"), TKIND_COCLASS, &coclass);
  coclass->SetGuid(kClassId);
  ITypeInfo* sourceInfo = nullptr;
  ITypeInfo* eventsInfo = nullptr;
  // AddRefTypeInfo takes an ITypeInfo, which the creating interfaces also implement.
  source->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&sourceInfo));
  events->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&eventsInfo));
  HREFTYPE reference = 0;
  coclass->AddRefTypeInfo(sourceInfo, &reference);
  coclass->AddImplType(0, reference);
  // Impl 0 is the default interface. Impl 1 is marked default and source, which is how a client
  // finds the event interface to connect to.
  coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
  coclass->AddRefTypeInfo(eventsInfo, &reference);
  coclass->AddImplType(1, reference);
  coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  coclass->LayOut();
  // The file is written before the builders are released, then loaded back with REGKIND_NONE, so
  // nothing is registered.
  library->SaveAllChanges();
  for (IUnknown* item : std::initializer_list<IUnknown*>{sourceInfo, eventsInfo, coclass, source, events, library,
                                                         dispatchInfo, standard}) {
    if (item) item->Release();
  }
  LoadTypeLibEx(path.c_str(), REGKIND_NONE, &loaded);
  return loaded;
}

class EventSource;
// Maps a timer id to the object waiting on it. A timer callback gets only the id, so TimerFired
// looks the object up here.
std::map<UINT_PTR, EventSource*>& PendingTimers() {
  static std::map<UINT_PTR, EventSource*> timers;
  return timers;
}

// One object is the dispatch object, the connection point container and its single connection
// point, under one reference count.
class EventSource final : public IDispatch, public IConnectionPointContainer, public IConnectionPoint {
 public:
  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // IConnectionPoint is not returned here. It is reached only through FindConnectionPoint.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
      *object = static_cast<IConnectionPointContainer*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count starts at 1, which stands for the reference that MakeEventSource hands out.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    ITypeLib* library = EventLibrary();
    // Describes IEventSource, that is FireLater and Fire.
    return library ? library->GetTypeInfoOfGuid(kSourceId, info) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // Names are matched ignoring case, and only the first name is looked up. Any further names,
    // which are parameter names, get DISPID_UNKNOWN, and the call fails even though ids[0] is set.
    static const std::pair<const wchar_t*, DISPID> kNames[] = {
        {L"FireLater", kFireLater}, {L"Value", kValue}, {L"Fire", kFire}};
    for (const auto& [name, id] : kNames) {
      if (lstrcmpiW(names[0], name) == 0) {
        ids[0] = id;
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) override {
    const UINT count = parameters->cArgs;
    // Value answers any invoke flags and any argument count by copying value_.
    if (member == kValue) {
      if (result) VariantCopy(result, &value_);
      return S_OK;
    }
    // A known member called with the wrong argument count falls through to the member-not-found
    // answer.
    if (member == kFire && count == 1) {
      Fire(parameters->rgvarg[0]);
      return S_OK;
    }
    if (member == kFireLater && count == 2) {
      VARIANT delay;
      VariantInit(&delay);
      // rgvarg holds the arguments last-first, so [1] is ms and [0] is text. The coercion turns,
      // for example, a text "250" into 250.
      VariantChangeType(&delay, &parameters->rgvarg[1], 0, VT_I4);
      VariantClear(&pendingText_);
      // Only one pending text is kept. A second FireLater replaces it, and every timer that fires
      // reads the newest text.
      VariantCopy(&pendingText_, &parameters->rgvarg[0]);
      // A thread timer with a system-chosen id. TimerFired runs from this thread's message loop.
      const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(delay.lVal), &EventSource::TimerFired);
      PendingTimers()[timer] = this;
      // Each pending timer holds its own reference, so the object outlives a script that drops it
      // before the event fires.
      AddRef();
      return S_OK;
    }
    // With an EXCEPINFO, the miss is reported as an exception with a description. Without one, the
    // code comes back directly.
    if (exception) {
      exception->scode = DISP_E_MEMBERNOTFOUND;
      exception->bstrDescription = SysAllocString(L"The event source has no such member");
      return DISP_E_EXCEPTION;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!IsEqualIID(iid, kEventsId)) {
      *point = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }

  // IConnectionPoint
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = kEventsId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    *container = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    IDispatch* dispatch = nullptr;
    // The reference that QueryInterface returns is the one kept in sinks_.
    if (FAILED(sink->QueryInterface(kEventsId, reinterpret_cast<void**>(&dispatch)))) return CONNECT_E_CANNOTCONNECT;
    sinks_.push_back(dispatch);
    *cookie = static_cast<DWORD>(sinks_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    // Cookie 0, a cookie past the end or one already unadvised is rejected.
    if (cookie == 0 || cookie > sinks_.size() || sinks_[cookie - 1] == nullptr) return CONNECT_E_NOCONNECTION;
    sinks_[cookie - 1]->Release();
    sinks_[cookie - 1] = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  EventSource() {
    VariantInit(&value_);
    VariantInit(&pendingText_);
  }

 private:
  // The destructor is private, so only Release deletes the object.
  ~EventSource() {
    for (IDispatch* sink : sinks_) {
      if (sink) sink->Release();
    }
    VariantClear(&value_);
    VariantClear(&pendingText_);
  }

  // Fired(value, text): Invoke takes the parameters last-first; value goes by
  // reference and what the handler leaves in it becomes Value.
  void Fire(VARIANT& text) {
    VARIANT byReference;
    // value_ is reset to "initial" before each firing, so Value shows whether a handler assigned
    // it.
    VariantClear(&value_);
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocString(L"initial");
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantCopy(&arguments[0], &text);
    VariantInit(&byReference);
    byReference.vt = VT_BYREF | VT_VARIANT;
    byReference.pvarVal = &value_;
    // The by-reference entry owns nothing, so only arguments[0] needs clearing afterwards.
    arguments[1] = byReference;
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    // Iterating over a copy keeps the loop valid if a handler advises or unadvises during its
    // call.
    for (IDispatch* sink : std::vector<IDispatch*>(sinks_)) {
      if (sink) sink->Invoke(kFired, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Ping goes out only after every sink has received Fired.
    for (IDispatch* sink : std::vector<IDispatch*>(sinks_)) {
      if (sink) sink->Invoke(kPing, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
    VariantClear(&arguments[0]);
  }

  static void CALLBACK TimerFired(HWND, UINT, UINT_PTR timer, DWORD) {
    // Killing the timer first makes each FireLater fire once.
    KillTimer(nullptr, timer);
    auto found = PendingTimers().find(timer);
    if (found == PendingTimers().end()) return;
    EventSource* source = found->second;
    PendingTimers().erase(found);
    source->Fire(source->pendingText_);
    // Drops the reference taken by FireLater, which may delete the object.
    source->Release();
  }

  ULONG references_ = 1;
  std::vector<IDispatch*> sinks_;
  VARIANT value_;
  VARIANT pendingText_;
};

}  // namespace

EXPORT void __stdcall MakeEventSource(VARIANT* result) {
  // The VARIANT takes the object's single starting reference, and whoever clears the VARIANT
  // releases it.
  VariantInit(result);
  result->vt = VT_DISPATCH;
  result->pdispVal = static_cast<IDispatch*>(new EventSource());
}
