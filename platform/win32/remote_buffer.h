#pragma once
// The cross-process buffer: one 4096-byte block committed inside the process
// of a control, through which item structures and their texts travel. It
// knows the bitness of that process, so that callers lay the structures out
// for it. The block is released with the buffer, also when a step failed.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/unique_handle.h"

namespace kobu::platform::win32 {

class RemoteBuffer {
 public:
  static constexpr std::size_t kSize = 4096;

  // Opens the process of the window and commits the block; check valid().
  explicit RemoteBuffer(HWND window);
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool valid() const { return memory_ && *memory_; }
  DWORD processId() const { return processId_; }
  bool target64() const { return target64_; }
  // The address of offset inside the target, as a message parameter.
  std::uint64_t Address(std::size_t offset) const {
    return reinterpret_cast<std::uintptr_t>(memory_->address()) + offset;
  }

  bool Write(std::size_t offset, const void* data, std::size_t bytes);
  bool Read(std::size_t offset, void* data, std::size_t bytes) const;
  template <typename T>
  bool Write(std::size_t offset, const T& value) {
    return Write(offset, &value, sizeof(T));
  }
  template <typename T>
  std::optional<T> Read(std::size_t offset) const {
    T value{};
    if (!Read(offset, &value, sizeof(T))) return std::nullopt;
    return value;
  }
  // A NUL-terminated UTF-16 text of at most maxChars characters at offset.
  std::u16string ReadText(std::size_t offset, std::size_t maxChars) const;

 private:
  UniqueHandle process_;
  DWORD processId_ = 0;
  bool target64_ = false;
  std::optional<RemoteMemory> memory_;
};

// True when the process runs as a 64-bit process of a 64-bit system.
bool IsNative64BitProcess(HANDLE process);

}  // namespace kobu::platform::win32
