#pragma once
// JPEG files of screen pictures, through libjpeg's compressor with its
// default settings and a quality factor.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bitmap.h"

namespace kobu::automation {

// The picture as a JPEG file of quality 1..100; nothing when the library
// fails (or this build has none).
std::optional<std::vector<std::uint8_t>> WriteJpeg(const platform::Bitmap& bitmap, int quality);

}  // namespace kobu::automation
