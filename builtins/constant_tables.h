#pragma once
// The data behind NumericConstant and TextConstant: every fixed named number,
// group by group, and the text constants. Lookups live in constants.cpp.

#include <span>
#include <string_view>

namespace kobu {

struct NamedNumber {
  std::u16string_view name;
  double value;
};

struct ConstantGroup {
  std::u16string_view prefix;  // empty for the names without an underscore
  std::span<const NamedNumber> names;
};

// Every group with its fixed names; computed members are not listed here.
std::span<const ConstantGroup> NumericConstantGroups();

}  // namespace kobu
