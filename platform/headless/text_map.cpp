/*
 * Hands text mapping to MapTextPortable, passing the flags on unchanged.
 */
#include "platform/text_map.h"

namespace kobu::platform {

bool MapText(std::u16string_view text, unsigned flags, std::u16string& mapped) {
  return MapTextPortable(text, flags, mapped);
}

}  // namespace kobu::platform
