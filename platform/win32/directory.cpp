// Directory listings on Windows: the system's own wildcard search.

#include "platform/directory.h"

#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace kobu::platform {

namespace {

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(std::u16string_view folder, std::u16string_view pattern) {
  std::vector<DirectoryEntry> entries;
  std::wstring search(folder.begin(), folder.end());
  for (wchar_t& c : search) {
    if (c == L'/') c = L'\\';
  }
  if (search.empty()) return entries;
  if (search.back() != L'\\') search += L'\\';
  search.append(pattern.begin(), pattern.end());
  WIN32_FIND_DATAW found{};
  win32::UniqueFind find(FindFirstFileW(search.c_str(), &found));
  if (!find) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirectoryEntry entry;
    entry.name.assign(name.begin(), name.end());
    entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isHidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.creationTime = Ticks(found.ftCreationTime);
    entry.writeTime = Ticks(found.ftLastWriteTime);
    entry.accessTime = Ticks(found.ftLastAccessTime);
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find.get(), &found));
  return entries;
}

}  // namespace kobu::platform
