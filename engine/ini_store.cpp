/*
 * Each operation loads the whole file into a fresh IniFile, edits it and saves it again, so no
 * file stays open between calls. Read and Write retry an unreadable file through the retry policy;
 * Delete and EraseSection try once and do nothing unless the file loaded. Every operation turns a
 * UTF-8 file with a byte-order mark into one without and counts that as a change, so the file is
 * saved even when no key changed.
 */
#include "engine/ini_store.h"

#include "platform/files.h"

namespace kobu {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += platform::PathSeparator();
  path += name;
  return path;
}

bool IsAbsolutePath(std::u16string_view path) {
  if (!path.empty() && IsSeparator(path.front())) return true;
  // "C:\x" and also "C:x" count as absolute and are left as they are.
  return path.size() >= 2 && path[1] == u':';
}

std::u16string ParentFolder(std::u16string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  std::size_t cut = folder.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos) return std::u16string(folder);
  // A cut at index 0 keeps the root: "/home/" gives "/"; a folder without a separator comes back
  // unchanged.
  return std::u16string(folder.substr(0, cut == 0 ? 1 : cut));
}

// A file with a byte-order mark is written back without it.
bool DropByteOrderMark(IniFile& ini) {
  if (ini.encoding() != IniEncoding::Utf8Bom) return false;
  ini.SetEncoding(IniEncoding::Utf8);
  return true;
}

}  // namespace

std::u16string ResolveAgainstCurrentDirectory(std::u16string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::u16string(path);
  if (path.starts_with(u".\\") || path.starts_with(u"./")) {
    return JoinPath(platform::CurrentDirectory(), path.substr(2));
  }
  if (path.starts_with(u"..\\") || path.starts_with(u"../")) {
    return JoinPath(ParentFolder(platform::CurrentDirectory()), path.substr(3));
  }
  return JoinPath(platform::CurrentDirectory(), path);
}

bool IniStore::LoadRetrying(IniFile& ini, std::u16string_view path) {
  // A missing file counts as loaded and gives an empty IniFile; only Unreadable is tried again.
  return Retry(retry, [&] { return ini.Load(path) != IniFile::LoadResult::Unreadable; });
}

std::u16string IniStore::Read(std::u16string_view path, std::u16string_view section, std::u16string_view key) {
  IniFile ini;
  // An unreadable file reads as the empty text, just like a missing key.
  if (!LoadRetrying(ini, path)) return {};
  // When the file cannot be rewritten it keeps its mark; reading it is unaffected.
  if (DropByteOrderMark(ini)) (void)ini.Save();
  return ini.Read(section, key).value_or(std::u16string());
}

bool IniStore::Write(std::u16string_view path, std::span<const IniWrite> writes) {
  IniFile ini;
  // A file that exists but cannot be read must not be replaced by one that
  // holds only the new keys.
  if (!LoadRetrying(ini, path)) return false;
  bool changed = DropByteOrderMark(ini);
  for (const IniWrite& write : writes) {
    if (ini.Write(write.section, write.key, write.value) == IniFile::WriteResult::Written) changed = true;
  }
  // Saves only when something changed: writing every value as it already stands returns true
  // without touching the file.
  return !changed || ini.Save();
}

void IniStore::Delete(std::u16string_view path, std::u16string_view section, std::u16string_view key) {
  IniFile ini;
  // A missing or unreadable file has nothing to delete and is left alone.
  if (ini.Load(path) != IniFile::LoadResult::Loaded) return;
  bool changed = DropByteOrderMark(ini);
  if (ini.DeleteKey(section, key)) changed = true;
  if (changed) (void)ini.Save();
}

void IniStore::EraseSection(std::u16string_view path, std::u16string_view section) {
  IniFile ini;
  if (ini.Load(path) != IniFile::LoadResult::Loaded) return;
  bool changed = DropByteOrderMark(ini);
  if (ini.EraseSection(section)) changed = true;
  if (changed) (void)ini.Save();
}

}  // namespace kobu
