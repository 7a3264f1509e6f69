#include "automation/image_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "reference_image_scan.h"

namespace kobu {
namespace {

using automation::ImageHit;
using automation::MatchRules;
using automation::PixelPlane;
using automation::ScanForImage;

PixelPlane Plane(int width, int height, int bytes_per_pixel, std::uint32_t fill = 0) {
  PixelPlane plane{width, height, bytes_per_pixel, {}};
  plane.bytes.resize(static_cast<std::size_t>(width) * height * bytes_per_pixel);
  for (std::size_t at = 0; at < plane.bytes.size(); at += bytes_per_pixel) {
    std::memcpy(&plane.bytes[at], &fill, bytes_per_pixel);
  }
  return plane;
}

void Put(PixelPlane& plane, int x, int y, std::uint32_t pixel) {
  std::memcpy(&plane.bytes[(static_cast<std::size_t>(y) * plane.width + x) * plane.bytes_per_pixel], &pixel,
              plane.bytes_per_pixel);
}

std::uint32_t Get(const PixelPlane& plane, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, plane.Row(y) + x * plane.bytes_per_pixel, plane.bytes_per_pixel);
  return pixel;
}

PixelPlane Cut(const PixelPlane& from, int x, int y, int width, int height) {
  PixelPlane part = Plane(width, height, from.bytes_per_pixel);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) Put(part, column, row, Get(from, x + column, y + row));
  }
  return part;
}

void ExpectSameOutcome(const automation::ScanOutcome& fast, const automation::ScanOutcome& plain) {
  EXPECT_EQ(fast.hits, plain.hits);
  EXPECT_EQ(fast.too_many, plain.too_many);
  EXPECT_EQ(fast.all, plain.all);
  if (plain.hits > 0) {
    EXPECT_EQ(fast.last, plain.last);
  }
}

// Random areas over a few colours (so that anchors match often and partial
// matches abound), with images cut from them or made up, at every depth, with
// every transparency mode, masks and hit counts: the fast scan must give the
// reference's hits in the reference's order.
TEST(ImageScan, EqualsThePlainScanOnRandomPictures) {
  std::mt19937 random(20261213);
  const int transparencies[] = {0, 1, 2, 3, 4, -1, 9};
  const int masks[] = {0, -3, 0x010101, 0xFF, 0xFF00, 0xFF0000, 0x070301, 0x3F3F3F, 0xFFFFFE};
  const int wanted[] = {1, 2, 3, -1, 0, 40};
  for (int round = 0; round < 3000; ++round) {
    const int sizes[] = {1, 2, 4};
    const int size = sizes[round % 3];
    const int colours = 1 + static_cast<int>(random() % 4);
    const std::uint32_t palette[] = {static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()),
                                     static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())};
    PixelPlane area = Plane(1 + static_cast<int>(random() % 70), 1 + static_cast<int>(random() % 24), size);
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        // Noise in the low bits and in the unused byte of colour words.
        std::uint32_t pixel = palette[random() % colours];
        if (random() % 5 == 0) pixel ^= random() % 4 * 0x010101u;
        Put(area, x, y, pixel);
      }
    }
    const int image_width = 1 + static_cast<int>(random() % 6), image_height = 1 + static_cast<int>(random() % 4);
    PixelPlane image;
    if (random() % 4 != 0 && image_width <= area.width && image_height <= area.height) {
      image = Cut(area, static_cast<int>(random() % (area.width - image_width + 1)),
                  static_cast<int>(random() % (area.height - image_height + 1)), image_width, image_height);
    } else {
      image = Plane(image_width, image_height, size);
      for (int y = 0; y < image_height; ++y) {
        for (int x = 0; x < image_width; ++x) Put(image, x, y, palette[random() % colours]);
      }
    }
    const MatchRules rules{transparencies[random() % 7], masks[random() % 9]};
    const int n = wanted[random() % 6];
    SCOPED_TRACE(::testing::Message() << "round " << round << " size " << size << " rules " << rules.transparency << "/"
                                      << rules.colour_mask << " n " << n);
    ExpectSameOutcome(ScanForImage(area, image, rules, n),
                      kobu::testing::ReferenceImageScan(area, image, rules.transparency, rules.colour_mask, n));
    if (HasFailure()) return;
  }
}

TEST(ImageScan, HitsInOneRowNeverOverlapButRowsMay) {
  // A uniform 7 x 3 area and a uniform 2 x 2 image: side by side the hits
  // step by the image width, from row to row they overlap.
  const PixelPlane area = Plane(7, 3, 4, 0x123456);
  const PixelPlane image = Plane(2, 2, 4, 0x123456);
  const auto outcome = ScanForImage(area, image, {}, -1);
  const std::vector<ImageHit> expected = {{0, 0}, {2, 0}, {4, 0}, {0, 1}, {2, 1}, {4, 1}};
  EXPECT_EQ(outcome.all, expected);
  EXPECT_EQ(outcome.last, (ImageHit{4, 1}));
}

TEST(ImageScan, FindsThreeCopiesInARowAndTheNthOfThem) {
  PixelPlane area = Plane(40, 10, 4, 0x202020);
  PixelPlane image = Plane(3, 2, 4, 0x00FF00);
  Put(image, 1, 1, 0x0000FF);
  for (const int x : {2, 15, 37}) {
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) Put(area, x + column, 8 + row, Get(image, column, row));
    }
  }
  const auto all = ScanForImage(area, image, {}, -1);
  EXPECT_EQ(all.hits, 3);
  EXPECT_EQ(all.all, (std::vector<ImageHit>{{2, 8}, {15, 8}, {37, 8}}));  // the last one touches both edges
  const auto second = ScanForImage(area, image, {}, 2);
  EXPECT_EQ(second.hits, 2);
  EXPECT_EQ(second.last, (ImageHit{15, 8}));
  const auto fourth = ScanForImage(area, image, {}, 4);
  EXPECT_EQ(fourth.hits, 3);  // no fourth: the caller answers FALSE
}

TEST(ImageScan, EachCornerNamesTheTransparentColour) {
  // The image is a 2 x 2 of four colours; in each mode the named corner's
  // colour matches anything, so only that corner may differ on screen.
  const std::uint32_t colours[] = {0x111111, 0x222222, 0x333333, 0x444444};
  PixelPlane image = Plane(2, 2, 4);
  for (int index = 0; index < 4; ++index) Put(image, index % 2, index / 2, colours[index]);
  for (int mode = 1; mode <= 4; ++mode) {
    for (int altered = 0; altered < 4; ++altered) {
      PixelPlane area = image;
      Put(area, altered % 2, altered / 2, 0x999999);
      const bool expected = altered == mode - 1;
      EXPECT_EQ(ScanForImage(area, image, {mode, 0}, 1).hits, expected ? 1 : 0) << mode << " " << altered;
    }
  }
}

TEST(ImageScan, MasksIgnoreTheNamedBitsPerChannel) {
  struct Case {
    std::uint32_t screen;  // 0x00BBGGRR, stored as blue, green, red
    std::int32_t mask;
    bool matches;
  };
  const Case cases[] = {
      {0x302010, 0, true},          {0x312111, 0x010101, true}, {0x302011, 0x0000FF, true},
      {0x312010, 0x0000FF, false},  {0x3F2010, 0x0F0000, true}, {0x402010, 0x0F0000, false},
      {0x302010 ^ 0x01, -1, false},
  };
  // The image pixel is 0x302010 (red 0x10); every screen pixel above is compared with it.
  PixelPlane image = Plane(1, 1, 4);
  image.bytes = {0x30, 0x20, 0x10, 0};
  for (const Case& c : cases) {
    PixelPlane area = Plane(1, 1, 4);
    area.bytes = {static_cast<std::uint8_t>(c.screen >> 16), static_cast<std::uint8_t>(c.screen >> 8),
                  static_cast<std::uint8_t>(c.screen), 0};
    EXPECT_EQ(ScanForImage(area, image, {0, c.mask}, 1).hits == 1, c.matches) << std::hex << c.screen << " " << c.mask;
  }
}

TEST(ImageScan, AnImageLargerThanTheAreaFindsNothing) {
  EXPECT_EQ(ScanForImage(Plane(4, 4, 4), Plane(5, 1, 4), {}, 1).hits, 0);
  EXPECT_EQ(ScanForImage(Plane(4, 4, 4), Plane(1, 5, 4), {}, -1).hits, 0);
}

TEST(ImageScan, StopsPastTheHitLimitOnlyWhenAllAreWanted) {
  const PixelPlane image = Plane(1, 1, 2, 7);
  const auto exactly = ScanForImage(Plane(64, 64, 2, 7), image, {}, -1);
  EXPECT_EQ(exactly.hits, automation::kMaxImageHits);
  EXPECT_FALSE(exactly.too_many);
  const auto over = ScanForImage(Plane(64, 65, 2, 7), image, {}, -1);
  EXPECT_TRUE(over.too_many);
  const auto counted = ScanForImage(Plane(64, 65, 2, 7), image, {}, 4100);
  EXPECT_FALSE(counted.too_many);
  EXPECT_EQ(counted.last, (ImageHit{3, 64}));
}

}  // namespace
}  // namespace kobu
