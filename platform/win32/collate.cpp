#include "platform/collate.h"

#include <windows.h>

#include <climits>

namespace kobu::platform {

int CollateCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  // CompareStringW takes int lengths; texts beyond that are compared on their
  // first INT_MAX characters, which no script reaches.
  auto length = [](std::u16string_view text) {
    return text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
  };
  const int result =
      CompareStringW(LOCALE_USER_DEFAULT, ignoreCase ? NORM_IGNORECASE : 0, reinterpret_cast<LPCWSTR>(a.data()),
                     length(a), reinterpret_cast<LPCWSTR>(b.data()), length(b));
  if (result == CSTR_LESS_THAN) return -1;
  if (result == CSTR_GREATER_THAN) return 1;
  if (result == CSTR_EQUAL) return 0;
  // The call fails only on invalid arguments; fall back to code unit order.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace kobu::platform
