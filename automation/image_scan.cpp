#include "automation/image_scan.h"

#include <bit>
#include <cstring>

#include "platform/verify.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The scan is exhaustive, and it stays so: every position is decided by the
// same predicate. The speed comes from how each position is decided. A
// vectorised pass finds the positions where two pixels of the image (the
// anchor and a second, different one) match, which rules out almost every
// position sixteen bytes at a time, and only those positions get the whole
// comparison, row by row with wide loads.

namespace kobu::automation {
namespace {

static_assert(std::endian::native == std::endian::little, "pixel words are read in little-endian order");

template <typename Pixel>
Pixel Load(const std::uint8_t* at) {
  Pixel pixel;
  std::memcpy(&pixel, at, sizeof pixel);
  return pixel;
}

// 0x00BBGGRR as it lies in a colour word read from blue, green, red, zero.
std::uint32_t MaskAsWord(std::uint32_t mask) { return ((mask & 0xFF) << 16) | (mask & 0xFF00) | ((mask >> 16) & 0xFF); }

// The image as a pair of words per pixel: a position matches when every area
// pixel ANDed with `keep` equals `value`. Transparent pixels keep nothing;
// colour words keep neither their zero byte nor the masked bits.
template <typename Pixel>
struct Pattern {
  int width = 0;
  int height = 0;
  std::vector<Pixel> keep;
  std::vector<Pixel> value;
  std::vector<bool> exact_row;  // the row keeps every bit: a plain memory compare will do
  int anchor = 0;               // first compared pixel, row by row
  int probe = 0;                // a compared pixel unlike the anchor, far from it where possible
};

template <typename Pixel>
Pattern<Pixel> BuildPattern(const PixelPlane& image, const MatchRules& rules) {
  Pattern<Pixel> pattern;
  const int width = image.width;
  const int count = image.width * image.height;
  pattern.width = width;
  pattern.height = image.height;
  pattern.keep.resize(count);
  pattern.value.resize(count);
  Pixel full = static_cast<Pixel>(~Pixel{0});
  if constexpr (sizeof(Pixel) == 4) {
    full = 0x00FFFFFF;
    if (rules.colour_mask > 0) full &= ~MaskAsWord(static_cast<std::uint32_t>(rules.colour_mask));
  }
  auto raw = [&](int index) {
    Pixel pixel = Load<Pixel>(image.bytes.data() + static_cast<std::size_t>(index) * sizeof(Pixel));
    if constexpr (sizeof(Pixel) == 4) pixel &= 0x00FFFFFF;
    return pixel;
  };
  const int corners[] = {0, width - 1, count - width, count - 1};
  const bool transparent_corner = rules.transparency >= 1 && rules.transparency <= 4;
  const Pixel transparent = transparent_corner ? raw(corners[rules.transparency - 1]) : Pixel{0};
  for (int index = 0; index < count; ++index) {
    const Pixel pixel = raw(index);
    const bool skip = transparent_corner && pixel == transparent;
    pattern.keep[index] = skip ? Pixel{0} : full;
    pattern.value[index] = skip ? Pixel{0} : static_cast<Pixel>(pixel & full);
  }
  pattern.exact_row.resize(image.height);
  for (int row = 0; row < image.height; ++row) {
    bool exact = true;
    for (int x = 0; x < width && exact; ++x) exact = pattern.keep[row * width + x] == static_cast<Pixel>(~Pixel{0});
    pattern.exact_row[row] = exact;
  }
  for (int index = 0; index < count; ++index) {
    if (pattern.keep[index] != 0) {
      pattern.anchor = index;
      break;
    }
  }
  pattern.probe = pattern.anchor;
  for (int index = count - 1; index > pattern.anchor; --index) {
    if (pattern.keep[index] != 0 && pattern.value[index] != pattern.value[pattern.anchor]) {
      pattern.probe = index;
      break;
    }
  }
  return pattern;
}

bool RowMatches(const std::uint8_t* area, const std::uint8_t* keep, const std::uint8_t* value, std::size_t bytes,
                bool exact) {
  if (exact) return std::memcmp(area, value, bytes) == 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= bytes; at += 16) {
    const __m128i masked = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(area + at)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + at)));
    const __m128i equal = _mm_cmpeq_epi8(masked, _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + at)));
    if (_mm_movemask_epi8(equal) != 0xFFFF) return false;
  }
#endif
  for (; at + 8 <= bytes; at += 8) {
    if ((Load<std::uint64_t>(area + at) & Load<std::uint64_t>(keep + at)) != Load<std::uint64_t>(value + at)) {
      return false;
    }
  }
  for (; at < bytes; ++at) {
    if ((area[at] & keep[at]) != value[at]) return false;
  }
  return true;
}

#if defined(__SSE2__)
template <typename Pixel>
__m128i Broadcast(Pixel pixel) {
  if constexpr (sizeof(Pixel) == 1) return _mm_set1_epi8(static_cast<char>(pixel));
  if constexpr (sizeof(Pixel) == 2) return _mm_set1_epi16(static_cast<short>(pixel));
  if constexpr (sizeof(Pixel) == 4) return _mm_set1_epi32(static_cast<int>(pixel));
}

template <typename Pixel>
__m128i LanesEqual(__m128i a, __m128i b) {
  if constexpr (sizeof(Pixel) == 1) return _mm_cmpeq_epi8(a, b);
  if constexpr (sizeof(Pixel) == 2) return _mm_cmpeq_epi16(a, b);
  if constexpr (sizeof(Pixel) == 4) return _mm_cmpeq_epi32(a, b);
}
#endif

// Two pixels of the image, each with its area row already offset by its
// column in the image.
template <typename Pixel>
struct Probes {
  const std::uint8_t* anchor_row;
  const std::uint8_t* probe_row;
  Pixel anchor_keep, anchor_value, probe_keep, probe_value;
};

// The first column in [from, last] where both probe pixels match, or -1.
template <typename Pixel>
int FindCandidate(const Probes<Pixel>& probes, int from, int last) {
  int x = from;
#if defined(__SSE2__)
  constexpr int kLanes = 16 / sizeof(Pixel);
  const __m128i anchor_keep = Broadcast(probes.anchor_keep);
  const __m128i anchor_value = Broadcast(probes.anchor_value);
  const __m128i probe_keep = Broadcast(probes.probe_keep);
  const __m128i probe_value = Broadcast(probes.probe_value);
  for (; x + kLanes - 1 <= last; x += kLanes) {
    const auto* a = reinterpret_cast<const __m128i*>(probes.anchor_row + static_cast<std::size_t>(x) * sizeof(Pixel));
    const auto* p = reinterpret_cast<const __m128i*>(probes.probe_row + static_cast<std::size_t>(x) * sizeof(Pixel));
    const __m128i both = _mm_and_si128(LanesEqual<Pixel>(_mm_and_si128(_mm_loadu_si128(a), anchor_keep), anchor_value),
                                       LanesEqual<Pixel>(_mm_and_si128(_mm_loadu_si128(p), probe_keep), probe_value));
    const int bits = _mm_movemask_epi8(both);
    if (bits != 0) return x + std::countr_zero(static_cast<unsigned>(bits)) / static_cast<int>(sizeof(Pixel));
  }
#endif
  for (; x <= last; ++x) {
    const std::size_t at = static_cast<std::size_t>(x) * sizeof(Pixel);
    if ((Load<Pixel>(probes.anchor_row + at) & probes.anchor_keep) == probes.anchor_value &&
        (Load<Pixel>(probes.probe_row + at) & probes.probe_keep) == probes.probe_value) {
      return x;
    }
  }
  return -1;
}

template <typename Pixel>
bool MatchesAt(const PixelPlane& area, const Pattern<Pixel>& pattern, int x, int y) {
  const std::size_t row_bytes = static_cast<std::size_t>(pattern.width) * sizeof(Pixel);
  const auto* keep = reinterpret_cast<const std::uint8_t*>(pattern.keep.data());
  const auto* value = reinterpret_cast<const std::uint8_t*>(pattern.value.data());
  for (int row = 0; row < pattern.height; ++row) {
    if (!RowMatches(area.Row(y + row) + static_cast<std::size_t>(x) * sizeof(Pixel), keep + row * row_bytes,
                    value + row * row_bytes, row_bytes, pattern.exact_row[row])) {
      return false;
    }
  }
  return true;
}

template <typename Pixel>
ScanOutcome Scan(const PixelPlane& area, const PixelPlane& image, const MatchRules& rules, int wanted) {
  ScanOutcome outcome;
  const Pattern<Pixel> pattern = BuildPattern<Pixel>(image, rules);
  const int width = pattern.width;
  const int last_x = area.width - width;
  const int anchor_row = pattern.anchor / width, anchor_column = pattern.anchor % width;
  const int probe_row = pattern.probe / width, probe_column = pattern.probe % width;
  for (int y = 0; y + pattern.height <= area.height; ++y) {
    const Probes<Pixel> probes{area.Row(y + anchor_row) + anchor_column * sizeof(Pixel),
                               area.Row(y + probe_row) + probe_column * sizeof(Pixel),
                               pattern.keep[pattern.anchor],
                               pattern.value[pattern.anchor],
                               pattern.keep[pattern.probe],
                               pattern.value[pattern.probe]};
    for (int x = 0; x <= last_x;) {
      x = FindCandidate(probes, x, last_x);
      if (x < 0) break;
      if (!MatchesAt(area, pattern, x, y)) {
        ++x;
        continue;
      }
      ++outcome.hits;
      outcome.last = {x, y};
      if (wanted < 0) {
        if (outcome.hits > kMaxImageHits) {
          outcome.too_many = true;
          return outcome;
        }
        outcome.all.push_back(outcome.last);
      } else if (outcome.hits >= wanted) {
        return outcome;
      }
      x += width;
    }
  }
  return outcome;
}

}  // namespace

ScanOutcome ScanForImage(const PixelPlane& area, const PixelPlane& image, const MatchRules& rules, int wanted) {
  KOBU_VERIFY(area.bytes_per_pixel == image.bytes_per_pixel);
  if (image.width <= 0 || image.height <= 0 || image.width > area.width || image.height > area.height) return {};
  switch (image.bytes_per_pixel) {
    case 1:
      return Scan<std::uint8_t>(area, image, rules, wanted);
    case 2:
      return Scan<std::uint16_t>(area, image, rules, wanted);
    default:
      return Scan<std::uint32_t>(area, image, rules, wanted);
  }
}

}  // namespace kobu::automation
