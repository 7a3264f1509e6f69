#pragma once
// Member paths as scripts write them: OBJ.Item(1).Name, .Value (relative to
// WITH), OBJ.Cells[1, 2]. Periods, commas and brackets inside quotes,
// parentheses or square brackets do not split.

#include <string>
#include <string_view>
#include <vector>

namespace kobu::com {

// Positions of the periods at depth 0 (outside quotes and brackets).
std::vector<std::size_t> TopLevelPeriods(std::u16string_view path);

// One segment: Name, Name(args) or Name[args].
struct MemberSegment {
  std::u16string_view name;
  std::u16string arguments;   // the text between the brackets
  bool hasArguments = false;  // written with () or []
  bool parentheses = false;   // written with ()
};
MemberSegment ParseSegment(std::u16string_view segment);

// The argument texts of an argument list, cut at top-level commas and
// trimmed. An empty list gives none; "a,,b" keeps the empty middle one.
std::vector<std::u16string> SplitArguments(std::u16string_view list);

// A named argument "Name := value" or "Name = value": the name and the value
// text, or false.
bool SplitNamedArgument(std::u16string_view argument, std::u16string& name, std::u16string& value);

}  // namespace kobu::com
