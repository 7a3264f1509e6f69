#include "platform/text_map.h"

#include <windows.h>

namespace kobu::platform {

bool MapText(std::u16string_view text, unsigned flags, std::u16string& mapped) {
  // These flags give a sort key, a hash or a sort handle, not text (the last
  // two are spelled out: the headers declare them only for newer systems).
  constexpr unsigned kHash = 0x00040000;
  constexpr unsigned kSortHandle = 0x20000000;
  constexpr unsigned kNotText = LCMAP_SORTKEY | kHash | kSortHandle;
  if ((flags & kNotText) != 0) return false;
  if (text.empty()) {
    // The system rejects an empty source; the flags still decide success.
    std::u16string probe;
    if (!MapText(u"a", flags, probe)) return false;
    mapped.clear();
    return true;
  }
  if (text.size() > 0x3FFFFFFF) return false;
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int sourceLength = static_cast<int>(text.size());
  const int length = LCMapStringW(LOCALE_SYSTEM_DEFAULT, flags, source, sourceLength, nullptr, 0);
  if (length <= 0) return false;
  std::u16string result(static_cast<std::size_t>(length), u'\0');
  if (LCMapStringW(LOCALE_SYSTEM_DEFAULT, flags, source, sourceLength, reinterpret_cast<wchar_t*>(result.data()),
                   length) != length) {
    return false;
  }
  mapped = std::move(result);
  return true;
}

}  // namespace kobu::platform
