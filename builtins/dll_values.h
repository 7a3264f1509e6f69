#pragma once
// The conversions of DEF_DLL type words between script values and the bytes a
// function sees: arguments, the values written back from structures, VAR
// temporaries and arrays, and return values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/dll_types.h"
#include "engine/value.h"

namespace kobu {

struct DllTypeLayout {
  std::uint8_t bytes;      // in a structure or a VAR temporary
  std::uint8_t alignment;  // in a structure, unless packed
};
// Code without the VAR flag; codes outside the table give {0, 1}.
DllTypeLayout DllLayoutOf(std::int32_t code);

// Writes the value as a number of the type (codes 1, 2, 3, 6, 7, 8, 10, 11,
// 12; 9 and 10 take the first character of the text). False when the value
// does not convert. The target holds DllLayoutOf(code).bytes.
bool DllWriteNumber(std::int32_t code, const ScriptValue& value, void* target);

// The value written back from a structure member, a VAR temporary or an array
// element of the type (numbers and the one-character texts of code 9).
ScriptValue DllReadNumber(std::int32_t code, const void* source);

// A signed 32-bit integer: integers as they are, other numbers rounded half to
// even, numeric texts read first, Empty and Null as 0. False when out of range
// or not a number.
bool DllToInt32(const ScriptValue& value, std::int32_t& result);

}  // namespace kobu
