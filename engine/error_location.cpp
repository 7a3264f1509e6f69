// The location text of an error (TRY_ERRLINE, second line of the message):
// the file of a CALLed script, the line number and the statement.

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// Statements carry the loader's forms of the escapes; the user wrote these.
std::u16string ShowEscapes(std::u16string_view text) {
  if (text.find(u"<#_") == std::u16string_view::npos) return std::u16string(text);
  std::u16string shown = ReplaceText(text, u"<#_DBL>", u"<#DBL>");
  shown = ReplaceText(shown, u"<#_CR>", u"<#CR>");
  return ReplaceText(shown, u"<#_TAB>", u"<#TAB>");
}

// The path in a file header "N,PROCEDURE <dir>\<name>.KBS(...)": the loader
// writes parentheses of the directory as full-width ones.
std::u16string HeaderPath(std::u16string_view entry, bool nameOnly) {
  constexpr std::u16string_view kHeader = u",PROCEDURE ";
  const std::size_t start = entry.find(kHeader) + kHeader.size();
  const std::size_t extension = ToUpperAscii(entry.substr(start)).find(u".KBS");
  std::u16string path(TrimBlanks(entry.substr(start, extension + 4)));
  for (char16_t& c : path) {
    if (c == u'\uFF08') c = u'(';
    if (c == u'\uFF09') c = u')';
  }
  if (nameOnly) {
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string::npos) path.erase(0, slash + 1);
  }
  return path;
}

}  // namespace

std::u16string TUScript::LocationText(const THensuFmt& frame) {
  const std::int64_t index = static_cast<std::int64_t>(frame.base) + frame.pc + 1;
  if (frame.body.empty() || index < 0 || static_cast<std::size_t>(index) >= SourceLines.size()) {
    return ShowEscapes(CurrentText);
  }
  const std::u16string entry = SourceLine(static_cast<std::size_t>(index));
  const std::size_t cut = entry.find_first_of(u", ");
  const std::u16string_view line = std::u16string_view(entry).substr(0, cut);
  const std::size_t comma = entry.find(u',');
  const std::u16string_view statement =
      comma == std::u16string::npos ? std::u16string_view() : std::u16string_view(entry).substr(comma + 1);

  if (filePrefixSourceSize_ != SourceLines.size()) {
    filePrefixCache_.clear();
    filePrefixSourceSize_ = SourceLines.size();
  }
  auto cached = filePrefixCache_.find(frame.base);
  if (cached == filePrefixCache_.end()) {
    std::u16string prefix;
    for (std::int64_t i = std::min<std::int64_t>(frame.base, static_cast<std::int64_t>(SourceLines.size()) - 1); i >= 0;
         --i) {
      const std::u16string candidate = SourceLine(static_cast<std::size_t>(i));
      const std::size_t header = candidate.find(u",PROCEDURE ");
      if (header != std::u16string::npos &&
          ToUpperAscii(candidate.substr(header)).find(u".KBS") != std::u16string::npos) {
        prefix = HeaderPath(candidate, ProtectedSource) + u": ";
        break;
      }
    }
    cached = filePrefixCache_.emplace(frame.base, std::move(prefix)).first;
  }

  std::u16string text = cached->second;
  text += Msg(MsgId::ErrorLineBefore);
  text += line;
  text += Msg(MsgId::ErrorLineAfter);
  text += statement;
  return ShowEscapes(text);
}

}  // namespace kobu
