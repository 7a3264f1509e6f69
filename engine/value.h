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

enum class ValueKind : std::uint8_t {
  Empty,
  Null,
  UInt8,   // VT_UI1
  Int16,   // VT_I2: TRUE and FALSE
  UInt16,  // VT_UI2
  Int32,   // VT_I4: comparison results and most integer results
  Double,  // VT_R8: number literals and arithmetic
  Wide,    // VT_BSTR
  Narrow,  // 8-bit text in the system code page
  Object,  // VT_DISPATCH; a null reference is NOTHING
  Array,   // VT_ARRAY | VT_VARIANT
  Error,   // VT_ERROR
};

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
  static ScriptValue Number(double v);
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
  bool IsInteger() const {
    return kind_ == ValueKind::UInt8 || kind_ == ValueKind::Int16 || kind_ == ValueKind::UInt16 ||
           kind_ == ValueKind::Int32;
  }
  bool IsDouble() const { return kind_ == ValueKind::Double; }
  bool IsNumber() const { return IsInteger() || IsDouble(); }
  bool IsWide() const { return kind_ == ValueKind::Wide; }
  bool IsNarrow() const { return kind_ == ValueKind::Narrow; }
  bool IsString() const { return IsWide() || IsNarrow(); }
  bool IsObject() const { return kind_ == ValueKind::Object; }
  bool IsNothing() const { return IsObject() && !ObjectValue(); }
  bool IsArray() const { return kind_ == ValueKind::Array; }
  bool IsError() const { return kind_ == ValueKind::Error; }

  // Numeric kinds only (integers, Double, Error's code).
  double NumberValue() const;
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

// Shortest decimal form with up to 15 significant digits, '.' as decimal point.
std::u16string NumberToText(double number);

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
