/*
 * Holds an INI file as a list of lines, each keeping its loaded bytes, its decoded text, its own
 * line break and a classification as section header, key or other. Parse picks the encoding from a
 * byte-order mark, or else from whether the non-ASCII bytes survive a UTF-8 round trip, then cuts
 * the text at '\n' and moves a trailing '\r' into the line break. Read, Write, DeleteKey and
 * EraseSection all work on the classified lines, and Write marks every line it creates or edits as
 * changed. Bytes rebuilds the file by copying unchanged lines from their loaded bytes and encoding
 * only changed lines, or every line after SetEncoding switched to a different byte form.
 */
#include "engine/ini_file.h"

#include "engine/text_file.h"
#include "engine/text_util.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// Blanks around names and values: controls and space, and the DOS end-of-file
// mark that old editors leave behind.
bool IsIniBlank(char16_t c) { return c <= u' ' || c == 0x1A; }

// Read, Write, DeleteKey and EraseSection trim their names with this as well, so " Main " finds
// the section [Main].
std::u16string_view TrimIni(std::u16string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasNonAscii(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= 0x80) return true;
  }
  return false;
}

// Bytes that decode as UTF-8 and encode back to exactly the same bytes. ANSI
// text (Shift-JIS, Windows-1252) practically never passes this test.
bool DecodesAsUtf8(std::string_view bytes, std::u16string* text) {
  std::u16string decoded;
  // Both checks must pass: decoding must succeed, and encoding the result again must give back the
  // input, so any bytes that decoding would alter do not count as UTF-8.
  if (!platform::DecodeBytes(platform::kCodePageUtf8, bytes, decoded, true)) return false;
  if (platform::WideToUtf8(decoded) != bytes) return false;
  if (text) *text = std::move(decoded);
  return true;
}

void AppendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    // The low byte goes first: u'A' (0x0041) becomes 0x41 then 0x00.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}

// Line breaks are ASCII only, so widening each byte gives their UTF-16 form: "\r\n" becomes
// u"\r\n".
std::u16string AsciiToWide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

bool IniNamesEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Equal code units skip FoldCase; folding is done per code unit, which is why the sizes must
    // match first.
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

IniFile::LoadResult IniFile::Load(std::u16string_view path) {
  path_ = std::u16string(path);
  lines_.clear();
  // The state is reset before the existence check, so a missing file leaves an empty ANSI file
  // whose path is remembered; a later Save then creates it.
  encoding_ = IniEncoding::Ansi;
  reencodeAll_ = false;
  if (!platform::FileExists(path)) return LoadResult::Missing;
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return LoadResult::Unreadable;
  Parse(*bytes);
  return LoadResult::Loaded;
}

void IniFile::Parse(std::string_view bytes) {
  lines_.clear();
  reencodeAll_ = false;

  // UTF-16 lines keep raw empty; Bytes writes this encoding from each line's text, so raw is never
  // needed. "a\r\nb" gives "a" with "\r\n" and "b" with no break.
  if (bytes.starts_with(kUtf16LeBom)) {
    encoding_ = IniEncoding::Utf16Le;
    std::u16string text = DecodeUtf16Le(bytes.substr(kUtf16LeBom.size()));
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(u'\n', start);
      Line line;
      if (end == std::u16string::npos) {
        line.text = text.substr(start);
        start = text.size();
      } else {
        line.text = text.substr(start, end - start);
        line.lineBreak = "\n";
        start = end + 1;
      }
      if (!line.text.empty() && line.text.back() == u'\r') {
        line.text.pop_back();
        line.lineBreak.insert(0, "\r");
      }
      Classify(line);
      lines_.push_back(std::move(line));
    }
    return;
  }

  if (bytes.starts_with(kUtf8Bom)) {
    encoding_ = IniEncoding::Utf8Bom;
    bytes.remove_prefix(kUtf8Bom.size());
  } else {
    // A pure ASCII file stays Ansi, since both encodings read it alike; it becomes Utf8 only when
    // it holds non-ASCII bytes and they pass the round trip.
    encoding_ = HasNonAscii(bytes) && DecodesAsUtf8(bytes, nullptr) ? IniEncoding::Utf8 : IniEncoding::Ansi;
  }

  std::size_t start = 0;
  // A file ending in '\n' gives no empty last line: start reaches the size and the loop stops, so
  // the last line keeps its "\n" and Bytes reproduces it.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    Line line;
    if (end == std::string_view::npos) {
      line.raw = std::string(bytes.substr(start));
      start = bytes.size();
    } else {
      line.raw = std::string(bytes.substr(start, end - start));
      line.lineBreak = "\n";
      start = end + 1;
    }
    // A '\r' is only taken as a break at the end of a piece: "x\r\n" gives break "\r\n", a final
    // "x\r" gives break "\r", and a '\r' inside a line stays in its text.
    if (!line.raw.empty() && line.raw.back() == '\r') {
      line.raw.pop_back();
      line.lineBreak.insert(0, "\r");
    }
    line.text = DecodeLine(line.raw);
    Classify(line);
    lines_.push_back(std::move(line));
  }
}

std::u16string IniFile::DecodeLine(std::string_view bytes) const {
  // Utf8 and Utf8Bom files are decoded as UTF-8 throughout; Utf16Le files never reach this call.
  if (encoding_ != IniEncoding::Ansi) return platform::Utf8ToWide(bytes);
  // A file that is ANSI on the whole may still hold lines that another writer
  // stored as UTF-8; each line is read in whichever form it survives.
  std::u16string text;
  if (HasNonAscii(bytes) && DecodesAsUtf8(bytes, &text)) return text;
  return platform::AnsiToWide(bytes);
}

void IniFile::Classify(Line& line) {
  line.kind = LineKind::Other;
  line.name.clear();
  line.value.clear();
  std::u16string_view text = TrimIni(line.text);
  // Blank lines and comments stay Other, so no lookup ever matches them.
  if (text.empty() || text.front() == u';') return;
  if (text.front() == u'[') {
    std::size_t close = text.find(u']');
    // "[Main" without ']' is not a header; text after ']' is ignored, so "[Main] ; x" is the
    // section Main.
    if (close == std::u16string_view::npos) return;
    line.kind = LineKind::Section;
    line.name = std::u16string(TrimIni(text.substr(1, close - 1)));
    return;
  }
  // The first '=' splits, so "a=b=c" is key a with value "b=c"; a line without '=' or with an
  // empty name stays Other.
  std::size_t equals = text.find(u'=');
  if (equals == std::u16string_view::npos) return;
  std::u16string_view name = TrimIni(text.substr(0, equals));
  if (name.empty()) return;
  line.kind = LineKind::Key;
  line.name = std::u16string(name);
  line.value = std::u16string(TrimIni(text.substr(equals + 1)));
}

void IniFile::SetEncoding(IniEncoding encoding) {
  if (encoding == encoding_) return;
  bool sameBytes = (encoding == IniEncoding::Utf8 || encoding == IniEncoding::Utf8Bom) &&
                   (encoding_ == IniEncoding::Utf8 || encoding_ == IniEncoding::Utf8Bom);
  // Only the mark differs between the two UTF-8 forms; re-encoding would turn
  // stray invalid bytes into replacement characters for nothing.
  if (!sameBytes) reencodeAll_ = true;
  encoding_ = encoding;
}

std::optional<std::size_t> IniFile::FindSection(std::u16string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section && IniNamesEqual(lines_[i].name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != LineKind::Section) ++i;
  return i;
}

std::optional<std::u16string> IniFile::Read(std::u16string_view section, std::u16string_view key) const {
  section = TrimIni(section);
  key = TrimIni(key);
  if (section.empty() || key.empty()) return std::nullopt;
  std::optional<std::size_t> header = FindSection(section);
  if (!header) return std::nullopt;
  std::size_t end = SectionEnd(*header);
  for (std::size_t i = *header + 1; i < end; ++i) {
    const Line& line = lines_[i];
    if (line.kind != LineKind::Key || !IniNamesEqual(line.name, key)) continue;
    std::u16string_view value = line.value;
    // Quotes are dropped only when both ends carry the same one: 'x' reads as x, while "x' and a
    // lone " stay as they are.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::u16string(value);
  }
  return std::nullopt;
}

std::string IniFile::NewLineBreak() const {
  for (const Line& line : lines_) {
    // New lines copy the first break found, so a file written with "\n" stays that way; an empty
    // file or a single line without a break gets "\r\n".
    if (!line.lineBreak.empty()) return line.lineBreak;
  }
  return "\r\n";
}

IniFile::WriteResult IniFile::Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = TrimIni(section);
  key = TrimIni(key);
  constexpr std::u16string_view kLineBreaks = u"\r\n";
  if (section.empty() || section.find_first_of(kLineBreaks) != std::u16string_view::npos ||
      section.find(u']') != std::u16string_view::npos) {
    return WriteResult::InvalidName;
  }
  // A key starting with ';' or '[' would be read back as a comment or a section header.
  if (key.empty() || key.find_first_of(kLineBreaks) != std::u16string_view::npos ||
      key.find(u'=') != std::u16string_view::npos || key.front() == u';' || key.front() == u'[') {
    return WriteResult::InvalidName;
  }
  // With no break, find_first_of gives npos and substr keeps the whole value.
  value = value.substr(0, value.find_first_of(kLineBreaks));

  bool converted = false;
  if (encoding_ == IniEncoding::Ansi) {
    bool sectionOk = true, keyOk = true, valueOk = true;
    // Only the success flags matter here; the converted texts are discarded.
    platform::WideToAnsi(section, &sectionOk);
    platform::WideToAnsi(key, &keyOk);
    platform::WideToAnsi(value, &valueOk);
    if (!sectionOk || !keyOk || !valueOk) {
      // The change of encoding must still be saved, so converted turns an otherwise unchanged
      // value into Written below.
      SetEncoding(IniEncoding::Utf8);
      converted = true;
    }
  }

  std::string lineBreak = NewLineBreak();
  auto makeLine = [&](std::u16string text) {
    Line line;
    line.text = std::move(text);
    line.lineBreak = lineBreak;
    line.changed = true;
    Classify(line);
    return line;
  };

  std::optional<std::size_t> header = FindSection(section);
  if (!header) {
    if (!lines_.empty()) {
      Line& last = lines_.back();
      // The old last line gets a break so the new header does not join its text; a blank separator
      // line is added unless the last line is already blank.
      if (last.lineBreak.empty()) last.lineBreak = lineBreak;
      if (!TrimIni(last.text).empty()) lines_.push_back(makeLine(u""));
    }
    lines_.push_back(makeLine(u"[" + std::u16string(section) + u"]"));
    lines_.push_back(makeLine(std::u16string(key) + u"=" + std::u16string(value)));
    return WriteResult::Written;
  }

  std::size_t end = SectionEnd(*header);
  // insertAt follows the last key of the section, so a new key goes after the existing keys and
  // before trailing comments or blank lines; with no keys it goes right after the header.
  std::size_t insertAt = *header + 1;
  for (std::size_t i = *header + 1; i < end; ++i) {
    Line& line = lines_[i];
    if (line.kind != LineKind::Key) continue;
    if (IniNamesEqual(line.name, key)) {
      // The key keeps the spelling it has in the file.
      std::u16string text = line.name + u"=" + std::u16string(value);
      // The whole rebuilt text is compared, so "a = 1" written again with 1 is rewritten as "a=1"
      // and reported Written.
      if (text == line.text) return converted ? WriteResult::Written : WriteResult::Unchanged;
      line.text = std::move(text);
      line.changed = true;
      Classify(line);
      return WriteResult::Written;
    }
    insertAt = i + 1;
  }
  Line& before = lines_[insertAt - 1];
  // This is the header or the last key; if it was the file's last line without a break, it needs
  // one before the new line follows.
  if (before.lineBreak.empty()) before.lineBreak = lineBreak;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                makeLine(std::u16string(key) + u"=" + std::u16string(value)));
  return WriteResult::Written;
}

bool IniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  section = TrimIni(section);
  key = TrimIni(key);
  bool removed = false;
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size();) {
    const Line& line = lines_[i];
    // inSection follows the latest header, so keys in every section of that name go, while keys
    // before the first header never match; i stays put after an erase.
    if (line.kind == LineKind::Section) inSection = IniNamesEqual(line.name, section);
    if (inSection && line.kind == LineKind::Key && IniNamesEqual(line.name, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

bool IniFile::EraseSection(std::u16string_view section) {
  section = TrimIni(section);
  bool removed = false;
  for (std::size_t i = 0; i < lines_.size();) {
    if (lines_[i].kind == LineKind::Section && IniNamesEqual(lines_[i].name, section)) {
      std::size_t end = SectionEnd(i);
      // i now points at the line after the erased section, which may be another section of the
      // same name, and the loop checks it next.
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i), lines_.begin() + static_cast<std::ptrdiff_t>(end));
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

std::string IniFile::EncodeLine(const Line& line) const {
  // Unchanged lines keep their loaded bytes, including any mixed or invalid encoding, unless the
  // whole file is being re-encoded.
  if (!line.changed && !reencodeAll_) return line.raw;
  if (encoding_ == IniEncoding::Ansi) return platform::WideToAnsi(line.text);
  return platform::WideToUtf8(line.text);
}

std::string IniFile::Bytes() const {
  std::string out;
  // UTF-16 output is always rebuilt from each line's text, with the mark first.
  if (encoding_ == IniEncoding::Utf16Le) {
    out += kUtf16LeBom;
    for (const Line& line : lines_) {
      AppendUtf16Le(out, line.text);
      AppendUtf16Le(out, AsciiToWide(line.lineBreak));
    }
    return out;
  }
  if (encoding_ == IniEncoding::Utf8Bom) out += kUtf8Bom;
  for (const Line& line : lines_) {
    out += EncodeLine(line);
    out += line.lineBreak;
  }
  return out;
}

// Refuses to save when Load never remembered a path, as after Parse alone.
bool IniFile::Save() const { return !path_.empty() && platform::ReplaceFileContent(path_, Bytes()); }

bool IniFile::SaveAs(std::u16string_view path) const { return platform::ReplaceFileContent(path, Bytes()); }

}  // namespace kobu
