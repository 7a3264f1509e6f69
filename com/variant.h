#pragma once
// Script values to and from automation VARIANTs, at the COM and DLL
// boundaries only.

#include <oaidl.h>

#include "engine/value.h"

namespace kobu::com {

// Writes a fresh VARIANT (the target is not cleared first). Texts become
// BSTRs, arrays SAFEARRAYs of VARIANTs, objects their IDispatch (AddRef'd).
void ValueToVariant(const ScriptValue& value, VARIANT& target);
// The script value of a VARIANT, references followed.
ScriptValue VariantToValue(const VARIANT& source);
// A SAFEARRAY of VARIANTs from an array value; nullptr for anything else.
SAFEARRAY* ValueToSafeArray(const ScriptValue& value);
ScriptValue SafeArrayToValue(SAFEARRAY* array, VARTYPE elementType);

}  // namespace kobu::com
