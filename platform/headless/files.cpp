// Files for the native build. Scripts write Windows paths, so '\' is accepted
// as a separator and converted; names are UTF-8 on disk.

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/headless/native_path.h"

namespace kobu::platform {
namespace {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (a late write error
  // shows up here on some file systems).
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  void Reset() { Close(); }

 private:
  int fd_;
};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Windows ignores the case of file names and scripts upper-case the names they
// CALL, so a path that does not exist as written is matched component by
// component without regard to ASCII case. What cannot be matched is kept as
// written (a file about to be created keeps its name).
std::string ResolveCase(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) == 0) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::size_t start = pos;
    const std::string component = path.substr(start, end - start);
    pos = end + 1;
    if (component.empty()) continue;
    const std::string prefix = resolved.empty() || resolved.back() == '/' ? resolved : resolved + "/";
    std::string candidate = prefix + component;
    if (::lstat(candidate.c_str(), &info) != 0) {
      std::string match;
      if (DIR* directory = ::opendir(resolved.empty() ? "." : resolved.c_str())) {
        while (dirent* entry = ::readdir(directory)) {
          if (EqualsIgnoringAsciiCase(entry->d_name, component)) {
            match = entry->d_name;
            break;
          }
        }
        ::closedir(directory);
      }
      if (match.empty()) return prefix + path.substr(start);
      candidate = prefix + match;
    }
    resolved = candidate;
  }
  return resolved;
}

std::string NativePath(std::u16string_view path) {
  std::u16string converted(path);
  for (char16_t& c : converted) {
    if (c == u'\\') c = u'/';
  }
  return ResolveCase(WideToUtf8(converted));
}

bool StatPath(std::u16string_view path, struct stat& info) {
  if (path.empty()) return false;
  return ::stat(NativePath(path).c_str(), &info) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string NativePathOf(std::u16string_view path) { return NativePath(path); }

std::u16string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  while (buffer.size() > 1 && buffer.back() == '/') buffer.pop_back();
  if (buffer == "/") buffer.clear();
  return Utf8ToWide(buffer);
}

bool ChangeCurrentDirectory(std::u16string_view path) {
  if (path.empty()) return false;
  return ::chdir(NativePath(path).c_str()) == 0;
}

bool FileExists(std::u16string_view path) {
  struct stat info {};
  return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
  struct stat info {};
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

std::optional<std::int64_t> FileWriteTime(std::u16string_view path) {
  struct stat info {};
  if (!StatPath(path, info)) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 10000000 + info.st_mtim.tv_nsec / 100;
}

std::optional<std::string> ReadWholeFile(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  // Non-blocking open, so that a FIFO in place of a file cannot hang the
  // caller; only regular files are read.
  UniqueFd file(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  ::fcntl(file.get(), F_SETFL, 0);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool ReplaceFileContent(std::u16string_view path, std::string_view bytes) {
  if (path.empty()) return false;
  std::string target = NativePath(path);
  mode_t mode = 0666;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return false;
    // A file nobody may write is read-only, as on Windows; root's right to
    // write anyway must not turn it into a writable copy.
    if ((info.st_mode & 0222) == 0) return false;
    mode = info.st_mode & 07777;
    // Replace what a link points to, not the link itself.
    if (char* resolved = ::realpath(target.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = (folder == "/" ? "" : folder) + "/." + name.substr(0, 200) + ".XXXXXX";
  UniqueFd file(::mkstemp(temporary.data()));
  if (!file.valid()) return false;
  const bool written = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  if (!file.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) ::fsync(directory.get());
  return true;
}

std::u16string AppDataFolder(bool withKobuSubfolder) {
  std::string folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    folder = "/tmp";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (withKobuSubfolder) folder += "/KOBU";
  return Utf8ToWide(folder);
}

char16_t PathSeparator() { return u'/'; }

}  // namespace kobu::platform
