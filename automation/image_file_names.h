#pragma once
// The names under which the image built-ins read and write files.

#include <string>
#include <string_view>

namespace kobu {

// CHKIMG reads the named file with its extension replaced by ".BMP" (added
// when it has none).
std::u16string BitmapFileName(std::u16string_view name);

// SAVEIMG: a trailing "." is dropped; a JPEG gets ".jpg" unless it already
// ends in .JPG, .JPE or .JPEG, a bitmap ".bmp" unless it ends in .BMP (any
// case).
std::u16string SavedImageFileName(std::u16string_view name, bool jpeg);

}  // namespace kobu
