#pragma once
// The table of the 121 built-in functions: name, number and argument rules of
// each, and the operation that runs it. Adding a built-in is adding a row and
// a function.

#include <array>
#include <cstdint>
#include <string_view>

#include "builtins/builtin_args.h"

namespace kobu {

// A set of argument positions (counted from 1): single positions, and
// optionally every position from some position on ("4+").
struct ArgPositions {
  std::uint64_t single = 0;  // bit p-1 stands for position p
  int from = 0;              // 0: no open range

  constexpr bool Has(int position) const {
    if (position < 1) return false;
    if (from > 0 && position >= from) return true;
    return position <= 64 && (single >> (position - 1) & 1) != 0;
  }
};

// Reads a list such as "1, 2, 4+" at compile time; "" is the empty set.
consteval ArgPositions Positions(std::string_view list) {
  ArgPositions positions;
  int number = 0;
  bool digits = false;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (c >= '0' && c <= '9') {
      number = number * 10 + (c - '0');
      digits = true;
    } else if (c == '+') {
      if (!digits) throw "a range needs its first position";
      positions.from = number;
      number = 0;
      digits = false;
    } else if (c == ',') {
      if (digits) positions.single |= std::uint64_t{1} << (number - 1);
      number = 0;
      digits = false;
    } else if (c != ' ') {
      throw "unexpected character in a position list";
    }
  }
  return positions;
}

// The math group reads up to three numbers and yields a number; it throws
// BuiltinFailure for a computation outside its domain.
using MathOperation = ScriptValue (*)(double x, double y, double z);

struct BuiltinEntry {
  std::u16string_view name;
  int number = 0;
  int minArguments = 0;              // checked by the syntax-check pass only
  ArgPositions textAccepted;         // positions where a non-numeric text is not an error
  int emptyTextOnlyAt = 0;           // a position that accepts the empty text but no other text
  ArgPositions raw;                  // positions passed as their unevaluated text
  ArgPositions checkQuotedRaw;       // check pass: left unchecked when they contain a double quote
  bool onMainThread = false;         // from a script thread the call is handed to the main thread
  BuiltinHandler handler = nullptr;  // this layer's own operation; layers above provide theirs (StandardLibrary)
  MathOperation math = nullptr;      // set for the math group only
};

inline constexpr int kBuiltinCount = 121;

// Index = built-in number.
extern const std::array<BuiltinEntry, kBuiltinCount> BuiltinNames;

// The built-in's number, or -1. A leading GLOBAL. is dropped; case is ignored.
int LookupBuiltin(std::u16string_view name);

// Numbers 0-11 and 88-91 go to CallMathBuiltin, without the gap bookkeeping.
constexpr bool IsMathBuiltin(int number) { return (number >= 0 && number < 12) || (number >= 88 && number <= 91); }

// Numbers of built-ins that other code refers to by number.
namespace builtin {
inline constexpr int kSleep = 16;
inline constexpr int kSendKey = 25;    // SCKEY
inline constexpr int kClickItem = 23;  // CLKITEM
inline constexpr int kToken = 68;
inline constexpr int kPopupMenu = 85;
inline constexpr int kVarType = 109;
}  // namespace builtin

}  // namespace kobu
