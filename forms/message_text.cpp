#include "forms/message_text.h"

#include <algorithm>

namespace kobu {

namespace {

constexpr std::u16string_view kLinkPrefixes[] = {u"http://", u"mailto:"};
constexpr std::u16string_view kLinkEnds = u" \u3000\r\"')]}>,";
constexpr int kTabColumns = 8;

// Every code up to 13 counts, tab and both line-break characters included.
bool IsControl(char16_t c) { return c <= 13; }

std::u16string TrimControls(std::u16string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsControl(text[first])) ++first;
  while (last > first && IsControl(text[last - 1])) --last;
  return std::u16string(text.substr(first, last - first));
}

std::u16string UniformLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // A lone CR, a lone LF and a CRLF pair each yield a single CRLF.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string ExpandTabs(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != u'\t') {
      out += c;
      continue;
    }
    // Pads to the next multiple of 8 in the output, so "ab" followed by a tab gets 6 blanks.
    do out += u' ';
    while (out.size() % kTabColumns != 0);
  }
  return out;
}

void AddLink(std::u16string& text, std::size_t position, std::vector<MessageLink>& links) {
  std::size_t end = text.find_first_of(kLinkEnds, position);
  if (end == std::u16string::npos) end = text.size();
  MessageLink link;
  link.target = TrimControls(std::u16string_view(text).substr(position, end - position));
  const std::size_t lastBreak = text.rfind(u'\r', position == 0 ? 0 : position - 1);
  const std::size_t lineStart = (lastBreak == std::u16string::npos || position == 0) ? 0 : lastBreak + 1;
  // The line number is the count of CRs before the link, which UniformLineBreaks has made exactly
  // one per line.
  link.line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), u'\r'));
  // The line's LF after the CR is not a column.
  const std::size_t columnStart = lineStart < position && text[lineStart] == u'\n' ? lineStart + 1 : lineStart;
  std::u16string before = text.substr(columnStart, position - columnStart);
  if (before.find(u'\t') != std::u16string::npos) {
    // Laid out in blanks, in the message too, so that the link lands where
    // the text is drawn.
    std::u16string expanded = ExpandTabs(before);
    text.replace(columnStart, before.size(), expanded);
    position = columnStart + expanded.size();
    before = std::move(expanded);
  }
  link.lineBefore = TrimControls(before);
  // The next search finds the next occurrence.
  text[position] = static_cast<char16_t>(text[position] - u'a' + u'A');
  links.push_back(std::move(link));
}

}  // namespace

PreparedMessage PrepareMessage(std::u16string_view text, bool withLinks) {
  PreparedMessage prepared;
  if (text.size() > kMessageLimit) {
    prepared.text = std::u16string(text.substr(0, kMessageLimit)) + u"...";
    return prepared;
  }
  if (!withLinks || text.size() > kLinkedMessageLimit) {
    prepared.text = std::u16string(text);
    return prepared;
  }
  prepared.text = UniformLineBreaks(text);
  for (std::u16string_view prefix : kLinkPrefixes) {
    for (std::size_t at = prepared.text.find(prefix); at != std::u16string::npos; at = prepared.text.find(prefix))
      AddLink(prepared.text, at, prepared.links);
  }
  return prepared;
}

}  // namespace kobu
