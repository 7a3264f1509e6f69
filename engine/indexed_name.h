#pragma once
// A name as written in an expression or an assignment target: the bare name
// and the texts of its indexes, A[1, 2] and A[1][2] alike.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kobu {

// A name text split into the bare name and the texts of its indexes: A[1, 2]
// and A[1][2] both give A with "1" and "2". Answers false for text after a
// closing bracket that is not another bracket, or an unclosed bracket.
struct IndexedName {
  std::u16string_view name;
  std::vector<std::u16string_view> indexes;  // trimmed; A[] gives one empty text
  bool hasBrackets = false;
};
bool SplitIndexedName(std::u16string_view text, IndexedName& parts);

// What GetValue and SetValue read from a name text, worked out once per text
// (TUScript::ParsedNames): the split, and which indexes are integer literals
// (ParseIntegerLiteral) that need no evaluation. The views point into the
// text the entry was made from.
struct ParsedIndexedName {
  bool valid = false;  // the split succeeded and the name is not empty
  IndexedName parts;
  std::vector<bool> isLiteral;         // per index
  std::vector<std::int64_t> literals;  // per index, the literal's value
  std::vector<bool> isSimpleName;      // per index: a bare identifier (A[I]), maybe a variable
};
void ParseIndexedName(ParsedIndexedName& parsed, std::u16string_view text);

}  // namespace kobu
