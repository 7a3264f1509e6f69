#pragma once
// Files that a script holds for itself (FOPEN with F_EXCLUSIVE): no other
// program can open them until they are released. On Windows the handle is
// opened without any sharing; natively an exclusive flock stands in for that,
// and FileHeldExclusively lets the other openers of this program respect it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobu::platform {

class ExclusiveFile {
 public:
  ExclusiveFile() = default;
  ~ExclusiveFile() { Close(); }
  ExclusiveFile(ExclusiveFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  ExclusiveFile& operator=(ExclusiveFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = kNoHandle;
    }
    return *this;
  }
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;

  // Opens the file for reading, and for writing when write is set; create
  // makes a missing file (empty). False when the file is missing (without
  // create), cannot be opened that way, or someone else has it open.
  [[nodiscard]] bool Open(std::u16string_view path, bool write, bool create);
  bool IsOpen() const { return handle_ != kNoHandle; }
  // The whole content, read through the held handle from its start.
  std::optional<std::string> ReadAll();
  void Close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;  // also INVALID_HANDLE_VALUE
  std::intptr_t handle_ = kNoHandle;              // a HANDLE on Windows, a descriptor natively
};

// True while some holder keeps the file exclusively. Windows refuses the open
// itself, so there this answers false; natively it tests the lock.
bool FileHeldExclusively(std::u16string_view path);

// Whether the existing file could be opened for writing now: not read-only and
// not held by anyone else.
bool CanOpenForWriting(std::u16string_view path);

}  // namespace kobu::platform
