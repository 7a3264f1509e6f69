#pragma once
// The search for an image inside a screen area: every candidate position,
// rows top to bottom, columns left to right, a position matching when every
// compared pixel is equal. After a hit the row goes on past the hit's right
// edge, so hits never overlap side by side (they may overlap vertically).

#include <cstdint>
#include <vector>

#include "automation/pixel_plane.h"

namespace kobu::automation {

// More hits than this in one search for all of them is an error: a pattern
// that matches everywhere is almost surely the wrong pattern.
inline constexpr int kMaxImageHits = 4096;

struct MatchRules {
  // 1..4: the colour of the image's top-left, top-right, bottom-left or
  // bottom-right pixel matches anything; other values compare every pixel.
  int transparency = 0;
  // 0x00BBGGRR: the low bits per channel to ignore, for colour words only
  // (values of 0 and below ignore nothing).
  std::int32_t colour_mask = 0;
};

struct ImageHit {
  int x = 0;
  int y = 0;
  bool operator==(const ImageHit&) const = default;
};

struct ScanOutcome {
  std::int64_t hits = 0;      // hits found before the scan stopped
  ImageHit last;              // the last of them, when there was one
  std::vector<ImageHit> all;  // every hit, for a search for all
  bool too_many = false;      // a search for all found more than kMaxImageHits
};

// `wanted` > 0 stops at that hit; `wanted` < 0 collects all hits. Positions
// are relative to the area's top-left corner. Both planes have one depth.
ScanOutcome ScanForImage(const PixelPlane& area, const PixelPlane& image, const MatchRules& rules, int wanted);

}  // namespace kobu::automation
