#include "builtins/dll_values.h"

#include <array>
#include <cmath>
#include <cstring>

#include "builtins/dll_native.h"
#include "platform/codepage.h"

namespace kobu {
namespace {

// Indexed by the base type code. Codes without a slot of their own (invalid, unused, VOID) take 0
// bytes with alignment 1, and EXTENDED takes 10 bytes aligned to 8.
constexpr std::array<DllTypeLayout, 19> kLayouts{{
    {0, 1},   // 0 invalid
    {4, 4},   // 1 INT
    {4, 4},   // 2 FLOAT
    {8, 8},   // 3 DOUBLE
    {4, 4},   // 4 STRING (address)
    {4, 4},   // 5 PCHAR (address)
    {2, 2},   // 6 WORD
    {4, 4},   // 7 DWORD
    {1, 1},   // 8 BYTE
    {1, 1},   // 9 CHAR
    {2, 2},   // 10 WCHAR
    {8, 8},   // 11 LONGLONG
    {10, 8},  // 12 EXTENDED
    {4, 4},   // 13 WSTRING (address)
    {4, 4},   // 14 PWCHAR (address)
    {0, 1},   // 15 unused
    {0, 1},   // 16 VOID
    {4, 4},   // 17 VARIANT (address)
    {4, 4},   // 18 SAFEARRAY (address)
}};

bool ToReal(const ScriptValue& value, double& number) {
  // Empty and Null count as 0 instead of failing.
  if (value.IsEmpty() || value.IsNull()) {
    number = 0;
    return true;
  }
  return ValueToNumber(value, number);
}

// The number rounded to an integer, halves to even, as 64 bits.
bool ToInt64(const ScriptValue& value, std::int64_t& result) {
  // Integers are taken as they are, so values above 2^53 keep every digit.
  if (value.IsInteger()) {
    result = value.IntegerValue();
    return true;
  }
  double number = 0;
  if (!ToReal(value, number) || !std::isfinite(number)) return false;
  // Halves go to even under the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(number);
  // The bound stays just inside the int64 range (about 9.22e18), so the cast cannot overflow.
  if (rounded < -9.2e18 || rounded > 9.2e18) return false;
  result = static_cast<std::int64_t>(rounded);
  return true;
}

template <typename T>
void Store(void* target, T value) {
  // memcpy makes the store work at any alignment, such as a field of a packed structure.
  std::memcpy(target, &value, sizeof value);
}

template <typename T>
T Load(const void* source) {
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

}  // namespace

DllTypeLayout DllLayoutOf(std::int32_t code) {
  const std::int32_t base = code & ~kDllVarFlag;
  // Codes outside the table get the same layout as the invalid entry.
  if (base < 0 || static_cast<std::size_t>(base) >= kLayouts.size()) return {0, 1};
  return kLayouts[static_cast<std::size_t>(base)];
}

bool DllToInt32(const ScriptValue& value, std::int32_t& result) {
  std::int64_t wide = 0;
  // A value such as 3000000000 fails here rather than wrapping.
  if (!ToInt64(value, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  result = static_cast<std::int32_t>(wide);
  return true;
}

bool DllWriteNumber(std::int32_t code, const ScriptValue& value, void* target) {
  std::int32_t integer = 0;
  double real = 0;
  switch (code & ~kDllVarFlag) {
    case kDllInt:
      if (!DllToInt32(value, integer)) return false;
      Store(target, integer);
      return true;
    case kDllFloat:
      if (!ToReal(value, real)) return false;
      Store(target, static_cast<float>(real));
      return true;
    case kDllDouble:
      if (!ToReal(value, real)) return false;
      Store(target, real);
      return true;
    case kDllWord:
      if (!DllToInt32(value, integer)) return false;
      // The range is checked against int32 only, and the low 16 bits are kept: 70000 is stored as
      // 4464 and -1 as 0xFFFF.
      Store(target, static_cast<std::uint16_t>(integer));
      return true;
    case kDllDword: {
      std::int64_t wide = 0;
      if (!ToInt64(value, wide)) return false;
      // Any int64 is accepted and its low 32 bits kept, so both -1 and 4294967295 store
      // 0xFFFFFFFF.
      Store(target, static_cast<std::uint32_t>(wide));
      return true;
    }
    case kDllByte:
      if (!DllToInt32(value, integer)) return false;
      Store(target, static_cast<std::uint8_t>(integer));
      return true;
    case kDllChar: {
      std::uint8_t byte = 0;
      if (!value.IsNull()) {
        const std::string ansi = platform::WideToAnsi(ValueToText(value));
        // Only the first byte of the ANSI text is stored, so a double-byte character keeps just
        // its lead byte.
        if (!ansi.empty()) byte = static_cast<std::uint8_t>(ansi[0]);
      }
      Store(target, byte);
      return true;
    }
    case kDllWChar: {
      std::uint16_t unit = 0;
      if (!value.IsNull()) {
        const std::u16string text = ValueToText(value);
        if (!text.empty()) unit = text[0];
      }
      Store(target, unit);
      return true;
    }
    case kDllLongLong:
      // Sign-extended from 32 bits, as the type has always been passed.
      if (!DllToInt32(value, integer)) return false;
      Store(target, static_cast<std::int64_t>(integer));
      return true;
    case kDllExtended: {
      if (!ToReal(value, real)) return false;
      // The x87 80-bit format is what long double is on both builds' targets.
      const long double extended = real;
      std::memcpy(target, &extended, 10);
      return true;
    }
    // Codes not listed here, such as STRING, VARIANT or SAFEARRAY, are refused.
    default:
      return false;
  }
}

ScriptValue DllReadNumber(std::int32_t code, const void* source) {
  switch (code & ~kDllVarFlag) {
    case kDllInt:
      return ScriptValue::Int32(Load<std::int32_t>(source));
    case kDllFloat:
      return ScriptValue::Number(Load<float>(source));
    case kDllDouble:
      return ScriptValue::Number(Load<double>(source));
    case kDllWord:
    case kDllWChar:
      return ScriptValue::UInt16(Load<std::uint16_t>(source));
    case kDllDword:
      // DWORD reads back unsigned: 0xFFFFFFFF gives 4294967295.
      return ScriptValue::Number(Load<std::uint32_t>(source));
    case kDllByte:
      return ScriptValue::UInt8(Load<std::uint8_t>(source));
    case kDllChar:
      return ScriptValue::Wide(platform::AnsiToWide(std::string(1, static_cast<char>(Load<std::uint8_t>(source)))));
    case kDllLongLong:
      // The value goes through double, so integers beyond 2^53 lose precision.
      return ScriptValue::Number(static_cast<double>(Load<std::int64_t>(source)));
    case kDllExtended: {
      long double extended = 0;
      std::memcpy(&extended, source, 10);
      return ScriptValue::Number(static_cast<double>(extended));
    }
    default:
      // Codes not listed read back as integer 0.
      return ScriptValue::Int32(0);
  }
}

// ---- addresses

DllAddress DllAddresses::Publish(void* pointer) {
  // Null maps to 0 on both builds, and Resolve maps 0 back to null.
  if (pointer == nullptr) return 0;
  if constexpr (sizeof(void*) == sizeof(DllAddress)) {
    return static_cast<DllAddress>(reinterpret_cast<std::uintptr_t>(pointer));
  } else {
    // Stand-ins for a 64-bit build: a tag, the pointer's number and a 1 MB
    // offset range, so that a fake function may compute member addresses.
    pointers_.push_back(pointer);
    // For example, the first pointer becomes 0x40100000, and a member 8 bytes in is 0x40100008;
    // Resolve finds number 1 in bits 20 to 29 and adds the offset 8.
    return 0x40000000u | (static_cast<DllAddress>(pointers_.size()) << 20);
  }
}

void* DllAddresses::Resolve(DllAddress address) const {
  if (address == 0) return nullptr;
  if constexpr (sizeof(void*) == sizeof(DllAddress)) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
  } else {
    const std::size_t number = (address & 0x3FF00000u) >> 20;
    // Addresses without the tag, with number 0 or with a number never published resolve to null.
    if ((address & 0xC0000000u) != 0x40000000u || number == 0 || number > pointers_.size()) return nullptr;
    return static_cast<char*>(pointers_[number - 1]) + (address & 0xFFFFFu);
  }
}

}  // namespace kobu
