/*
 * Turns a system error code into its message text from FormatMessageW, with trailing line breaks
 * and spaces removed; code 0, or a code the system has no text for, gives empty text.
 */
#include <windows.h>

#include "platform/failure.h"

namespace kobu::platform {

std::u16string SystemErrorText(std::uint32_t code) {
  if (code == 0) return {};
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer) text.assign(buffer, buffer + length);
  // The system allocated the buffer, so LocalFree gives it back.
  if (buffer) LocalFree(buffer);
  // The system's texts end with a line break.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

}  // namespace kobu::platform
