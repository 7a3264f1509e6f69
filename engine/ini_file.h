#pragma once
// One INI file held in memory: the settings file and the files that scripts
// name through the INI built-ins share this reader and writer, in both builds,
// so that the two builds behave alike (the Win32 private-profile functions are
// deliberately not used).
//
// Semantics are those of Windows INI files: section and key names compare
// without regard to case, the first matching section and the first matching
// key in it win, blanks around names and values are dropped, a value wrapped in
// matching single or double quotes is read without them, lines starting with
// ';' are comments. Rewriting keeps every line that was not changed byte for
// byte, including its line break.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

enum class IniEncoding {
  Ansi,     // system code page; lines that are valid UTF-8 are still read as UTF-8
  Utf8,     // without byte-order mark
  Utf8Bom,  // EF BB BF first; the settings routines drop the mark before use
  Utf16Le,  // FF FE first
};

class IniFile {
 public:
  enum class LoadResult { Loaded, Missing, Unreadable };
  enum class WriteResult { Written, Unchanged, InvalidName };

  // Reads the file at path and remembers the path for Save. A missing file
  // gives an empty ANSI file (as a file written from nothing starts out).
  LoadResult Load(std::u16string_view path);
  // Parses bytes as the content of a file (no path is remembered).
  void Parse(std::string_view bytes);

  IniEncoding encoding() const { return encoding_; }
  // Re-encodes every line on the next save.
  void SetEncoding(IniEncoding encoding);

  // nullopt when the section or the key is missing.
  std::optional<std::u16string> Read(std::u16string_view section, std::u16string_view key) const;

  // Sets the key's value, adding the key (and the section) when missing. A
  // name that cannot be stored without changing the file's structure (empty,
  // a line break, '=' in a key, ']' in a section) is refused. A value is cut
  // at its first line break: a break would start a new line of the file and
  // could inject keys or sections. An ANSI file becomes UTF-8 when the
  // section, key or value cannot be represented in the ANSI code page.
  WriteResult Write(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // Remove every occurrence of the key in every section of that name, or every
  // section of that name with its keys: a duplicate left behind would otherwise
  // take the place of the one removed. Answer whether anything was removed.
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool EraseSection(std::u16string_view section);

  // The file's content as it would be saved.
  std::string Bytes() const;
  // Replaces the file at the loaded path through a temporary file, so that a
  // failed or interrupted write leaves the old content in place.
  [[nodiscard]] bool Save() const;
  [[nodiscard]] bool SaveAs(std::u16string_view path) const;

  const std::u16string& path() const { return path_; }

 private:
  enum class LineKind { Other, Section, Key };
  struct Line {
    std::string raw;        // bytes as loaded (without the line break); stale when changed
    std::u16string text;    // decoded text
    std::string lineBreak;  // as loaded: "\r\n", "\n", "\r" or empty for a last line without one
    bool changed = false;
    LineKind kind = LineKind::Other;
    std::u16string name;   // section or key name, trimmed
    std::u16string value;  // key value, trimmed (quotes still on)
  };

  static void Classify(Line& line);
  std::string EncodeLine(const Line& line) const;
  std::string NewLineBreak() const;
  // Index of the first line of the first section with that name; nullopt if none.
  std::optional<std::size_t> FindSection(std::u16string_view section) const;
  std::size_t SectionEnd(std::size_t header) const;  // first line after the section
  std::u16string DecodeLine(std::string_view bytes) const;

  std::u16string path_;
  IniEncoding encoding_ = IniEncoding::Ansi;
  bool reencodeAll_ = false;  // the encoding changed since loading
  std::vector<Line> lines_;
};

// Case-insensitive comparison of INI names.
bool IniNamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace kobu
