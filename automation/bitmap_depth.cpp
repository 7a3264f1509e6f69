/*
 * Brings a picture to the bit depth a saved file asks for. ConvertDepth makes an empty bitmap of
 * the target depth. For 8 bits it copies the colour-cube indices from ToPalettePlane. For other
 * depths it reads each pixel's colour through PixelColour and stores blue-green-red bytes, a 5-5-5
 * word, or the index of the nearest entry of a fixed palette.
 */
#include "automation/bitmap_depth.h"

#include <array>
#include <cstring>
#include <vector>

#include "automation/pixel_plane.h"

namespace kobu::automation {
namespace {

using platform::Bitmap;

// Index = r*36 + g*6 + b, each level times 51. Index 36 gives 0x330000, and index 215 gives
// 0xFFFFFF. Entries 216 to 255 stay black.
std::vector<std::uint32_t> CubePalette() {
  std::vector<std::uint32_t> palette(256, 0);
  for (int index = 0; index < 216; ++index) {
    const std::uint32_t red = index / 36 * 51, green = index / 6 % 6 * 51, blue = index % 6 * 51;
    palette[index] = (red << 16) | (green << 8) | blue;
  }
  return palette;
}

constexpr std::array<std::uint32_t, 16> kStandardColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Squared distance over the three channels. Its largest value, 3*255*255 = 195075, fits an int.
int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Linear scan per pixel. The strict comparison keeps the lowest index on a tie.
std::uint8_t Nearest(const std::vector<std::uint32_t>& palette, std::uint32_t colour) {
  std::size_t best = 0;
  for (std::size_t index = 1; index < palette.size(); ++index) {
    if (Distance(palette[index], colour) < Distance(palette[best], colour)) best = index;
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

Bitmap ConvertDepth(const Bitmap& source, int bits_per_pixel) {
  Bitmap out = platform::MakeBitmap(source.width, source.height, bits_per_pixel);
  if (bits_per_pixel == 8) {
    // The cube index is computed, not searched: a full screen stays quick.
    out.palette = CubePalette();
    const PixelPlane cube = ToPalettePlane(source);
    // Copies width bytes per row, one cube index per pixel.
    for (int y = 0; y < source.height; ++y) std::memcpy(out.Row(y), cube.Row(y), source.width);
    return out;
  }
  if (bits_per_pixel == 4) out.palette.assign(kStandardColours.begin(), kStandardColours.end());
  if (bits_per_pixel == 1) out.palette = {0x000000, 0xFFFFFF};
  for (int y = 0; y < source.height; ++y) {
    std::uint8_t* row = out.Row(y);
    for (int x = 0; x < source.width; ++x) {
      const std::uint32_t colour = PixelColour(source, x, y);
      const std::uint8_t red = colour >> 16, green = colour >> 8, blue = colour;
      switch (bits_per_pixel) {
        case 32:
          row[4 * x] = blue, row[4 * x + 1] = green, row[4 * x + 2] = red;
          break;
        case 24:
          row[3 * x] = blue, row[3 * x + 1] = green, row[3 * x + 2] = red;
          break;
        case 16: {
          const std::uint16_t pixel =
              static_cast<std::uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
          std::memcpy(row + 2 * x, &pixel, 2);
          break;
        }
        case 4:
          // An even x takes the high nibble and an odd x the low one, ORed into the byte.
          row[x / 2] |= static_cast<std::uint8_t>(Nearest(out.palette, colour) << ((x & 1) ? 0 : 4));
          break;
        default:
          // The leftmost pixel goes into the most significant bit.
          row[x / 8] |= static_cast<std::uint8_t>(Nearest(out.palette, colour) << (7 - x % 8));
          break;
      }
    }
  }
  return out;
}

}  // namespace kobu::automation
