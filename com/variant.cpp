/*
 * Converts between script values and OLE VARIANTs and SAFEARRAYs in both directions.
 * ValueToVariant maps each script value kind to a VARIANT type, and arrays become
 * VT_ARRAY|VT_VARIANT through ValueToSafeArray. VariantToValue maps back, following references and
 * handing arrays to SafeArrayToValue, which reads each element through ElementValue. On the script
 * side, a multi-dimensional array is a flat row-major element list plus per-dimension bounds.
 * ElementIndexes turns a flat position into the index order that the SAFEARRAY calls want.
 * Variants filled by ValueToVariant own their strings, arrays and references, so the caller must
 * clear them.
 */
#include "com/variant.h"

#include <ole2.h>

#include <vector>

#include "com/com_object.h"
#include "platform/codepage.h"

namespace kobu::com {
namespace {

// The copy is by length, so embedded nulls are kept.
BSTR MakeBstr(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

std::u16string FromBstr(BSTR text) {
  if (text == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// An element of a SAFEARRAY of any basic type, as a VARIANT.
ScriptValue ElementValue(SAFEARRAY* array, VARTYPE type, LONG* indexes) {
  VARIANT element;
  VariantInit(&element);
  // Wider records would not fit the VARIANT's value field.
  if (type == VT_DECIMAL || type == VT_RECORD) return {};
  if (type == VT_VARIANT) {
    // For VT_VARIANT arrays, SafeArrayGetElement copies the whole VARIANT into element.
    if (FAILED(SafeArrayGetElement(array, indexes, &element))) return {};
  } else {
    element.vt = type;
    // byref shares storage with bVal, lVal, dblVal and the rest, so writing through it fills the
    // member that element.vt names. A BSTR or interface element is copied with its own reference,
    // which VariantClear below releases.
    if (FAILED(SafeArrayGetElement(array, indexes, &element.byref))) return {};
  }
  ScriptValue value = VariantToValue(element);
  VariantClear(&element);
  return value;
}

}  // namespace

void ValueToVariant(const ScriptValue& value, VARIANT& target) {
  // The target is initialised first, so an Empty value, or an array that cannot be built, leaves
  // VT_EMPTY.
  VariantInit(&target);
  switch (value.Kind()) {
    case ValueKind::Empty:
      return;
    case ValueKind::Null:
      target.vt = VT_NULL;
      return;
    case ValueKind::UInt8:
      target.vt = VT_UI1;
      // Narrowing casts keep the low bits, so an IntegerValue of 300 becomes 44 as VT_UI1.
      target.bVal = static_cast<BYTE>(value.IntegerValue());
      return;
    case ValueKind::Int16:
      target.vt = VT_I2;
      target.iVal = static_cast<SHORT>(value.IntegerValue());
      return;
    case ValueKind::UInt16:
      target.vt = VT_UI2;
      target.uiVal = static_cast<USHORT>(value.IntegerValue());
      return;
    case ValueKind::Int32:
      target.vt = VT_I4;
      target.lVal = static_cast<LONG>(value.IntegerValue());
      return;
    case ValueKind::Int8:
      target.vt = VT_I1;
      target.cVal = static_cast<CHAR>(value.IntegerValue());
      return;
    case ValueKind::UInt32:
      target.vt = VT_UI4;
      target.ulVal = static_cast<ULONG>(value.IntegerValue());
      return;
    case ValueKind::Int64:
      target.vt = VT_I8;
      target.llVal = value.IntegerValue();
      return;
    case ValueKind::UInt64:
      target.vt = VT_UI8;
      target.ullVal = static_cast<ULONGLONG>(value.IntegerValue());
      return;
    case ValueKind::Boolean:
      target.vt = VT_BOOL;
      // Any nonzero integer becomes VARIANT_TRUE, so both 1 and 5 are sent as true.
      target.boolVal = value.IntegerValue() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case ValueKind::Single:
      target.vt = VT_R4;
      target.fltVal = static_cast<float>(value.NumberValue());
      return;
    case ValueKind::Double:
      target.vt = VT_R8;
      target.dblVal = value.NumberValue();
      return;
    case ValueKind::Date:
      target.vt = VT_DATE;
      target.date = value.NumberValue();
      return;
    case ValueKind::Currency:
      target.vt = VT_CY;
      // Currency is copied as its raw 64-bit integer, which is the same form VariantToValue reads
      // back.
      target.cyVal.int64 = value.IntegerValue();
      return;
    case ValueKind::Wide:
      target.vt = VT_BSTR;
      target.bstrVal = MakeBstr(value.WideText());
      return;
    case ValueKind::Narrow:
      target.vt = VT_BSTR;
      // Narrow text is converted from the ANSI code page before it becomes a BSTR.
      target.bstrVal = MakeBstr(platform::AnsiToWide(value.NarrowText()));
      return;
    case ValueKind::Object:
      target.vt = VT_DISPATCH;
      // The AddRef makes the VARIANT own a reference, which VariantClear releases. A value without
      // an IDispatch becomes VT_DISPATCH with a null pointer.
      target.pdispVal = DispatchOf(value);
      if (target.pdispVal) target.pdispVal->AddRef();
      return;
    case ValueKind::Array:
      // If the array cannot be created, the target stays VT_EMPTY.
      if (SAFEARRAY* array = ValueToSafeArray(value)) {
        target.vt = VT_ARRAY | VT_VARIANT;
        target.parray = array;
      }
      return;
    case ValueKind::Error:
      target.vt = VT_ERROR;
      // The error code comes back through NumberValue and is cast to an SCODE.
      target.scode = static_cast<SCODE>(value.NumberValue());
      return;
  }
}

ScriptValue VariantToValue(const VARIANT& source) {
  const VARTYPE type = source.vt;
  if ((type & VT_BYREF) != 0) {
    // A by-reference value with a null pointer gives Empty.
    if (source.byref == nullptr) return {};
    if (type == (VT_BYREF | VT_VARIANT)) return VariantToValue(*source.pvarVal);
    // VT_TYPEMASK strips both VT_BYREF and VT_ARRAY, leaving the element type.
    if ((type & VT_ARRAY) != 0) return SafeArrayToValue(*source.pparray, type & VT_TYPEMASK);
    // A basic type by reference: read it through a copy of its own type.
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopyInd dereferences into a plain value of the same type, copying strings and adding
    // references. The copy is cleared after conversion.
    if (FAILED(VariantCopyInd(&copy, const_cast<VARIANT*>(&source)))) return {};
    ScriptValue value = VariantToValue(copy);
    VariantClear(&copy);
    return value;
  }
  // For plain arrays, the element type is what remains after VT_ARRAY is removed.
  if ((type & VT_ARRAY) != 0) return SafeArrayToValue(source.parray, type & VT_TYPEMASK);
  switch (type) {
    case VT_EMPTY:
      return {};
    case VT_NULL:
      return ScriptValue::Null();
    case VT_I1:
      return ScriptValue::Int8(static_cast<std::int8_t>(source.cVal));
    case VT_UI1:
      return ScriptValue::UInt8(source.bVal);
    case VT_I2:
      return ScriptValue::Int16(source.iVal);
    case VT_UI2:
      return ScriptValue::UInt16(source.uiVal);
    case VT_I4:
    // VT_INT and VT_UINT share the 32-bit members.
    case VT_INT:
      return ScriptValue::Int32(source.lVal);
    case VT_UI4:
    case VT_UINT:
      return ScriptValue::UInt32(source.ulVal);
    case VT_I8:
      return ScriptValue::Int64(source.llVal);
    case VT_UI8:
      return ScriptValue::UInt64(source.ullVal);
    case VT_R4:
      return ScriptValue::Single(source.fltVal);
    case VT_R8:
      return ScriptValue::Number(source.dblVal);
    case VT_DATE:
      return ScriptValue::Date(source.date);
    case VT_CY:
      return ScriptValue::Currency(source.cyVal.int64);
    case VT_BOOL:
      // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
      return ScriptValue::Boolean(source.boolVal != VARIANT_FALSE);
    case VT_BSTR:
      return ScriptValue::Wide(FromBstr(source.bstrVal));
    case VT_ERROR:
      return ScriptValue::Error(source.scode);
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      platform::win32::ComPtr<IDispatch> dispatch;
      // A VT_DISPATCH is referenced directly, while a VT_UNKNOWN must answer IDispatch. A null
      // pointer, or no IDispatch, gives Nothing rather than Empty.
      if (type == VT_DISPATCH && source.pdispVal) {
        source.pdispVal->AddRef();
        dispatch.reset(source.pdispVal);
      } else if (source.punkVal) {
        source.punkVal->QueryInterface(IID_IDispatch, dispatch.put_void());
      }
      if (!dispatch) return ScriptValue::Nothing();
      return ScriptValue::Object(std::make_shared<ComObject>(std::move(dispatch)));
    }
    default: {
      // DECIMAL and the rest: whatever the system makes of them as a Double.
      VARIANT copy;
      VariantInit(&copy);
      // A type that will not convert gives Empty. The copy holds only a double, so it needs no
      // clearing.
      if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&source), 0, VT_R8))) return {};
      return ScriptValue::Number(copy.dblVal);
    }
  }
}

namespace {

// The indexes of a row-major element number, for SafeArrayGetElement and
// SafeArrayPutElement, which want the rightmost dimension first.
void ElementIndexes(std::size_t element, const std::vector<LONG>& lower, const std::vector<LONG>& count,
                    std::vector<LONG>& reversed) {
  // Example: with lower {1,0}, count {2,3} and element 4, k=1 puts 0+4%3=1 into reversed[0] and
  // leaves element 1. Then k=0 puts 1+1%2=2 into reversed[1]. The result is {1,2}: first dimension
  // 2, second dimension 1, with the rightmost dimension first.
  const std::size_t dimensions = lower.size();
  reversed.resize(dimensions);
  for (std::size_t k = dimensions; k-- > 0;) {
    const auto span = static_cast<std::size_t>(count[k]);
    reversed[dimensions - 1 - k] = lower[k] + static_cast<LONG>(element % span);
    element /= span;
  }
}

}  // namespace

SAFEARRAY* ValueToSafeArray(const ScriptValue& value) {
  if (!value.IsArray()) return nullptr;
  const ScriptArray& array = value.ArrayValue();
  std::vector<LONG> lower;
  std::vector<LONG> count;
  // A script array without bounds is one-dimensional from 0 and sized by its elements.
  if (array.bounds.empty()) {
    lower.push_back(0);
    count.push_back(static_cast<LONG>(array.elements.size()));
  } else {
    for (const ScriptArray::Bound& bound : array.bounds) {
      lower.push_back(bound.lower);
      count.push_back(bound.count);
    }
  }
  std::vector<SAFEARRAYBOUND> bounds(lower.size());
  for (std::size_t k = 0; k < lower.size(); ++k) {
    bounds[k].lLbound = lower[k];
    bounds[k].cElements = static_cast<ULONG>(count[k]);
  }
  // The SAFEARRAY always holds VARIANTs, so elements of mixed kinds fit.
  SAFEARRAY* result = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(bounds.size()), bounds.data());
  if (result == nullptr) return nullptr;
  std::vector<LONG> indexes;
  for (std::size_t element = 0; element < array.elements.size(); ++element) {
    ElementIndexes(element, lower, count, indexes);
    VARIANT item;
    ValueToVariant(array.elements[element], item);
    // SafeArrayPutElement copies the VARIANT, so the local one is cleared afterwards.
    SafeArrayPutElement(result, indexes.data(), &item);
    VariantClear(&item);
  }
  return result;
}

ScriptValue SafeArrayToValue(SAFEARRAY* array, VARTYPE elementType) {
  ScriptArray result;
  // A null or zero-dimension array becomes an empty script array rather than Empty.
  if (array == nullptr) return ScriptValue::Array(std::move(result));
  const UINT dimensions = SafeArrayGetDim(array);
  if (dimensions == 0) return ScriptValue::Array(std::move(result));
  // When the caller gives no element type, the array itself is asked for it.
  if (elementType == VT_EMPTY) SafeArrayGetVartype(array, &elementType);
  std::vector<LONG> lower(dimensions);
  std::vector<LONG> count(dimensions);
  std::size_t total = 1;
  for (UINT k = 0; k < dimensions; ++k) {
    LONG low = 0;
    LONG high = -1;
    // Dimensions are numbered from 1 in these calls, while k counts from 0. If the calls fail, the
    // defaults (low 0, high -1) give a count of 0.
    SafeArrayGetLBound(array, k + 1, &low);
    SafeArrayGetUBound(array, k + 1, &high);
    lower[k] = low;
    // For example, bounds 1 to 3 give a count of 3. An upper bound below the lower one gives 0, so
    // total is 0 and no elements are read.
    count[k] = high >= low ? high - low + 1 : 0;
    total *= static_cast<std::size_t>(count[k]);
    result.bounds.push_back({low, count[k]});
  }
  // A one-dimensional array from 0 is stored without bounds. ValueToSafeArray reads that form as
  // lower 0 with the element count, so such arrays round-trip unchanged.
  if (dimensions == 1 && lower[0] == 0) result.bounds.clear();
  result.elements.reserve(total);
  std::vector<LONG> indexes;
  for (std::size_t element = 0; element < total; ++element) {
    ElementIndexes(element, lower, count, indexes);
    // Elements are read in row-major order, so they land in the same flat positions
    // ValueToSafeArray writes them from.
    result.elements.push_back(ElementValue(array, elementType, indexes.data()));
  }
  return ScriptValue::Array(std::move(result));
}

}  // namespace kobu::com
