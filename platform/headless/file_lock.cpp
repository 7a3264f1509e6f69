// Exclusive files for the native build: an flock on the open descriptor. The
// lock is advisory, so this program's own readers and writers test it
// (FileHeldExclusively) before they touch a file.

#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/headless/native_path.h"

namespace kobu::platform {

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Read-only as on Windows: nobody may write it, whatever root could do.
bool IsReadOnly(const struct stat& info) { return (info.st_mode & 0222) == 0; }

}  // namespace

bool ExclusiveFile::Open(std::u16string_view path, bool write, bool create) {
  Close();
  if (path.empty()) return false;
  const std::string native = NativePathOf(path);
  struct stat info {};
  if (::stat(native.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return false;
    if (write && IsReadOnly(info)) return false;
  } else if (!create) {
    return false;
  }
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  if (create) flags |= O_CREAT;
  const int fd = ::open(native.c_str(), flags, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, 0);
  handle_ = fd;
  return true;
}

std::optional<std::string> ExclusiveFile::ReadAll() {
  if (!IsOpen()) return std::nullopt;
  const int fd = Descriptor(handle_);
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void ExclusiveFile::Close() {
  if (!IsOpen()) return;
  // Closing the last descriptor of the open file releases the lock.
  ::close(Descriptor(handle_));
  handle_ = kNoHandle;
}

bool FileHeldExclusively(std::u16string_view path) {
  if (path.empty()) return false;
  const int fd = ::open(NativePathOf(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool CanOpenForWriting(std::u16string_view path) {
  if (path.empty()) return false;
  const std::string native = NativePathOf(path);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsReadOnly(info)) return false;
  if (::access(native.c_str(), W_OK) != 0) return false;
  return !FileHeldExclusively(path);
}

}  // namespace kobu::platform
