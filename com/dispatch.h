#pragma once
// Late-bound calls through IDispatch: names to dispatch ids, Invoke with
// script values, and the failure of a call as a text for "COM_Error:".

#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace kobu {
class TUScript;
}

namespace kobu::com {

class ComObject;

// What went wrong in a COM call: its HRESULT and, when the server said more
// (EXCEPINFO), its description.
struct ComFailure {
  HRESULT code = S_OK;
  std::u16string description;
  std::u16string member;
};

// A VARIANT that clears itself.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

// One argument of a member call, converted: by-reference arguments keep their
// own VARIANT that the argument slot points to.
struct CallArguments {
  std::vector<VARIANT> slots;       // in Invoke's order: last argument first, named ones first of all
  std::vector<VARIANT> referenced;  // storage of by-reference arguments (reserved, never moves)
  std::vector<DISPID> namedIds;
  CallArguments() = default;
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;
  ~CallArguments();
};

// The VARIANT an argument value becomes: TRUE and FALSE as booleans, whole
// Doubles as 32-bit integers, EMPTYPARAM as the missing-parameter marker.
void ArgumentToVariant(const ScriptValue& value, VARIANT& target);

bool LookupNames(IDispatch* object, const std::vector<std::u16string>& names, std::vector<DISPID>& ids,
                 ComFailure& failure);
// The id of one member name of an object value, remembered by the object.
bool LookupName(const ComObject& object, std::u16string_view name, DISPID& id, ComFailure& failure);
bool InvokeDispatch(IDispatch* object, DISPID member, WORD flags, CallArguments& arguments, VARIANT* result,
                    ComFailure& failure);

// "COM_Error" text of a failure: the server's description, our text for the
// common dispatch codes (the system has none for some), or the system's.
std::u16string FailureText(const TUScript& engine, const ComFailure& failure);

}  // namespace kobu::com
