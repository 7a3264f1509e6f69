/*
 * Converts platform bitmaps of any supported depth into PixelPlanes with a fixed number of bytes
 * per pixel, so a screen area and an image can be compared byte for byte. PixelColour decodes one
 * pixel to 0x00RRGGBB, using the palette for indexed depths and the channel masks for 16 and 32
 * bits. The plane builders run Convert over every pixel with a per-pixel store function.
 * AlignDepths applies one builder to both pictures, so the two always share a depth.
 */
#include "automation/pixel_plane.h"

#include <bit>
#include <cstring>

namespace kobu::automation {
namespace {

using platform::Bitmap;

// The channel under `mask` scaled to eight bits (a five-bit 31 becomes 255).
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // A channel with no mask reads as 0; without this, countr_zero(0) would give a shift of 32.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t value = (pixel & mask) >> shift;
  // A wide channel keeps its top eight bits; a 10-bit mask drops its low two.
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  const std::uint32_t top = (1u << bits) - 1;
  // A narrow channel is rescaled with rounding: a 5-bit 16 gives (16*255+15)/31 = 132, and a 6-bit
  // 63 gives 255.
  return (value * 255 + top / 2) / top;
}

std::uint32_t FromMasks(const Bitmap& bitmap, std::uint32_t pixel) {
  return (Channel(pixel, bitmap.red_mask) << 16) | (Channel(pixel, bitmap.green_mask) << 8) |
         Channel(pixel, bitmap.blue_mask);
}

std::uint8_t CubeIndex(std::uint32_t colour) {
  // Each channel rounds to one of six levels: 128 gives (640+127)/255 = 3. The index r*36+g*6+b
  // runs from 0 to 215, so pure red is 180.
  auto level = [](std::uint32_t channel) { return (channel * 5 + 127) / 255; };
  return static_cast<std::uint8_t>(level((colour >> 16) & 0xFF) * 36 + level((colour >> 8) & 0xFF) * 6 +
                                   level(colour & 0xFF));
}

template <typename Store>
PixelPlane Convert(const Bitmap& bitmap, int bytes_per_pixel, Store store) {
  PixelPlane plane;
  plane.width = bitmap.width;
  plane.height = bitmap.height;
  plane.bytes_per_pixel = bytes_per_pixel;
  // Output rows are packed with no padding, while source rows are always reached through Row(y).
  plane.bytes.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * bytes_per_pixel);
  std::uint8_t* out = plane.bytes.data();
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x, out += bytes_per_pixel) store(out, x, y);
  }
  return plane;
}

bool SameLayout16(const Bitmap& a, const Bitmap& b) {
  return a.bits_per_pixel == 16 && b.bits_per_pixel == 16 && a.red_mask == b.red_mask && a.green_mask == b.green_mask &&
         a.blue_mask == b.blue_mask;
}

}  // namespace

std::uint32_t PixelColour(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* row = bitmap.Row(y);
  switch (bitmap.bits_per_pixel) {
    case 1:
      // Eight pixels share a byte, with the leftmost pixel in the high bit: x = 9 reads byte 1,
      // shifted right by 6.
      return bitmap.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
      // Even x takes the high nibble and odd x the low nibble.
      return bitmap.palette[(row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F];
    case 8:
      return bitmap.palette[row[x]];
    case 16:
      return FromMasks(bitmap, row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
      // The bytes are stored blue, green, red, so this sum is already 0x00RRGGBB.
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
      // Every other depth is read as a 4-byte word and decoded through the masks.
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + 4 * x, 4);
      return FromMasks(bitmap, pixel);
    }
  }
}

PixelPlane ToColourPlane(const Bitmap& bitmap) {
  // Screen captures come as 32 or 24 bits in the usual layout: copy them
  // word by word, which keeps a full-screen search at memory speed.
  if (bitmap.bits_per_pixel == 32 && bitmap.red_mask == 0xFF0000 && bitmap.green_mask == 0xFF00 &&
      bitmap.blue_mask == 0xFF) {
    return Convert(bitmap, 4, [&](std::uint8_t* out, int x, int y) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, bitmap.Row(y) + 4 * x, 4);
      // The fourth byte is cleared so that alpha or leftover bits never make equal colours compare
      // unequal.
      pixel &= 0xFFFFFF;
      std::memcpy(out, &pixel, 4);
    });
  }
  if (bitmap.bits_per_pixel == 24) {
    return Convert(bitmap, 4, [&](std::uint8_t* out, int x, int y) {
      std::memcpy(out, bitmap.Row(y) + 3 * x, 3);
      out[3] = 0;
    });
  }
  // On a little-endian host this writes blue, green, red, zero, the same layout as the two fast
  // paths.
  return Convert(bitmap, 4, [&](std::uint8_t* out, int x, int y) {
    const std::uint32_t colour = PixelColour(bitmap, x, y) & 0xFFFFFF;
    std::memcpy(out, &colour, 4);
  });
}

PixelPlane ToRaw16Plane(const Bitmap& bitmap) {
  return Convert(bitmap, 2, [&](std::uint8_t* out, int x, int y) { std::memcpy(out, bitmap.Row(y) + 2 * x, 2); });
}

PixelPlane ToPalettePlane(const Bitmap& bitmap) {
  return Convert(bitmap, 1, [&](std::uint8_t* out, int x, int y) { *out = CubeIndex(PixelColour(bitmap, x, y)); });
}

AlignedPlanes AlignDepths(const Bitmap& area, const Bitmap& image, int screen_depth, bool palette_mode) {
  if (palette_mode) return {ToPalettePlane(area), ToPalettePlane(image)};
  // Raw 16-bit words are compared only when both layouts match, because the same word means
  // different colours under different masks.
  if (screen_depth == 16 && SameLayout16(area, image)) return {ToRaw16Plane(area), ToRaw16Plane(image)};
  return {ToColourPlane(area), ToColourPlane(image)};
}

}  // namespace kobu::automation
