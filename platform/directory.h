#pragma once
// Directory listings for GETDIR.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

struct DirectoryEntry {
  std::u16string name;  // as stored on disk
  bool isDirectory = false;
  bool isHidden = false;
  std::uint64_t size = 0;
  // 100 ns units; only their order matters.
  std::int64_t creationTime = 0;
  std::int64_t writeTime = 0;
  std::int64_t accessTime = 0;
};

// The entries of folder whose names match the wildcard pattern ('*' any run of
// characters, '?' one character, case ignored: the system's own search on
// Windows), without "." and "..", in the order the system gives them. Empty
// when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(std::u16string_view folder, std::u16string_view pattern);

}  // namespace kobu::platform
