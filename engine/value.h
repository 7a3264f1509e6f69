#pragma once
// ScriptValue: the value of every expression and variable. It has the kinds of
// an automation VARIANT because values pass unchanged to COM objects and DLLs;
// the conversion to a real VARIANT happens only at those boundaries.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kobu {

// The numeric kinds come first and in this order: Slot-friendly kinds whose
// value a double holds exactly (UInt8 to Date), then the 64-bit kinds and
// Currency, whose exact value needs the integer payload. The range tests below
// rely on it.
enum class ValueKind : std::uint8_t {
  Empty,
  Null,
  UInt8,     // VT_UI1 (byte)
  Int16,     // VT_I2: TRUE and FALSE
  UInt16,    // VT_UI2 (word)
  Int32,     // VT_I4: comparison results and most integer results
  Int8,      // VT_I1
  UInt32,    // VT_UI4
  Boolean,   // VT_BOOL from COM or VARTYPE; 1 or 0 in expressions, like TRUE and FALSE
  Single,    // VT_R4
  Double,    // VT_R8: number literals and arithmetic
  Date,      // VT_DATE: days since 1899-12-30, the fraction is the time of day
  Int64,     // VT_I8
  UInt64,    // VT_UI8 (bit pattern in the integer payload)
  Currency,  // VT_CY: units of 1/10000
  Wide,      // VT_BSTR
  Narrow,    // 8-bit text in the system code page
  Object,    // VT_DISPATCH; a null reference is NOTHING
  Array,     // VT_ARRAY | VT_VARIANT
  Error,     // VT_ERROR
};

// Numeric kinds whose value a double holds exactly.
constexpr bool IsDoubleExactKind(ValueKind kind) { return kind >= ValueKind::UInt8 && kind <= ValueKind::Date; }
constexpr bool IsNumberKind(ValueKind kind) { return kind >= ValueKind::UInt8 && kind <= ValueKind::Currency; }

// An automation object as the engine sees it. The COM layer derives from this;
// the engine only needs an identity (shown as a decimal number) and the
// reference counting that shared_ptr gives.
class ScriptObject {
 public:
  virtual ~ScriptObject() = default;
  virtual std::uintptr_t Identity() const { return reinterpret_cast<std::uintptr_t>(this); }
};
using ObjectRef = std::shared_ptr<ScriptObject>;

class ScriptValue;

// An array value (SAFEARRAY of VARIANT): elements in row-major order plus the
// bounds of each dimension. Copying a ScriptValue copies its array.
struct ScriptArray {
  struct Bound {
    std::int32_t lower = 0;
    std::int32_t count = 0;
  };
  std::vector<Bound> bounds;  // one per dimension; empty means one dimension of elements.size()
  std::vector<ScriptValue> elements;

  std::size_t Dimensions() const { return bounds.empty() ? 1 : bounds.size(); }
};

class ScriptValue {
 public:
  ScriptValue() = default;  // Empty

  static ScriptValue Null();
  static ScriptValue UInt8(std::uint8_t v);
  static ScriptValue Int16(std::int16_t v);
  static ScriptValue UInt16(std::uint16_t v);
  static ScriptValue Int32(std::int32_t v);
  static ScriptValue Bool(bool v) { return Int16(v ? 1 : 0); }  // TRUE / FALSE
  static ScriptValue Int8(std::int8_t v);
  static ScriptValue UInt32(std::uint32_t v);
  static ScriptValue Int64(std::int64_t v);
  static ScriptValue UInt64(std::uint64_t v);
  static ScriptValue Boolean(bool v);  // the VT_BOOL kind
  static ScriptValue Single(float v);
  static ScriptValue Number(double v);
  static ScriptValue Date(double days);
  static ScriptValue Currency(std::int64_t units);  // units of 1/10000
  // A number of one of the kinds a double holds exactly (IsDoubleExactKind).
  static ScriptValue OfKind(ValueKind kind, double number);
  static ScriptValue Wide(std::u16string text);
  static ScriptValue Narrow(std::string bytes);
  static ScriptValue Object(ObjectRef object);
  static ScriptValue Nothing() { return Object(nullptr); }
  static ScriptValue Array(ScriptArray array);
  static ScriptValue Error(std::int32_t scode);

  ScriptValue(const ScriptValue& other);
  ScriptValue(ScriptValue&& other) noexcept = default;
  ScriptValue& operator=(const ScriptValue& other);
  ScriptValue& operator=(ScriptValue&& other) noexcept = default;
  ~ScriptValue() = default;

  ValueKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == ValueKind::Empty; }
  bool IsNull() const { return kind_ == ValueKind::Null; }
  // Whole-number kinds, Boolean included; IntegerValue reads them.
  bool IsInteger() const {
    return (kind_ >= ValueKind::UInt8 && kind_ <= ValueKind::Boolean) || kind_ == ValueKind::Int64 ||
           kind_ == ValueKind::UInt64;
  }
  bool IsDouble() const { return kind_ == ValueKind::Double; }
  bool IsNumber() const { return IsNumberKind(kind_); }
  bool IsWide() const { return kind_ == ValueKind::Wide; }
  bool IsNarrow() const { return kind_ == ValueKind::Narrow; }
  bool IsString() const { return IsWide() || IsNarrow(); }
  bool IsObject() const { return kind_ == ValueKind::Object; }
  bool IsNothing() const { return IsObject() && !ObjectValue(); }
  bool IsArray() const { return kind_ == ValueKind::Array; }
  bool IsError() const { return kind_ == ValueKind::Error; }

  // Numeric kinds only (every number kind, Error's code).
  double NumberValue() const;
  // The integer kinds, Error's code and Currency's units; UInt64 as its bit pattern.
  std::int64_t IntegerValue() const { return std::get<std::int64_t>(payload_); }
  const std::u16string& WideText() const { return std::get<std::u16string>(payload_); }
  std::u16string& WideText() { return std::get<std::u16string>(payload_); }
  const std::string& NarrowText() const { return std::get<std::string>(payload_); }
  const ObjectRef& ObjectValue() const { return std::get<ObjectRef>(payload_); }
  const ScriptArray& ArrayValue() const { return *std::get<std::unique_ptr<ScriptArray>>(payload_); }
  ScriptArray& ArrayValue() { return *std::get<std::unique_ptr<ScriptArray>>(payload_); }

 private:
  using Payload = std::variant<std::monostate, std::int64_t, double, std::u16string, std::string, ObjectRef,
                               std::unique_ptr<ScriptArray>>;
  ScriptValue(ValueKind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

  ValueKind kind_ = ValueKind::Empty;
  Payload payload_;
};

// Text form (PRINT, concatenation, messages, built-ins that want text). Narrow
// strings are decoded from the system code page. An array has no text form and
// gives the empty text here; TryValueToText tells that case apart.
std::u16string ValueToText(const ScriptValue& value);
bool TryValueToText(const ScriptValue& value, std::u16string& text);

// Shortest decimal form with up to 15 significant digits, '.' as decimal point;
// the second form with fewer digits (a Single shows 7).
std::u16string NumberToText(double number);
std::u16string NumberToText(double number, int significantDigits);

// Display form for the log: long strings cut at 1024 characters plus "...",
// CR LF shown as <#CR> and TAB as <#TAB>.
std::u16string DisplayText(const ScriptValue& value);

// Numeric kinds as they are; a string when it passes IsNumericText. Answers
// false when the value has no numeric reading (Empty included: the callers that
// treat Empty as 0 do so themselves).
bool ValueToNumber(const ScriptValue& value, double& number);

// The final rounding of an expression's Double result to 12 decimal places,
// half away from zero. Whole numbers, infinities and NaN pass unchanged.
double RoundTo12Places(double number);

// Truth of a condition: the value compares unequal to the integer 0. Numbers
// and numeric strings are read as numbers, Empty is false. ok becomes false for
// a value that cannot be compared with 0 as a number (non-numeric text, Null,
// objects, arrays, Error); the result is then false.
bool ValueIsTrue(const ScriptValue& value, bool& ok);

}  // namespace kobu
