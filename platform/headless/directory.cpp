// Directory listings for the native build: readdir with the Windows wildcard
// rules, dot files counting as hidden.

#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/codepage.h"
#include "platform/headless/native_path.h"

namespace kobu::platform {

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// '*' matches any run, '?' one character; a final ".*" also matches a name
// without any extension ("*.*" is everything), as the Windows search does.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.ends_with(u".*") && name.find(u'.') == std::u16string_view::npos) {
    pattern.remove_suffix(2);
  }
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starPattern = std::u16string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::u16string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

std::int64_t Ticks(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 10000000 + time.tv_nsec / 100;
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(std::u16string_view folder, std::u16string_view pattern) {
  std::vector<DirectoryEntry> entries;
  std::string native = NativePathOf(folder);
  if (native.empty()) return entries;
  if (native.back() != '/') native += '/';
  DIR* directory = ::opendir(native.c_str());
  if (directory == nullptr) return entries;
  while (dirent* found = ::readdir(directory)) {
    const std::string_view rawName = found->d_name;
    if (rawName == "." || rawName == "..") continue;
    DirectoryEntry entry;
    entry.name = Utf8ToWide(rawName);
    if (!WildcardMatch(pattern, entry.name)) continue;
    const std::string path = native + found->d_name;
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) continue;
    const auto toSpec = [](const struct statx_timestamp& t) { return timespec{t.tv_sec, t.tv_nsec}; };
    entry.isDirectory = S_ISDIR(info.stx_mode);
    entry.isHidden = rawName.front() == '.';
    entry.size = entry.isDirectory ? 0 : info.stx_size;
    // Not every file system records a birth time; the status change time is
    // the nearest stand-in.
    entry.creationTime = Ticks(toSpec((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime));
    entry.writeTime = Ticks(toSpec(info.stx_mtime));
    entry.accessTime = Ticks(toSpec(info.stx_atime));
    entries.push_back(std::move(entry));
  }
  ::closedir(directory);
  return entries;
}

}  // namespace kobu::platform
