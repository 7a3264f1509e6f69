/*
 * Splits selection text into the script file, its arguments and a repeat count, and resolves file
 * names against the executable's folder or another folder. The text first gets ".KBS" when it
 * lacks one, so SplitScriptSelection can always cut the file name just after the first ".KBS" it
 * finds. The path helpers only look at separators and never touch the file system.
 */
#include "shell/script_selection.h"

#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

constexpr std::u16string_view kExtension = u".KBS";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Position of ".KBS" in any case, or npos.
std::size_t FindExtension(std::u16string_view text) {
  // Compares FoldCase of each character with the upper-case extension, so both "a.kbs" and "A.Kbs"
  // match at their dot.
  for (std::size_t i = 0; i + kExtension.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kExtension.size() && same; ++k) same = FoldCase(text[i + k]) == kExtension[k];
    if (same) return i;
  }
  return std::u16string_view::npos;
}

bool IsRepeatToken(std::u16string_view token, std::int32_t& count) {
  // At least one character must follow "-R", and the value must fit in int32, so "-R99999999999"
  // stays an argument.
  if (token.size() < 3 || token[0] != u'-' || (token[1] != u'R' && token[1] != u'r')) return false;
  std::int64_t value = 0;
  if (!ParseIntegerLiteral(token.substr(2), value)) return false;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  count = static_cast<std::int32_t>(value);
  return true;
}

std::u16string WithoutQuotes(std::u16string_view token) {
  std::u16string text;
  for (char16_t c : token) {
    if (c != u'"') text += c;
  }
  return text;
}

}  // namespace

std::u16string ChangeExtension(std::u16string_view path, std::u16string_view extension) {
  // The last of '.', '\', '/' or ':' decides: the old extension is cut only when that character is
  // a dot, so "run.txt" becomes "run.KBS" while "dir.v\run" gets ".KBS" appended.
  std::size_t dot = path.find_last_of(u".\\/:");
  if (dot == std::u16string_view::npos || path[dot] != u'.') dot = path.size();
  std::u16string text(path.substr(0, dot));
  text += extension;
  return text;
}

std::u16string WithScriptExtension(std::u16string_view selection) {
  if (FindExtension(selection) != std::u16string_view::npos) return std::u16string(selection);
  return ChangeExtension(selection, kExtension);
}

ScriptSelectionParts SplitScriptSelection(std::u16string_view selection, bool crSeparated) {
  ScriptSelectionParts parts;
  const std::u16string text = WithScriptExtension(selection);
  // WithScriptExtension has made sure the text holds ".KBS", so the search cannot fail here.
  const std::size_t end = FindExtension(text) + kExtension.size();
  parts.file = std::u16string(TrimText(std::u16string_view(text).substr(0, end)));
  std::u16string rest(TrimText(std::u16string_view(text).substr(end)));
  const std::u16string_view delimiters = crSeparated ? std::u16string_view(u"\r") : std::u16string_view(u" ");
  while (!rest.empty()) {
    std::u16string token = CutToken(rest, delimiters, true, true);
    if (token.empty() || (!crSeparated && TrimBlanks(token).empty())) continue;
    std::int32_t count = 0;
    // When several repeat tokens appear, the last one sets the count.
    if (IsRepeatToken(token, count)) {
      parts.RepeatCount = count;
      continue;
    }
    parts.ScriptParams.push_back(crSeparated ? token : WithoutQuotes(token));
  }
  return parts;
}

std::u16string ResolveFromExeDir(std::u16string_view name, std::u16string_view exeDir) {
  const auto startsWith = [&](std::u16string_view head) {
    return name.size() >= head.size() && name.substr(0, head.size()) == head;
  };
  if (startsWith(u"./") || startsWith(u".\\")) return std::u16string(exeDir) + std::u16string(name.substr(2));
  // Only one parent level is taken. The trailing separators of exeDir are dropped and the folder
  // is cut after its previous separator, so "C:\app\bin\" with "..\s.kbs" gives "C:\app\s.kbs";
  // with no separator left, the result is the name alone.
  if (startsWith(u"../") || startsWith(u"..\\")) {
    std::u16string_view folder = exeDir;
    while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
    const std::size_t slash = folder.find_last_of(u"\\/");
    folder = slash == std::u16string_view::npos ? std::u16string_view() : folder.substr(0, slash + 1);
    return std::u16string(folder) + std::u16string(name.substr(3));
  }
  return std::u16string(name);
}

std::u16string_view FileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view FolderOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

std::u16string AbsoluteFrom(std::u16string_view folder, std::u16string_view path) {
  const bool absolute =
      (!path.empty() && IsSeparator(path[0])) || (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]));
  if (absolute || folder.empty()) return std::u16string(path);
  std::u16string joined(folder);
  if (!IsSeparator(joined.back())) joined += u'\\';
  joined += path;
  return joined;
}

}  // namespace kobu
