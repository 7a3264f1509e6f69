/*
 * Finds where image occurs in area by trying every position with a full pixel-by-pixel comparison.
 * Its ScanOutcome is the expected result for the faster scan. transparency picks an image corner
 * whose colour marks pixels to skip. colour_mask names bits to ignore per channel. wanted decides
 * between stopping at a given hit and collecting every hit up to a limit.
 */
#pragma once
// The image search written as plainly as it can be, straight from its rules:
// the yardstick for the fast scan in the unit tests and the fuzz target.

#include <cstring>

#include "automation/image_scan.h"

namespace kobu::testing {

inline automation::ScanOutcome ReferenceImageScan(const automation::PixelPlane& area,
                                                  const automation::PixelPlane& image, int transparency,
                                                  int colour_mask, int wanted) {
  automation::ScanOutcome outcome;
  // An image larger than the area, or with no width or height, matches nowhere and returns the
  // default outcome.
  if (image.width > area.width || image.height > area.height || image.width == 0 || image.height == 0) {
    return outcome;
  }
  const int size = image.bytes_per_pixel;
  // Colour words are blue, green, red and an unused byte.
  const int channels = size == 4 ? 3 : size;
  auto at = [&](const automation::PixelPlane& plane, int x, int y) { return plane.Row(y) + x * size; };
  auto same = [&](const std::uint8_t* a, const std::uint8_t* b) { return std::memcmp(a, b, channels) == 0; };
  const std::uint8_t* corner = nullptr;
  switch (transparency) {
    case 1:
      corner = at(image, 0, 0);
      break;
    case 2:
      corner = at(image, image.width - 1, 0);
      break;
    case 3:
      corner = at(image, 0, image.height - 1);
      break;
    case 4:
      corner = at(image, image.width - 1, image.height - 1);
      break;
    default:
      break;
  }
  // Ignored bits per channel, in the order blue, green, red.
  const int ignored[3] = {(colour_mask >> 16) & 0xFF, (colour_mask >> 8) & 0xFF, colour_mask & 0xFF};
  // The mask applies only to 4-byte pixels and positive values. For example, 0x000003 drops the
  // two low red bits, so red 0x41 and 0x42 both compare as 0x40.
  const bool masked = size == 4 && colour_mask > 0;
  auto matches = [&](int x, int y) {
    for (int row = 0; row < image.height; ++row) {
      for (int column = 0; column < image.width; ++column) {
        const std::uint8_t* wanted_pixel = at(image, column, row);
        if (corner && same(wanted_pixel, corner)) continue;
        const std::uint8_t* seen = at(area, x + column, y + row);
        for (int channel = 0; channel < channels; ++channel) {
          const int keep = masked ? ~ignored[channel] & 0xFF : 0xFF;
          if ((seen[channel] & keep) != (wanted_pixel[channel] & keep)) return false;
        }
      }
    }
    return true;
  };
  for (int y = 0; y + image.height <= area.height; ++y) {
    int x = 0;
    while (x + image.width <= area.width) {
      if (!matches(x, y)) {
        ++x;
        continue;
      }
      ++outcome.hits;
      outcome.last = {x, y};
      // A negative wanted collects every hit and fails with too_many once the hits pass
      // kMaxImageHits. A wanted of zero stops at the first hit.
      if (wanted < 0) {
        if (outcome.hits > automation::kMaxImageHits) {
          outcome.too_many = true;
          return outcome;
        }
        outcome.all.push_back({x, y});
      } else if (outcome.hits >= (wanted == 0 ? 1 : wanted)) {
        return outcome;
      }
      // After a hit, the next try starts a full image width further on, so hits in one row never
      // overlap.
      x += image.width;
    }
  }
  return outcome;
}

}  // namespace kobu::testing
