#pragma once
// F(X).Y is the indexed-property form F[X].Y that the COM layer handles. The
// loader rewrites script lines into it, and EVAL the texts it runs, by the
// same rule.

#include <string>

namespace kobu {

// The ')' of every ")." outside quotes and its matching '(' become brackets.
// Answers false when the parentheses cannot be matched; a text without ")."
// outside quotes is left as it is.
[[nodiscard]] bool RewriteIndexedMembers(std::u16string& text);

}  // namespace kobu
