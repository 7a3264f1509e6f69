#pragma once
// Bitmap files (.BMP) read and written by our own code, so that a damaged or
// hostile file is refused with a clear answer instead of reaching the system's
// decoder. Reads the Windows and OS/2 headers, 1 to 32 bits per pixel,
// uncompressed, with bit fields, or run-length encoded (RLE4, RLE8).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/bitmap.h"

namespace kobu::automation {

// The decoded picture, or nothing when the bytes are not a complete, sane
// bitmap file (wrong signature, impossible sizes, data past the end, ...).
std::optional<platform::Bitmap> ReadBmp(std::span<const std::uint8_t> file);

// A bitmap file of the picture at its own depth (bottom-up rows, the palette
// for 8 bits and fewer, bit fields for 16 bits other than 5-5-5).
std::vector<std::uint8_t> WriteBmp(const platform::Bitmap& bitmap);

}  // namespace kobu::automation
