// Exclusive files on Windows: a handle opened with share mode 0, so every other
// open of the file fails with a sharing violation until it is closed.

#include "platform/file_lock.h"

#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace kobu::platform {

namespace {

std::wstring WidePath(std::u16string_view path) {
  std::wstring wide(path.begin(), path.end());
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool ExclusiveFile::Open(std::u16string_view path, bool write, bool create) {
  Close();
  if (path.empty()) return false;
  if (write) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  }
  const DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  HANDLE file = CreateFileW(WidePath(path).c_str(), access, 0, nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

std::optional<std::string> ExclusiveFile::ReadAll() {
  if (!IsOpen()) return std::nullopt;
  HANDLE file = AsHandle(handle_);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

void ExclusiveFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

bool FileHeldExclusively(std::u16string_view) { return false; }

bool CanOpenForWriting(std::u16string_view path) {
  if (path.empty()) return false;
  // The attribute is what counts, also where the file system would let the
  // handle through (Wine running as root).
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const win32::UniqueHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid();
}

}  // namespace kobu::platform
