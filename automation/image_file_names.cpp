/*
 * Derives the file names of the image built-ins: CHKIMG's name has its extension swapped for
 * ".BMP", and SAVEIMG's name keeps a matching extension or gains a lower-case one.
 */
#include "automation/image_file_names.h"

#include <array>

namespace kobu {
namespace {

// Where the extension starts (at its "."), or npos: a "." in a folder name
// does not count.
std::size_t ExtensionStart(std::u16string_view name) {
  const std::size_t dot = name.find_last_of(u'.');
  const std::size_t separator = name.find_last_of(u"\\/:");
  // For "C:\a.b\pic" the last dot, at 4, comes before the last separator, at 6, so the name has no
  // extension.
  if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && dot < separator)) {
    return std::u16string_view::npos;
  }
  return dot;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; every other character must match exactly.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::u16string BitmapFileName(std::u16string_view name) {
  const std::size_t dot = ExtensionStart(name);
  // With npos, substr keeps the whole name, so "pic" and "pic.png" both become "pic.BMP".
  std::u16string result(name.substr(0, dot));
  result += u".BMP";
  return result;
}

std::u16string SavedImageFileName(std::u16string_view name, bool jpeg) {
  // The trailing dot goes first, so "shot." counts as having no extension and becomes "shot.jpg",
  // not "shot..jpg".
  if (!name.empty() && name.back() == u'.') name.remove_suffix(1);
  const std::size_t dot = ExtensionStart(name);
  const std::u16string_view extension = dot == std::u16string_view::npos ? u"" : name.substr(dot);
  static constexpr std::array<std::u16string_view, 3> kJpegExtensions = {u".JPG", u".JPE", u".JPEG"};
  bool kept = false;
  if (jpeg) {
    for (std::u16string_view known : kJpegExtensions) kept = kept || SameIgnoringCase(extension, known);
  } else {
    kept = SameIgnoringCase(extension, u".BMP");
  }
  std::u16string result(name);
  if (!kept) result += jpeg ? u".jpg" : u".bmp";
  return result;
}

}  // namespace kobu
