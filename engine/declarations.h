#pragma once
// State of the declarations pass, kept across the statements of one load.

#include <cstdint>
#include <string>

namespace kobu {

struct DeclarationState {
  bool insideTextBlock = false;
  std::u16string textBlockBuffer;  // kUnnamedTextBlock for a block without a name
  std::u16string module;           // the open MODULE/CLASS, empty outside one
  bool insideFunction = false;
  std::int32_t functionKind = 0;  // kFunctionKind or kProcedureKind
  std::u16string functionName;    // qualified
  bool resultSeen = false;
};

inline constexpr std::int32_t kFunctionKind = 1;
inline constexpr std::int32_t kProcedureKind = 2;
inline constexpr std::u16string_view kUnnamedTextBlock = u"__NO_TEXTBLOCK_NAME__";

}  // namespace kobu
