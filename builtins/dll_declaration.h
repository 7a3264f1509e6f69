#pragma once
// A DEF_DLL declaration text taken apart: the parameter items in order (type
// codes and structure braces), the PACK mark, the return type and the library.
// Everything here follows from the text alone, so a call may reuse the parts
// of an earlier call with the same text and behave exactly as if it had cut
// the text up again; what depends on the argument values (conversions, limits
// met while laying out, the order of the messages) stays with the call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

struct DllStep {
  enum class Kind : std::uint8_t { Open, Close, Item };
  Kind kind = Kind::Item;
  std::int32_t code = 0;  // DllTypeCode of an item
  bool isArray = false;   // the item was written with []
};

struct DllDeclaration {
  std::vector<DllStep> steps;
  bool packed = false;
  std::int32_t returnCode = 0;  // DllTypeCode of the return type word
  std::u16string library;       // as written; empty when the tail names none
};

DllDeclaration ParseDllDeclaration(std::u16string_view text);

}  // namespace kobu
