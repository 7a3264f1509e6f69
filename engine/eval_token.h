#pragma once
// The tokenizer of script expressions. Token kinds keep the numbers the rest of
// the engine knows them by (operators grouped by tens).

#include <cstdint>
#include <string>
#include <string_view>

namespace kobu {

enum class TokenKind : std::uint8_t {
  End = 0,
  String = 1,
  Paren = 2,
  Number = 3,
  Call = 4,  // a name directly followed by its whole parenthesised argument list
  Name = 5,  // variable, constant, array element, member path
  Plus = 10,
  Minus = 11,
  Times = 12,
  Divide = 13,
  Not = 14,
  Greater = 20,
  Less = 21,
  Equal = 22,
  GreaterEqual = 23,
  LessEqual = 24,
  NotEqual = 25,
  And = 30,
  Or = 31,
  Xor = 32,
  Mod = 33,
  Other = 40,  // a lone ',' or similar: valid as a token, never as an operand
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::u16string_view text;  // the token as written (view into the source)
  std::u16string value;      // string literals: the value, quotes removed
};

// Reads the next token from `rest` and advances it. Answers false for an
// unterminated string literal or a malformed number.
[[nodiscard]] bool ReadToken(std::u16string_view& rest, Token& token);

}  // namespace kobu
