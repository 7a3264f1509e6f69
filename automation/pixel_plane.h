#pragma once
// Pixels brought to the one depth at which a screen area and an image are
// compared: whole words per pixel, rows top-down without padding.

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace kobu::automation {

struct PixelPlane {
  int width = 0;
  int height = 0;
  // 1: an index of the shared 6x6x6 colour cube; 2: a raw 16-bit pixel;
  // 4: blue, green, red and a zero byte (24- and 32-bit colour alike, so that
  // one loop serves both and every pixel is one aligned word).
  int bytes_per_pixel = 4;
  std::vector<std::uint8_t> bytes;

  const std::uint8_t* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * width * bytes_per_pixel; }
};

// The colour of one pixel as 0x00RRGGBB, whatever the depth.
std::uint32_t PixelColour(const platform::Bitmap& bitmap, int x, int y);

// 4-byte blue, green, red, zero pixels.
PixelPlane ToColourPlane(const platform::Bitmap& bitmap);
// The raw 16-bit pixels of a 16-bit bitmap.
PixelPlane ToRaw16Plane(const platform::Bitmap& bitmap);
// Indices of the nearest colour of a 6x6x6 colour cube: the palette
// reduction that makes near colours compare equal.
PixelPlane ToPalettePlane(const platform::Bitmap& bitmap);

struct AlignedPlanes {
  PixelPlane area;
  PixelPlane image;
};

// Both pictures at the depth of the comparison: 8-bit palette indices when
// `palette_mode` asks for them; otherwise 16 bits only when the screen and
// both pictures are 16-bit with the same layout, else colour words.
AlignedPlanes AlignDepths(const platform::Bitmap& area, const platform::Bitmap& image, int screen_depth,
                          bool palette_mode);

}  // namespace kobu::automation
