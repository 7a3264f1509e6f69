#pragma once
// The type words of DEF_DLL parameter lists and their codes. The loader checks
// declarations against this table, and every DLL call parses its declaration
// with it again.

#include <cstdint>
#include <string_view>

namespace kobu {

enum DllTypeCodes : std::int32_t {
  kDllInvalid = 0,
  kDllInt = 1,          // INT, BOOL, LONG
  kDllFloat = 2,        // FLOAT
  kDllDouble = 3,       // DOUBLE
  kDllString = 4,       // STRING
  kDllPChar = 5,        // PCHAR, PBYTE
  kDllWord = 6,         // WORD
  kDllDword = 7,        // DWORD, UINT, HWND, HMENU
  kDllByte = 8,         // BYTE, BOOLEAN
  kDllChar = 9,         // CHAR
  kDllWChar = 10,       // WCHAR
  kDllLongLong = 11,    // LONGLONG
  kDllExtended = 12,    // EXTENDED
  kDllWString = 13,     // WSTRING
  kDllPWChar = 14,      // PWCHAR
  kDllVoid = 16,        // VOID
  kDllVariant = 17,     // VARIANT
  kDllSafeArray = 18,   // SAFEARRAY
  kDllOpenBrace = 20,   // {
  kDllCloseBrace = 21,  // }
  kDllVarFlag = 256,    // VAR, or an array written with []
};

// Code of one parameter item: the type word's code, plus kDllVarFlag for VAR and
// for arrays. 0 for an unknown word and for VAR CHAR, VAR WCHAR, VAR VOID and a
// bare VAR. A plain type word may be followed by a parameter name.
std::int32_t DllTypeCode(std::u16string_view item);

// Whether the item is written as an array ("[]").
bool DllIsArrayItem(std::u16string_view item);

// Arrays pass their elements in a contiguous block, which only works for the
// fixed-size numeric types.
bool DllArrayAllowed(std::int32_t code);

}  // namespace kobu
