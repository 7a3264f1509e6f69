/*
 * Parses member paths such as Sheets(1).Range("A1").Value. Top-level periods split the path into
 * segments, each segment splits into a name and an argument list, and the list splits into plain
 * and named arguments. Text inside double quotes, parentheses or brackets is never split.
 */
#include "com/member_path.h"

#include "engine/text_util.h"

namespace kobu::com {
namespace {

// Walks the text keeping track of quotes and bracket depth; calls visit for
// every character at depth 0 outside quotes.
template <typename Visit>
void WalkTopLevel(std::u16string_view text, Visit visit) {
  // Both bracket kinds share one depth. Quote characters are never visited, and a closer met at
  // depth 0 is passed to visit like any other character.
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == u'(' || c == u'[') {
      ++depth;
    } else if ((c == u')' || c == u']') && depth > 0) {
      --depth;
    } else if (depth == 0) {
      visit(i, c);
    }
  }
}

// Every character from 0x80 up counts as a letter, so names with non-ASCII characters pass.
bool IsNameStart(char16_t c) { return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80; }
bool IsNamePart(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

std::vector<std::size_t> TopLevelPeriods(std::u16string_view path) {
  std::vector<std::size_t> periods;
  WalkTopLevel(path, [&](std::size_t i, char16_t c) {
    if (c == u'.') periods.push_back(i);
  });
  return periods;
}

MemberSegment ParseSegment(std::u16string_view segment) {
  MemberSegment parsed;
  segment = TrimBlanks(segment);
  // The text before the first bracket is the name, and one trailing closer is dropped:
  // "Item[1][2]" gives name Item and arguments "1, 2".
  const std::size_t open = segment.find_first_of(u"([");
  if (open == std::u16string_view::npos) {
    parsed.name = segment;
    return parsed;
  }
  parsed.name = TrimBlanks(segment.substr(0, open));
  parsed.hasArguments = true;
  parsed.parentheses = segment[open] == u'(';
  std::u16string_view rest = segment.substr(open + 1);
  if (!rest.empty() && (rest.back() == u')' || rest.back() == u']')) rest.remove_suffix(1);
  // Item[1][2] written as two bracket pairs is one list of indexes.
  parsed.arguments = ReplaceText(rest, u"][", u", ");
  return parsed;
}

std::vector<std::u16string> SplitArguments(std::u16string_view list) {
  std::vector<std::u16string> arguments;
  // A blank list gives no arguments, while "a," gives two, the second one empty.
  if (TrimBlanks(list).empty()) return arguments;
  std::size_t start = 0;
  WalkTopLevel(list, [&](std::size_t i, char16_t c) {
    if (c != u',') return;
    arguments.emplace_back(TrimBlanks(list.substr(start, i - start)));
    start = i + 1;
  });
  arguments.emplace_back(TrimBlanks(list.substr(start)));
  return arguments;
}

// Accepts name = value and name := value, with blanks allowed before the operator. == is rejected
// so that a comparison is not read as a named argument. For example, "Count:=3" gives Count and 3.
bool SplitNamedArgument(std::u16string_view argument, std::u16string& name, std::u16string& value) {
  std::size_t i = 0;
  if (argument.empty() || !IsNameStart(argument[0])) return false;
  while (i < argument.size() && IsNamePart(argument[i])) ++i;
  std::size_t j = i;
  while (j < argument.size() && IsBlank(argument[j])) ++j;
  if (j < argument.size() && argument[j] == u':') ++j;
  if (j >= argument.size() || argument[j] != u'=') return false;
  if (j + 1 < argument.size() && argument[j + 1] == u'=') return false;
  name.assign(argument.substr(0, i));
  value.assign(TrimBlanks(argument.substr(j + 1)));
  return true;
}

}  // namespace kobu::com
