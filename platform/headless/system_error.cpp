/*
 * Gives the C library's strerror text for an error code as UTF-16; zero gives empty text.
 */
#include <cstring>

#include "platform/codepage.h"
#include "platform/failure.h"

namespace kobu::platform {

std::u16string SystemErrorText(std::uint32_t code) {
  if (code == 0) return {};
  return Utf8ToWide(std::strerror(static_cast<int>(code)));
}

}  // namespace kobu::platform
