// Two harnesses in one target, chosen by the first byte. Even: the rest is a
// bitmap file for the reader, and what it accepts goes through every
// conversion and back through the writer. Odd: the rest describes an area, an
// image and the search rules, and the fast scan must report exactly the hits
// of the plain reference scan.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "automation/bmp_file.h"
#include "automation/image_scan.h"
#include "automation/pixel_plane.h"
#include "tests/unit/reference_image_scan.h"

namespace {

using kobu::automation::PixelPlane;

void ReadAnyFile(std::span<const std::uint8_t> bytes) {
  const auto bitmap = kobu::automation::ReadBmp(bytes);
  if (!bitmap) return;
  (void)kobu::automation::ToColourPlane(*bitmap);
  (void)kobu::automation::ToPalettePlane(*bitmap);
  const auto again = kobu::automation::ReadBmp(kobu::automation::WriteBmp(*bitmap));
  if (!again || again->width != bitmap->width || again->height != bitmap->height) std::abort();
}

// Pixels from a few colours picked by the input, so that matches are common.
PixelPlane MakePlane(int width, int height, int size, std::span<const std::uint8_t> pixels, std::size_t& at,
                     const std::uint32_t* colours) {
  PixelPlane plane{width, height, size, {}};
  plane.bytes.resize(static_cast<std::size_t>(width) * height * size);
  for (std::size_t offset = 0; offset < plane.bytes.size(); offset += size) {
    const std::uint8_t choice = pixels.empty() ? 0 : pixels[at++ % pixels.size()];
    const std::uint32_t pixel = colours[choice & 3] ^ ((choice >> 2) & 3 ? 0 : (choice >> 4) * 0x010101u);
    for (int byte = 0; byte < size; ++byte) plane.bytes[offset + byte] = static_cast<std::uint8_t>(pixel >> (8 * byte));
  }
  return plane;
}

void CompareScans(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 24) return;
  const int sizes[] = {1, 2, 4};
  const int size = sizes[bytes[0] % 3];
  const int area_width = 1 + bytes[1] % 80, area_height = 1 + bytes[2] % 40;
  const int image_width = 1 + bytes[3] % 8, image_height = 1 + bytes[4] % 6;
  const int transparency = static_cast<int>(bytes[5] % 8) - 2;
  const int mask = static_cast<int>((bytes[6] | (bytes[7] << 8) | (bytes[8] << 16)) & 0xFFFFFF) - (bytes[9] & 1);
  const int wanted = static_cast<int>(bytes[10] % 8) - 2;
  std::uint32_t colours[4];
  for (int c = 0; c < 4; ++c) {
    colours[c] = bytes[11 + 3 * c] | (bytes[12 + 3 * c] << 8) | (bytes[13 + 3 * c] << 16) | (bytes[23] << 24);
  }
  const std::span<const std::uint8_t> pixels = bytes.subspan(24);
  std::size_t at = 0;
  const PixelPlane area = MakePlane(area_width, area_height, size, pixels, at, colours);
  const PixelPlane image = MakePlane(image_width, image_height, size, pixels, at, colours);
  const auto fast = kobu::automation::ScanForImage(area, image, {transparency, mask}, wanted);
  const auto plain = kobu::testing::ReferenceImageScan(area, image, transparency, mask, wanted);
  if (fast.hits != plain.hits || fast.too_many != plain.too_many || fast.all != plain.all ||
      (plain.hits > 0 && !(fast.last == plain.last))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    ReadAnyFile(rest);
  } else {
    CompareScans(rest);
  }
  return 0;
}
