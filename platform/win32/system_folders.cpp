#include "platform/system_folders.h"

#include <windows.h>

#include <string>

namespace kobu::platform {

namespace {

// Calls a Win32 "fill this buffer" function, growing the buffer until the
// answer fits.
template <typename Fill>
std::u16string FilledBuffer(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    const UINT length = fill(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::u16string(buffer.begin(), buffer.end());
    }
    buffer.resize(buffer.size() * 2 > length + 1 ? buffer.size() * 2 : length + 1);
  }
  return {};
}

}  // namespace

std::u16string WindowsDirectory() {
  return FilledBuffer([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); });
}

std::u16string SystemDirectory() {
  return FilledBuffer([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

std::u16string ExecutablePath() {
  return FilledBuffer([](wchar_t* buffer, UINT size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // A truncated path fills the buffer completely: ask for a bigger one.
    return static_cast<UINT>(length >= size ? size : length);
  });
}

}  // namespace kobu::platform
