/*
 * Answers the folder queries with fixed POSIX paths and reads the executable's path from
 * /proc/self/exe.
 */
#include "platform/system_folders.h"

#include <unistd.h>

#include <string>

#include "platform/codepage.h"

namespace kobu::platform {

std::u16string WindowsDirectory() { return u"/"; }

std::u16string SystemDirectory() { return u"/usr/lib"; }

std::u16string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator; a result that fills the whole buffer may be cut short, so it
  // gives empty text like a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(length));
  return Utf8ToWide(buffer);
}

}  // namespace kobu::platform
