#pragma once
// A device-independent picture in memory: what a bitmap file decodes to and
// what a screen capture returns. Rows run top-down, each `stride` bytes long.

#include <cstdint>
#include <vector>

namespace kobu::platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // 1, 4, 8, 16, 24 or 32
  int stride = 0;          // bytes per row
  // Colours of the indices for 1, 4 and 8 bits per pixel, as 0x00RRGGBB (the
  // byte order of a palette entry in memory: blue, green, red, reserved).
  std::vector<std::uint32_t> palette;
  // Where red, green and blue sit in a 16- or 32-bit pixel. Screens and most
  // files use 5-5-5 for 16 bits and 8-8-8 for 32 bits; some files say 5-6-5.
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
  std::vector<std::uint8_t> bytes;

  const std::uint8_t* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * stride; }
  std::uint8_t* Row(int y) { return bytes.data() + static_cast<std::size_t>(y) * stride; }
};

// The masks a 16- or 32-bit pixel has when a file or a capture says nothing.
inline void SetDefaultChannelMasks(Bitmap& bitmap) {
  if (bitmap.bits_per_pixel == 16) {
    bitmap.red_mask = 0x7C00;
    bitmap.green_mask = 0x03E0;
    bitmap.blue_mask = 0x001F;
  } else if (bitmap.bits_per_pixel == 32) {
    bitmap.red_mask = 0xFF0000;
    bitmap.green_mask = 0x00FF00;
    bitmap.blue_mask = 0x0000FF;
  }
}

// An empty bitmap of the given size with rows padded to four bytes, as in a
// bitmap file and in the system's device-independent bitmaps.
inline Bitmap MakeBitmap(int width, int height, int bits_per_pixel) {
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bits_per_pixel = bits_per_pixel;
  bitmap.stride = ((width * bits_per_pixel + 31) / 32) * 4;
  bitmap.bytes.assign(static_cast<std::size_t>(bitmap.stride) * height, 0);
  SetDefaultChannelMasks(bitmap);
  return bitmap;
}

}  // namespace kobu::platform
