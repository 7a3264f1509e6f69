// The image scan alone, on a 1280 x 1024 32-bit screen whose most frequent
// colour is the image's anchor pixel, with a 32 x 32 image near the
// bottom-right corner; beside it a plain read of the same screen memory.
// bench/image_scan_vs_opencv builds the same pixels for OpenCV's
// matchTemplate and reports the ratios.

#include <benchmark/benchmark.h>

#include <cstring>

#include "automation/image_scan.h"

namespace {

using kobu::automation::PixelPlane;

constexpr int kWidth = 1280, kHeight = 1024, kSide = 32, kImageX = 1240, kImageY = 980;
constexpr std::uint32_t kAnchorColour = 0x3A6EA5;

// The same formulas as in image_scan_vs_opencv.py (unsigned 64-bit wrap-around).
std::uint32_t ScreenPixel(std::uint64_t x, std::uint64_t y) {
  if (x >= kImageX && x < kImageX + kSide && y >= kImageY && y < kImageY + kSide) {
    if (x == kImageX && y == kImageY) return kAnchorColour;
    return static_cast<std::uint32_t>(((x * 0x9E3779B1u + y * 0x85EBCA77u) >> 5) & 0xFFFFFF);
  }
  if ((x / 7 + y / 5) % 3 != 0) return kAnchorColour;
  return static_cast<std::uint32_t>(((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF);
}

PixelPlane MakePlane(int left, int top, int width, int height) {
  PixelPlane plane{width, height, 4, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = ScreenPixel(left + x, top + y);
      std::memcpy(&plane.bytes[(static_cast<std::size_t>(y) * width + x) * 4], &pixel, 4);
    }
  }
  return plane;
}

const PixelPlane& Screen() {
  static const PixelPlane screen = MakePlane(0, 0, kWidth, kHeight);
  return screen;
}

void BM_ImageScan(benchmark::State& state) {
  const PixelPlane image = MakePlane(kImageX, kImageY, kSide, kSide);
  for (auto _ : state) {
    const auto outcome = kobu::automation::ScanForImage(Screen(), image, {}, 1);
    if (outcome.hits != 1 || outcome.last.x != kImageX || outcome.last.y != kImageY) {
      state.SkipWithError("the image was not found where it is");
      break;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_ImageScan)->Unit(benchmark::kMillisecond);

// Every 64-bit word of the screen, summed: the speed of memory.
void BM_ScreenRead(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = Screen().bytes;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, &bytes[at], 8);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ScreenRead)->Unit(benchmark::kMillisecond);

}  // namespace
