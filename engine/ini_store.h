#pragma once
// Reading and writing single keys of INI files on disk: the INI built-ins use
// it on the files that scripts name, the program's settings file on its own
// file. A file that exists but cannot be read (another program holds it) is
// tried again a few times; every write replaces the file through a temporary
// file, so a crash never leaves a half-written INI file.
//
// Stored text is ANSI or UTF-8 without a byte-order mark: a file found with the
// mark loses it on first use, and an ANSI file becomes UTF-8 as soon as a text
// to be written has no ANSI form.

#include <span>
#include <string>
#include <string_view>

#include "engine/ini_file.h"
#include "engine/retry.h"

namespace kobu {

struct IniWrite {
  std::u16string_view section, key, value;
};

class IniStore {
 public:
  // How a file that exists but cannot be read is tried again; the owner
  // plugs its message pump in.
  RetryPolicy retry;

  // The value, or the empty text when the file, the section or the key is missing.
  std::u16string Read(std::u16string_view path, std::u16string_view section, std::u16string_view key);
  // False when the file could not be read or written; names that cannot be
  // stored are skipped without failing.
  [[nodiscard]] bool Write(std::u16string_view path, std::span<const IniWrite> writes);
  void Delete(std::u16string_view path, std::u16string_view section, std::u16string_view key);
  void EraseSection(std::u16string_view path, std::u16string_view section);

 private:
  // Loads, tried again while the file exists but cannot be read; false when
  // it stays unreadable.
  bool LoadRetrying(IniFile& ini, std::u16string_view path);
};

// A file name that scripts give, resolved against the current directory: a
// leading .\ or ./ means the current directory, ..\ or ../ its parent, a name
// without a folder lives in the current directory; absolute paths stay.
std::u16string ResolveAgainstCurrentDirectory(std::u16string_view path);

}  // namespace kobu
