/*
 * Implements four script builtins that reach COM automation objects, and gives them to the builtin
 * library through OleBuiltinProvisions. CREATEOLEOBJ starts a server by ProgID. GETACTIVEOLEOBJ
 * attaches to a running object by ProgID, or by a title matched against the running object table
 * or a window. GETOLEITEM enumerates a collection into the AllOleItem result array, and OLEEVENT
 * connects a script function to an event of an object's source interface. IDispatch pointers are
 * wrapped as ComObject script values, and failures are reported through the engine with the ProgID
 * or path as the failing member. Event sinks live in the engine's ComState, so a later
 * registration for the same object and interface reuses its sink.
 */
#include "com/ole_builtins.h"

#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <array>

#include "automation/bring_to_front.h"
#include "automation/get_id.h"
#include "automation/window_id_table.h"
#include "builtins/builtin_args.h"
#include "builtins/dispatch.h"
#include "com/com_bridge.h"
#include "com/com_object.h"
#include "com/com_state.h"
#include "com/variant.h"
#include "engine/declarations.h"
#include "engine/name_list.h"
#include "engine/text_util.h"

namespace kobu::com {
namespace {

using platform::win32::ComPtr;

// This is the result that GETACTIVEOLEOBJ leaves when a step fails and an error is reported.
constexpr std::int32_t kFailedValue = -999999;

// This takes ownership: the BSTR is freed here, so callers pass strings they received and must not
// use them afterwards. A null BSTR gives empty text.
std::u16string BstrText(BSTR text) {
  std::u16string result;
  if (text != nullptr) result.assign(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return result;
}

ScriptValue ObjectValue(ComPtr<IDispatch> dispatch) {
  // The ComObject takes over the reference that dispatch holds.
  return ScriptValue::Object(std::make_shared<ComObject>(std::move(dispatch)));
}

void CreateOleObject(BuiltinCall& call) {
  const std::u16string& progId = call.args.Texts[0];
  CLSID classId{};
  // The ProgID is turned into a class id first. An unregistered ProgID fails here, and this call's
  // code is the one reported.
  HRESULT code = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.c_str()), &classId);
  ComPtr<IDispatch> dispatch;
  if (SUCCEEDED(code)) {
    // Both in-process and local servers are accepted. IDispatch is requested directly because
    // scripts call members by name.
    code = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            dispatch.put_void());
  }
  // A failure of either step is reported with the ProgID as the member, and no object is returned.
  if (FAILED(code)) {
    ComFailure failure;
    failure.code = code;
    failure.member = progId;
    call.engine.ReportError(FailureText(call.engine, failure), &call.frame);
    return;
  }
  // This is set only on success. If the ComState extension is absent, nothing is recorded.
  if (auto* state = call.engine.Extension<ComState>()) state->ComUsed = true;
  call.result = ObjectValue(std::move(dispatch));
}

// The title as the search compares it: upper case, without the application
// names that some window titles carry, trimmed.
std::u16string SearchTitle(const std::u16string& title) {
  std::u16string text = ToUpperAscii(title);
  // For example, "Book1 - Microsoft Excel" is upper-cased and has " - MICROSOFT" removed, which
  // gives "BOOK1 EXCEL". That text is then trimmed.
  for (const std::u16string_view part : {u" - MICROSOFT", u" - WINDOWS "}) {
    text = ReplaceText(text, part, u"", false);
  }
  return std::u16string(TrimBlanks(text));
}

// The n-th running object (from 1) whose display name in the running object
// table contains the title: documents that their servers registered by file
// name. Null when there is none.
ComPtr<IDispatch> RunningObjectByTitle(const std::u16string& title, std::int64_t n) {
  ComPtr<IRunningObjectTable> table;
  ComPtr<IEnumMoniker> monikers;
  ComPtr<IBindCtx> context;
  if (FAILED(GetRunningObjectTable(0, table.put())) || FAILED(table->EnumRunning(monikers.put())) ||
      FAILED(CreateBindCtx(0, context.put()))) {
    return {};
  }
  ComPtr<IMoniker> moniker;
  // Monikers whose display name cannot be read are skipped and do not count toward n.
  while (monikers->Next(1, moniker.put(), nullptr) == S_OK) {
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(context.get(), nullptr, &name)) || name == nullptr) continue;
    const std::u16string display = ToUpperAscii(std::u16string(reinterpret_cast<const char16_t*>(name)));
    CoTaskMemFree(name);
    // n counts down only on matches. With n = 2, the first match brings it to 1 and is skipped,
    // and the second brings it to 0 and is taken. The title arrives upper-cased from SearchTitle,
    // so the comparison ignores ASCII case.
    if (display.find(title) == std::u16string::npos || --n > 0) continue;
    ComPtr<IUnknown> running;
    ComPtr<IDispatch> dispatch;
    // The matching entry ends the search even when it yields no IDispatch. The caller then falls
    // back to the window search.
    if (SUCCEEDED(table->GetObject(moniker.get(), running.put()))) {
      running->QueryInterface(IID_IDispatch, dispatch.put_void());
    }
    return dispatch;
  }
  return {};
}

void GetActiveOleObject(BuiltinCall& call) {
  // The result is preset so that every early return after a reported failure leaves the failure
  // value.
  call.result = ScriptValue::Int32(kFailedValue);
  TUScript& engine = call.engine;
  // The upper-cased ProgID is also the failing member in reports.
  const std::u16string progId = ToUpperAscii(call.args.Texts[0]);
  const std::u16string title = call.args.ArgCount >= 2 ? SearchTitle(call.args.Texts[1]) : std::u16string();
  // An n below 1 is raised to 1, so 0 or a negative count picks the first match.
  const std::int64_t n = call.args.ArgCount >= 3 ? std::max<std::int64_t>(call.args.Integers[2], 1) : 1;
  ComFailure failure;
  failure.member = progId;
  ComPtr<IDispatch> dispatch;
  // The documents and browser windows of the Office and browser helpers are
  // not searched here; a title finds a registered document by its name, or
  // else the program's window, which is brought to the front before its
  // running object is asked for.
  if (!title.empty()) {
    dispatch = RunningObjectByTitle(title, n);
    if (!dispatch) {
      // No registered document matched, so a window with a matching title is looked for.
      GetIdRequest request;
      request.title = title;
      const std::int64_t id = GetWindowId(engine, request);
      // An id that is not positive means no window matched. The failure then names both the ProgID
      // and the title as the script wrote it.
      if (id <= 0) {
        failure.code = MK_E_UNAVAILABLE;
        failure.description = engine.Msg(MsgId::ComNoTitleMatch);
        failure.member = progId + u", " + call.args.Texts[1];
        ReportComFailure(engine, call.frame, failure);
        return;
      }
      // The window is only brought to the front, followed by a short wait with messages pumped.
      // The object itself still comes from GetActiveObject by ProgID below.
      BringToFront(engine, WindowsOf(engine).IdToHandle(id));
      engine.Sleep(20);
      engine.PumpMessages(20);
    }
  }
  // This is reached with no title, or when the title matched only a window. Each step runs only if
  // the one before succeeded, so failure.code holds the first failing code.
  if (!dispatch) {
    CLSID classId{};
    ComPtr<IUnknown> running;
    failure.code = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.c_str()), &classId);
    if (SUCCEEDED(failure.code)) failure.code = GetActiveObject(classId, nullptr, running.put());
    if (SUCCEEDED(failure.code)) failure.code = running->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (FAILED(failure.code)) {
      ReportComFailure(engine, call.frame, failure);
      return;
    }
  }
  call.result = ObjectValue(std::move(dispatch));
}

void GetOleItem(BuiltinCall& call) {
  TUScript& engine = call.engine;
  // The result array is emptied first, so a failure leaves it empty and the result 0.
  ResetResultArray(engine, ResultArray::AllOleItem);
  call.result = ScriptValue::Int32(0);
  ScriptValue collection;
  ComFailure failure;
  if (!ReadPath(engine, call.args.Texts[0], call.frame, collection, failure)) {
    // ReadPath may already have reported an error and stopped the run, in which case the failure
    // is not reported twice.
    if (!engine.RunFailed) ReportComFailure(engine, call.frame, failure);
    return;
  }
  IDispatch* dispatch = DispatchOf(collection);
  CallArguments none;
  Variant enumerator;
  if (dispatch == nullptr) {
    // A path that does not lead to an object is reported with this fixed HRESULT.
    failure.code = static_cast<HRESULT>(0x800A01A8);
  } else if (InvokeDispatch(dispatch, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, enumerator.get(),
                            failure)) {
    ComPtr<IEnumVARIANT> items;
    const VARIANT& holder = *enumerator;
    // The collection hands out its enumerator through DISPID_NEWENUM, and it may arrive as either
    // VT_UNKNOWN or VT_DISPATCH.
    IUnknown* unknown = holder.vt == VT_UNKNOWN ? holder.punkVal : holder.vt == VT_DISPATCH ? holder.pdispVal : nullptr;
    failure.code = unknown ? unknown->QueryInterface(IID_IEnumVARIANT, items.put_void()) : E_NOINTERFACE;
    // Without an IEnumVARIANT, the code from QueryInterface (or E_NOINTERFACE) falls through to
    // the report below.
    if (items) {
      std::int32_t count = 0;
      for (;;) {
        Variant item;
        ULONG fetched = 0;
        // Items are fetched one at a time. Anything but S_OK, including S_FALSE at the end, stops
        // the loop.
        if (items->Next(1, item.get(), &fetched) != S_OK || fetched == 0) break;
        AppendResultArray(engine, ResultArray::AllOleItem, VariantToValue(*item));
        ++count;
      }
      // The count equals the entries appended to AllOleItem. An empty collection gives 0 without
      // an error.
      call.result = ScriptValue::Int32(count);
      return;
    }
  }
  // This is reached when the path held no object, or when the enumerator could not be obtained.
  failure.member = call.args.Texts[0];
  ReportComFailure(engine, call.frame, failure);
}

// The event interface (a source interface of a coclass in the object's type
// library) and the dispatch id of one of its events, by name.
bool FindEvent(IDispatch* object, const std::u16string& interfaceName, const std::u16string& eventName, IID& iid,
               DISPID& member) {
  ComPtr<ITypeInfo> info;
  ComPtr<ITypeLib> library;
  UINT index = 0;
  // The type library is found through the object's own type info, so an object without type
  // information never matches.
  if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put())) ||
      FAILED(info->GetContainingTypeLib(library.put(), &index))) {
    return false;
  }
  const UINT count = library->GetTypeInfoCount();
  for (UINT i = 0; i < count; ++i) {
    TYPEKIND kind{};
    ComPtr<ITypeInfo> coclass;
    TYPEATTR* attributes = nullptr;
    // Every coclass in the library is searched, not only the object's own, so the first source
    // interface with a matching name wins.
    if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS ||
        FAILED(library->GetTypeInfo(i, coclass.put())) || FAILED(coclass->GetTypeAttr(&attributes))) {
      continue;
    }
    // The count is copied out because the TYPEATTR is released before the loop uses it.
    const WORD implemented = attributes->cImplTypes;
    coclass->ReleaseTypeAttr(attributes);
    for (WORD j = 0; j < implemented; ++j) {
      INT flags = 0;
      HREFTYPE reference = 0;
      ComPtr<ITypeInfo> source;
      BSTR name = nullptr;
      // Only implemented interfaces flagged as sources are considered, and they are matched by
      // upper-cased name. BstrText frees the name.
      if (FAILED(coclass->GetImplTypeFlags(j, &flags)) || (flags & IMPLTYPEFLAG_FSOURCE) == 0 ||
          FAILED(coclass->GetRefTypeOfImplType(j, &reference)) ||
          FAILED(coclass->GetRefTypeInfo(reference, source.put())) ||
          FAILED(source->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) ||
          ToUpperAscii(BstrText(name)) != interfaceName) {
        continue;
      }
      TYPEATTR* sourceAttributes = nullptr;
      if (FAILED(source->GetTypeAttr(&sourceAttributes))) continue;
      // iid is set as soon as the interface matches. If the event is then not found in it, the
      // search continues and may still return false.
      iid = sourceAttributes->guid;
      const WORD functions = sourceAttributes->cFuncs;
      source->ReleaseTypeAttr(sourceAttributes);
      for (WORD f = 0; f < functions; ++f) {
        FUNCDESC* description = nullptr;
        if (FAILED(source->GetFuncDesc(f, &description))) continue;
        // The member id is kept before the FUNCDESC is released.
        const MEMBERID id = description->memid;
        source->ReleaseFuncDesc(description);
        BSTR functionName = nullptr;
        // eventName arrives upper-cased from OleEvent, so the comparison ignores ASCII case.
        if (SUCCEEDED(source->GetDocumentation(id, &functionName, nullptr, nullptr, nullptr)) &&
            ToUpperAscii(BstrText(functionName)) == eventName) {
          member = id;
          return true;
        }
      }
    }
  }
  return false;
}

// Excel and Word deliver event parameters in their own order: the object's
// top Parent names the application.
bool BelongsToOffice(IDispatch* object) {
  // The explicit AddRef gives current a reference of its own, which it releases when the loop
  // replaces it.
  ComPtr<IDispatch> current(object);
  object->AddRef();
  // The walk goes at most 16 steps up the Parent chain. It stops at an object whose Parent cannot
  // be read, is not an object, or is the object itself.
  for (int depth = 0; depth < 16; ++depth) {
    std::vector<DISPID> ids;
    ComFailure ignored;
    CallArguments none;
    Variant parent;
    if (!LookupNames(current.get(), {u"Parent"}, ids, ignored) ||
        !InvokeDispatch(current.get(), ids[0], DISPATCH_PROPERTYGET, none, parent.get(), ignored) ||
        parent.get()->vt != VT_DISPATCH || parent.get()->pdispVal == nullptr ||
        parent.get()->pdispVal == current.get()) {
      break;
    }
    IDispatch* next = parent.get()->pdispVal;
    // The parent is referenced before reset releases the child and before the parent Variant is
    // cleared at the end of the round.
    next->AddRef();
    current.reset(next);
  }
  std::vector<DISPID> ids;
  ComFailure ignored;
  CallArguments none;
  Variant name;
  if (!LookupNames(current.get(), {u"Name"}, ids, ignored) ||
      !InvokeDispatch(current.get(), ids[0], DISPATCH_PROPERTYGET, none, name.get(), ignored)) {
    return false;
  }
  // The test is a substring match on the upper-cased name of the topmost object reached. A Name
  // that cannot be read gives false.
  const std::u16string text = ToUpperAscii(ValueToText(VariantToValue(*name)));
  return text.find(u"EXCEL") != std::u16string::npos || text.find(u"WORD") != std::u16string::npos;
}

void OleEvent(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const std::u16string interfaceName = ToUpperAscii(call.args.Texts[1]);
  const std::u16string eventName = ToUpperAscii(call.args.Texts[2]);
  const std::u16string procedure = ToUpperAscii(call.args.Texts[3]);
  std::u16string module;
  // The procedure must be a function or procedure that the calling frame can see.
  const int function = engine.FindFunction(procedure, kFunctionKind | kProcedureKind, call.frame, module, false);
  if (function < 0) {
    engine.ReportError(std::u16string(engine.Msg(MsgId::ComEventNoFunctionPrefix)) + procedure +
                           std::u16string(engine.Msg(MsgId::ComEventNoFunctionSuffix)),
                       &call.frame);
    return;
  }
  // Sinks store the function's entry, not its index.
  const std::int32_t definition = engine.FuncEntries[static_cast<std::size_t>(function)];
  IDispatch* object = DispatchOf(call.args.Values[0]);
  IID iid{};
  DISPID member = 0;
  ComState* state = engine.Extension<ComState>();
  // An argument that is not a COM object, a missing ComState, or no matching event all give the
  // same error.
  if (object == nullptr || state == nullptr || !FindEvent(object, interfaceName, eventName, iid, member)) {
    engine.ReportError(engine.Msg(MsgId::ComEventNotFound), &call.frame);
    return;
  }
  // An object already connected for this interface gets the handler added to its existing sink, so
  // no second connection is made.
  for (TEventSink* sink : state->Sinks) {
    if (sink->Serves(object, iid)) {
      sink->Register(member, definition);
      return;
    }
  }
  // The AddRef gives the sink's ComPtr its own reference, separate from the one the script value
  // holds.
  object->AddRef();
  // The sink is created with new and given up through Release rather than delete, as a COM object.
  auto* sink = new TEventSink(engine, ComPtr<IDispatch>(object), iid);
  sink->Register(member, definition);
  if (FAILED(sink->Connect())) {
    sink->Disconnect();
    sink->Release();
    engine.ReportError(engine.Msg(MsgId::ComEventNotFound), &call.frame);
    return;
  }
  // The Office parameter order is decided once, when the connection is made.
  sink->SetOffice(BelongsToOffice(object));
  // ComState holds the sink from here on; nothing in this file releases it.
  state->Sinks.push_back(sink);
}

constexpr std::array<BuiltinProvision, 4> kProvisions{{
    {u"CREATEOLEOBJ", CreateOleObject},
    {u"GETACTIVEOLEOBJ", GetActiveOleObject},
    {u"GETOLEITEM", GetOleItem},
    {u"OLEEVENT", OleEvent},
}};

}  // namespace

// This is a span over the static table, valid for the program's lifetime.
std::span<const BuiltinProvision> OleBuiltinProvisions() { return kProvisions; }

}  // namespace kobu::com
