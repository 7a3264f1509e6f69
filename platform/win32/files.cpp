#include "platform/files.h"

#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace kobu::platform {
namespace {

using win32::UniqueHandle;

// Opening with every share mode lets another program keep writing or even
// rename the file while a script reads it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring WidePath(std::u16string_view path) {
  std::wstring wide(path.begin(), path.end());
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

bool Attributes(std::u16string_view path, DWORD& attributes) {
  if (path.empty()) return false;
  attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::u16string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring buffer(length, L'\0');
  const DWORD got = GetCurrentDirectoryW(length, buffer.data());
  buffer.resize(got);
  while (!buffer.empty() && buffer.back() == L'\\') buffer.pop_back();
  return std::u16string(buffer.begin(), buffer.end());
}

bool ChangeCurrentDirectory(std::u16string_view path) {
  if (path.empty()) return false;
  std::wstring wide = WidePath(path);
  // "C:" alone would mean the drive's remembered directory, not its root.
  if (wide.size() == 2 && wide[1] == L':') wide += L'\\';
  return SetCurrentDirectoryW(wide.c_str()) != FALSE;
}

bool FileExists(std::u16string_view path) {
  DWORD attributes = 0;
  return Attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(std::u16string_view path) {
  DWORD attributes = 0;
  return Attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::int64_t> FileWriteTime(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  UniqueHandle file(CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  FILETIME written{};
  if (!GetFileTime(file.get(), nullptr, nullptr, &written)) return std::nullopt;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
}

std::optional<std::string> ReadWholeFile(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  UniqueHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

bool ReplaceFileContent(std::u16string_view path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::wstring target = WidePath(path);
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return false;
  }
  const std::size_t slash = target.find_last_of(L"\\:");
  std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  wchar_t temporary[MAX_PATH + 1] = {};
  // GetTempFileNameW creates the file, so the name is ours alone.
  if (GetTempFileNameW(folder.c_str(), L"kbs", 0, temporary) == 0) return false;
  bool ok = false;
  {
    UniqueHandle file(
        CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
      ok = true;
      std::string_view rest = bytes;
      while (ok && !rest.empty()) {
        const DWORD chunk = rest.size() > 0x100000 ? 0x100000 : static_cast<DWORD>(rest.size());
        DWORD written = 0;
        ok = WriteFile(file.get(), rest.data(), chunk, &written, nullptr) && written == chunk;
        rest.remove_prefix(chunk);
      }
      ok = ok && FlushFileBuffers(file.get());
      // A close that fails may have lost what was written.
      ok = CloseHandle(file.release()) && ok;
    }
  }
  if (ok) ok = MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) DeleteFileW(temporary);
  return ok;
}

std::u16string AppDataFolder(bool withKobuSubfolder) {
  wchar_t buffer[MAX_PATH] = {};
  std::wstring folder;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) folder = buffer;
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (withKobuSubfolder) folder += L"\\KOBU";
  return std::u16string(folder.begin(), folder.end());
}

char16_t PathSeparator() { return u'\\'; }

}  // namespace kobu::platform
