/*
 * Turns script values into IDispatch arguments, resolves member names to dispatch ids and calls
 * Invoke, recording any failure in a ComFailure that FailureText later turns into a message. Name
 * lookups pass NUL-terminated copies of the names to GetIDsOfNames, and LookupName also reads and
 * fills the id memory of the ComObject. CallArguments owns the VARIANTs handed to Invoke and
 * clears them when it goes out of scope, so a caller fills it, invokes, then lets it drop. A
 * failure carries its HRESULT, the server's description when one was given, and the member name
 * involved.
 */
#include "com/dispatch.h"

#include <ole2.h>
#include <windows.h>

#include <array>
#include <cmath>

#include "com/com_object.h"
#include "com/variant.h"
#include "engine/engine.h"

namespace kobu::com {
namespace {

// A text argument equal to this is passed as a missing optional parameter (VT_ERROR with
// DISP_E_PARAMNOTFOUND) instead of as a string.
constexpr std::u16string_view kEmptyParameter = u"__EMPTYPARAM__";

struct KnownFailure {
  HRESULT code;
  MsgId text;
};

// Codes with an engine message of their own. FailureText searches them in order when the server
// gave no description. The count in the type must equal the number of entries.
constexpr std::array<KnownFailure, 13> kKnownFailures{{
    {DISP_E_UNKNOWNNAME, MsgId::ComUnknownName},
    {DISP_E_MEMBERNOTFOUND, MsgId::ComMemberNotFound},
    {DISP_E_BADPARAMCOUNT, MsgId::ComBadParamCount},
    {DISP_E_TYPEMISMATCH, MsgId::ComTypeMismatch},
    {DISP_E_PARAMNOTOPTIONAL, MsgId::ComParamNotOptional},
    {DISP_E_BADINDEX, MsgId::ComBadIndex},
    {DISP_E_OVERFLOW, MsgId::ComOverflow},
    {DISP_E_EXCEPTION, MsgId::ComException},
    {CO_E_CLASSSTRING, MsgId::ComClassString},
    {REGDB_E_CLASSNOTREG, MsgId::ComClassNotRegistered},
    {MK_E_UNAVAILABLE, MsgId::ComUnavailable},
    {E_NOINTERFACE, MsgId::ComNoInterface},
    {static_cast<HRESULT>(0x800A01A8), MsgId::ComNotObject},  // "object required" of scripting servers
}};

// FormatMessageW allocates the buffer, which is freed with LocalFree, and the trailing line breaks
// and spaces are then stripped. A code with no system text gives an empty string.
std::u16string SystemText(HRESULT code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer != nullptr) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

// Always eight upper-case hex digits after 0x, high nibble first; code 255 gives 0x000000FF.
std::u16string HexCode(HRESULT code) {
  const char16_t* digits = u"0123456789ABCDEF";
  std::u16string text = u"0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(static_cast<DWORD>(code) >> shift) & 15];
  return text;
}

}  // namespace

// By-reference slots point into referenced, so only by-value slots are cleared here and the
// referenced storage is cleared once afterwards; clearing through both would free the same
// contents twice.
CallArguments::~CallArguments() {
  for (VARIANT& slot : slots) {
    if ((slot.vt & VT_BYREF) == 0) VariantClear(&slot);
  }
  for (VARIANT& value : referenced) VariantClear(&value);
}

// Any Int16 holding 0 or 1 becomes VT_BOOL. For example, Double 3.0 becomes VT_I4 3,
// "__EMPTYPARAM__" becomes the missing-parameter marker, and everything else goes through
// ValueToVariant.
void ArgumentToVariant(const ScriptValue& value, VARIANT& target) {
  VariantInit(&target);
  if (value.Kind() == ValueKind::Int16 && (value.IntegerValue() == 0 || value.IntegerValue() == 1)) {
    target.vt = VT_BOOL;
    target.boolVal = value.IntegerValue() ? VARIANT_TRUE : VARIANT_FALSE;
    return;
  }
  if (value.IsDouble()) {
    const double number = value.NumberValue();
    // Only whole numbers in LONG range take this path: 42.0 gives 42, while 2.5 or 3e9 fall
    // through to the generic conversion.
    if (std::trunc(number) == number && number >= -2147483648.0 && number <= 2147483647.0) {
      target.vt = VT_I4;
      target.lVal = static_cast<LONG>(number);
      return;
    }
  }
  if (value.IsWide() && value.WideText() == kEmptyParameter) {
    target.vt = VT_ERROR;
    target.scode = DISP_E_PARAMNOTFOUND;
    return;
  }
  ValueToVariant(value, target);
}

// Copies the names so that each pointer refers to a writable, NUL-terminated buffer. The ids start
// as DISPID_UNKNOWN. On failure the first name is reported as the member.
bool LookupNames(IDispatch* object, const std::vector<std::u16string>& names, std::vector<DISPID>& ids,
                 ComFailure& failure) {
  std::vector<LPOLESTR> pointers;
  std::vector<std::u16string> copies(names);
  for (std::u16string& name : copies) pointers.push_back(reinterpret_cast<LPOLESTR>(name.data()));
  ids.assign(names.size(), DISPID_UNKNOWN);
  const HRESULT code = object->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()),
                                             LOCALE_USER_DEFAULT, ids.data());
  if (SUCCEEDED(code)) return true;
  failure.code = code;
  if (!names.empty()) failure.member = names[0];
  return false;
}

// The object's remembered ids are checked first, and a newly found id is stored with KeepId, so
// each name costs at most one GetIDsOfNames call per object.
bool LookupName(const ComObject& object, std::u16string_view name, DISPID& id, ComFailure& failure) {
  if (object.KnownId(name, id)) return true;
  std::u16string copy(name);  // GetIDsOfNames wants it NUL-terminated
  auto* pointer = reinterpret_cast<LPOLESTR>(copy.data());
  const HRESULT code = object.Dispatch()->GetIDsOfNames(IID_NULL, &pointer, 1, LOCALE_USER_DEFAULT, &id);
  if (SUCCEEDED(code)) {
    object.KeepId(name, id);
    return true;
  }
  failure.code = code;
  failure.member = name;
  return false;
}

// Builds DISPPARAMS directly over the argument vectors, passing null for empty ones. The slots
// must already be in Invoke's order and must match namedIds.
bool InvokeDispatch(IDispatch* object, DISPID member, WORD flags, CallArguments& arguments, VARIANT* result,
                    ComFailure& failure) {
  DISPPARAMS parameters{};
  parameters.cArgs = static_cast<UINT>(arguments.slots.size());
  parameters.rgvarg = arguments.slots.empty() ? nullptr : arguments.slots.data();
  parameters.cNamedArgs = static_cast<UINT>(arguments.namedIds.size());
  parameters.rgdispidNamedArgs = arguments.namedIds.empty() ? nullptr : arguments.namedIds.data();
  EXCEPINFO exception{};
  UINT argumentError = 0;
  const HRESULT code =
      object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, &exception, &argumentError);
  if (SUCCEEDED(code)) return true;
  failure.code = code;
  // The server's EXCEPINFO supplies the description, after running the deferred fill-in if the
  // server set one. Its scode replaces the generic DISP_E_EXCEPTION when it is non-zero.
  if (code == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
    if (exception.bstrDescription != nullptr) {
      failure.description.assign(reinterpret_cast<const char16_t*>(exception.bstrDescription),
                                 SysStringLen(exception.bstrDescription));
    }
    if (exception.scode != 0) failure.code = exception.scode;
  }
  // The EXCEPINFO strings are freed on every failure path; SysFreeString accepts null.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return false;
}

// Prefers the server description, then the engine message for a known code, then the system text.
// The member follows after a colon, or stands alone when there is no text, and the hex code always
// ends the message: text T, member Foo and code 255 give "T: Foo (0x000000FF)".
std::u16string FailureText(const TUScript& engine, const ComFailure& failure) {
  std::u16string text = failure.description;
  if (text.empty()) {
    for (const KnownFailure& known : kKnownFailures) {
      if (known.code == failure.code) text = engine.Msg(known.text);
    }
  }
  if (text.empty()) text = SystemText(failure.code);
  if (!failure.member.empty()) text += text.empty() ? failure.member : u": " + failure.member;
  text += u" (" + HexCode(failure.code) + u")";
  return text;
}

}  // namespace kobu::com
