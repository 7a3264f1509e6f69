/*
 * Cuts and rebuilds the fields of a line for FGET and FPUT. CutField takes one field off the front
 * of a line at a chosen separator, and can keep separators that sit inside double quotes within
 * the field. ParseCommaText and ToCommaText read and write comma text, where a quote inside an
 * entry is doubled. The TAB variants reuse the comma code: commas are hidden behind a placeholder
 * and TABs and commas are swapped around the call.
 */
#include "builtins/file_fields.h"

#include "engine/text_util.h"

namespace kobu {

namespace {

// Stands in for a comma of a TAB-separated line while its TABs play the commas.
constexpr std::u16string_view kCommaPlaceholder = u"<_#、>";

// TAB is not a blank here, so trimming keeps the TABs that separate fields.
bool IsFieldBlank(char16_t c) { return c <= u' ' && c != u'\t'; }
// NUL is not a blank to the comma text reader.
bool IsCommaTextBlank(char16_t c) { return c >= 1 && c <= u' '; }

}  // namespace

std::u16string_view TrimFieldBlanks(std::u16string_view text) {
  while (!text.empty() && IsFieldBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsFieldBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string CutField(std::u16string_view& rest, char16_t separator, bool quoteAware) {
  rest = TrimFieldBlanks(rest);
  bool quoted = false;
  std::size_t end = 0;
  for (; end < rest.size(); ++end) {
    const char16_t c = rest[end];
    // The file's own rule, not the script text scanner's: a field's doubled
    // quote is one quote character (see ParseCommaText), not a literal's end.
    if (quoteAware && c == u'"') quoted = !quoted;
    if (c == separator && !quoted) break;
  }
  std::u16string field(TrimFieldBlanks(rest.substr(0, end)));
  // Without a separator the rest becomes empty. The quotes of a quoted field stay in the returned
  // text.
  rest = end < rest.size() ? rest.substr(end + 1) : std::u16string_view();
  return field;
}

std::vector<std::u16string> ParseCommaText(std::u16string_view text) {
  std::vector<std::u16string> entries;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsCommaTextBlank(text[i])) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    std::u16string entry;
    if (text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            entry += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        entry += text[i++];
      }
    } else {
      // An unquoted entry ends at any blank or control character as well as at a comma, so "a b"
      // reads as two entries.
      const std::size_t start = i;
      while (i < text.size() && text[i] > u' ' && text[i] != u',') ++i;
      entry.assign(text.substr(start, i - start));
    }
    entries.push_back(std::move(entry));
    skipBlanks();
    if (i < text.size() && text[i] == u',') {
      // A final comma adds an empty last entry: "a," gives two entries. In the same way ",a" gives
      // an empty first entry.
      if (i + 1 == text.size()) entries.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  return entries;
}

std::u16string ToCommaText(const std::vector<std::u16string>& entries) {
  // An empty text reads back as no entries at all, so a single empty entry is written as two
  // quotes.
  if (entries.size() == 1 && entries[0].empty()) return u"\"\"";
  std::u16string text;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    if (n > 0) text += u',';
    const std::u16string& entry = entries[n];
    bool needsQuotes = false;
    for (char16_t c : entry) {
      // Blanks, control characters, quotes and commas call for quotes. Inner quotes are doubled,
      // so a"b is written as "a""b".
      if (c <= u' ' || c == u'"' || c == u',') {
        needsQuotes = true;
        break;
      }
    }
    if (!needsQuotes) {
      text += entry;
      continue;
    }
    text += u'"';
    for (char16_t c : entry) {
      if (c == u'"') text += u'"';
      text += c;
    }
    text += u'"';
  }
  return text;
}

std::vector<std::u16string> ParseTabText(std::u16string_view line) {
  std::u16string protectedLine = ReplaceText(line, u",", kCommaPlaceholder);
  protectedLine = ReplaceText(protectedLine, u"\t", u",");
  std::vector<std::u16string> entries = ParseCommaText(protectedLine);
  for (std::u16string& entry : entries) entry = ReplaceText(entry, kCommaPlaceholder, u",");
  return entries;
}

std::u16string ToTabText(const std::vector<std::u16string>& entries) {
  std::vector<std::u16string> protectedEntries;
  protectedEntries.reserve(entries.size());
  for (const std::u16string& entry : entries) protectedEntries.push_back(ReplaceText(entry, u",", kCommaPlaceholder));
  const std::u16string text = ToCommaText(protectedEntries);
  // The commas inside entries were hidden first, so turning every comma into a TAB changes only
  // separators. The hidden commas come back afterward.
  return ReplaceText(ReplaceText(text, u",", u"\t"), kCommaPlaceholder, u",");
}

}  // namespace kobu
