#pragma once
// Text comparison in the user's collation, as string comparisons in scripts
// use it. Windows asks the user's default locale; the native build has no
// user locale to honour and compares code units after simple case folding.

#include <string_view>

namespace kobu::platform {

// Negative, zero or positive as a sorts before, with or after b.
int CollateCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase);

}  // namespace kobu::platform
