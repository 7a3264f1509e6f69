/*
 * Round-trips bitmaps through WriteBmp and ReadBmp, and decodes hand-built files: top-down rows,
 * bit fields, the 12-byte header and RLE8. It also checks that malformed files are refused and how
 * the pixel-plane helpers convert colour and depth. RandomBitmap fills pixel bytes and any palette
 * from a seeded generator, so every run sees the same data. Colours flattens a bitmap through
 * PixelColour into one colour per pixel, top row first, so results are compared by colour and not
 * by byte layout. Poke32 patches little-endian header fields in an encoded file.
 */
#include "automation/bmp_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "automation/pixel_plane.h"

namespace kobu {
namespace {

using automation::ReadBmp;
using automation::WriteBmp;
using platform::Bitmap;

// Padding bytes are randomised along with the pixels, so a reader that looks at padding would show
// up as a colour mismatch. Depths of 8 bits or fewer get a full palette of 1 << bits entries (16
// for 4 bits), each masked to 24 bits.
Bitmap RandomBitmap(int width, int height, int bits, std::mt19937& random) {
  Bitmap bitmap = platform::MakeBitmap(width, height, bits);
  for (auto& byte : bitmap.bytes) byte = static_cast<std::uint8_t>(random());
  if (bits <= 8) {
    for (int index = 0; index < (1 << bits); ++index) bitmap.palette.push_back(random() & 0xFFFFFF);
  }
  return bitmap;
}

// The y loop is outer and starts at 0, so the top row comes first, whatever row order the file
// stores.
std::vector<std::uint32_t> Colours(const Bitmap& bitmap) {
  std::vector<std::uint32_t> colours;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) colours.push_back(automation::PixelColour(bitmap, x, y));
  }
  return colours;
}

// Writes the low byte first, which is the byte order of BMP header fields. The caller must keep at
// + 3 inside the file.
void Poke32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Widths 1, 3 and 17 give row lengths that are mostly not a multiple of four bytes, so row padding
// is exercised at every depth.
TEST(BmpFile, EveryDepthComesBackAsWritten) {
  std::mt19937 random(7);
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    for (const int width : {1, 3, 17}) {
      const Bitmap written = RandomBitmap(width, 5, bits, random);
      const auto read = ReadBmp(WriteBmp(written));
      ASSERT_TRUE(read) << bits << " bits, width " << width;
      EXPECT_EQ(read->bits_per_pixel, bits);
      EXPECT_EQ(Colours(*read), Colours(written)) << bits << " bits, width " << width;
    }
  }
}

TEST(BmpFile, ReadsTopDownRowsBitFieldsAndTheOldHeader) {
  std::mt19937 random(8);
  // With the 5-6-5 masks the file must carry bit fields. The green mask read back shows they
  // survived the trip.
  Bitmap wide = RandomBitmap(4, 3, 16, random);
  wide.red_mask = 0xF800;  // 5-6-5 goes out with bit fields
  wide.green_mask = 0x07E0;
  const auto fields = ReadBmp(WriteBmp(wide));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->green_mask, 0x07E0u);
  EXPECT_EQ(Colours(*fields), Colours(wide));

  const Bitmap picture = RandomBitmap(2, 3, 24, random);
  std::vector<std::uint8_t> file = WriteBmp(picture);
  // Negative height: the same rows stored top-down.
  std::vector<std::uint8_t> top_down = file;
  // Offset 22 is the height field: 14 bytes of file header, then the 4-byte header size and the
  // 4-byte width.
  Poke32(top_down, 22, static_cast<std::uint32_t>(-3));
  // Pixel data starts after the 14-byte file header and the 40-byte info header. Each row holds 2
  // pixels of 3 bytes, 6 bytes padded to 8.
  const std::size_t data = 54, stride = 8;
  for (int row = 0; row < 3; ++row) {
    // The file stores row 2 first when read bottom-up. Copying file row 2 - row into slot row
    // reverses the order to match the negative height.
    std::copy_n(file.begin() + data + (2 - row) * stride, stride, top_down.begin() + data + row * stride);
  }
  const auto read = ReadBmp(top_down);
  ASSERT_TRUE(read);
  EXPECT_EQ(Colours(*read), Colours(picture));

  // The 12-byte header with 16-bit sizes and three-byte palette entries.
  std::vector<std::uint8_t> core = {'B',  'M',  0,    0,    0,    0,    0, 0, 0, 0, 32, 0, 0, 0,  // file header
                                    12,   0,    0,    0,    2,    0,    1, 0, 1, 0, 1,  0,        // 2 x 1, 1 bit
                                    0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,                           // red, blue
                                    0x40, 0,    0,    0};                                         // pixels 0, 1
  // The data offset of 32 is 14 + 12 header bytes + 6 palette bytes. Palette entries are blue,
  // green, red, so 00 00 FF is red. Pixel byte 0x40 is binary 01000000: the first pixel takes bit
  // 7 (index 0) and the second takes bit 6 (index 1).
  const auto old = ReadBmp(core);
  ASSERT_TRUE(old);
  EXPECT_EQ(Colours(*old), (std::vector<std::uint32_t>{0xFF0000, 0x0000FF}));
}

TEST(BmpFile, DecodesRunLengthAndClipsRunsThatLeaveThePicture) {
  // 4 x 2 at 8 bits: bottom row "1 1 2 2", top row "3" then a literal of
  // "4 5 6 7 8" that runs past the right edge; unset pixels stay index 0.
  std::vector<std::uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Info header fields set by offset: size 40 at 0, width 4 at 4, height 2 at 8, one plane at 12,
  // 8 bits at 14, compression at 16 and colours used at 32.
  std::vector<std::uint8_t> info(40, 0);
  info[0] = 40;
  info[4] = 4;
  info[8] = 2;
  info[12] = 1;
  info[14] = 8;
  info[16] = 1;  // RLE8
  info[32] = 9;  // colours used
  file.insert(file.end(), info.begin(), info.end());
  // Each palette entry puts its index in the blue byte, so a pixel's colour equals its index.
  for (std::uint32_t index = 0; index < 9; ++index) {
    file.insert(file.end(), {static_cast<std::uint8_t>(index), 0, 0, 0});
  }
  // The data offset is written once the palette is in place: 14 + 40 + 9 × 4 = 90.
  Poke32(file, 10, static_cast<std::uint32_t>(file.size()));
  // Reading the stream: a run of two 1s, a run of two 2s, end of line, then one 3 and a 5-byte
  // literal. Only 4, 5 and 6 fit after the 3; 7 and 8 fall past the right edge.
  file.insert(file.end(), {2, 1, 2, 2, 0, 0, 1, 3, 0, 5, 4, 5, 6, 7, 8, 0, 0, 1});
  const auto read = ReadBmp(file);
  ASSERT_TRUE(read);
  // The top row is listed first: 3 then the clipped literal, then the bottom row.
  EXPECT_EQ(Colours(*read), (std::vector<std::uint32_t>{3, 4, 5, 6, 1, 1, 2, 2}));
}

// Each case spoils its own copy of one good 3 x 2 8-bit file, so any refusal comes from that
// single change.
TEST(BmpFile, RefusesMalformedFiles) {
  std::mt19937 random(9);
  const std::vector<std::uint8_t> good = WriteBmp(RandomBitmap(3, 2, 8, random));
  using File = std::vector<std::uint8_t>;
  // poke and cut return closures, so each table row holds the change itself rather than applying
  // it.
  const auto poke = [](std::size_t at, std::uint32_t value) { return [=](File& file) { Poke32(file, at, value); }; };
  const auto cut = [](std::size_t size) { return [=](File& file) { file.resize(size); }; };
  const struct {
    const char* what;
    std::function<void(File&)> spoil;
  } cases[] = {
      {"signature", poke(0, 0x4D41)},
      {"unknown header size", poke(14, 41)},
      {"header larger than the file", poke(14, 0x7FFFFFF0)},
      {"zero width", poke(18, 0)},
      {"negative width", poke(18, static_cast<std::uint32_t>(-3))},
      {"oversized width", poke(18, 0x40000000)},
      {"oversized height", poke(22, 0x40000000)},
      {"two planes", poke(26, 2 | (8u << 16))},
      {"odd depth", poke(26, 1 | (7u << 16))},
      {"embedded JPEG", poke(30, 4)},
      {"RLE8 stored top-down",
       [](File& file) {
         // Offset 30 is compression, here RLE8. The negative height then asks for top-down RLE
         // rows.
         Poke32(file, 30, 1);
         Poke32(file, 22, static_cast<std::uint32_t>(-2));
       }},
      {"pixel data past the end", poke(10, 0xFFFFFF00)},
      {"truncated pixel data", cut(good.size() - 1)},
      {"truncated palette", cut(60)},
      {"truncated header", cut(20)},
      {"empty", cut(0)},
  };
  for (const auto& c : cases) {
    File file = good;
    c.spoil(file);
    EXPECT_FALSE(ReadBmp(file)) << c.what;
  }
  // The unspoiled file must still read, which shows the refusals above come from the changes.
  EXPECT_TRUE(ReadBmp(good));
}

// Pixels are 3 bytes each in blue, green, red order, and the 9-byte row is padded to 12. The first
// two colours differ by at most 2 per channel and must share a palette index; the third differs by
// 0xE0 in its first byte and must not.
TEST(PixelPlanes, NearColoursShareAPaletteIndexAndDepthsAlignByTheRules) {
  Bitmap colour = platform::MakeBitmap(3, 1, 24);
  colour.bytes = {0x10, 0x20, 0x30, 0x12, 0x21, 0x2E, 0xF0, 0x20, 0x30, 0, 0, 0};
  const auto palette = automation::ToPalettePlane(colour);
  EXPECT_EQ(palette.bytes[0], palette.bytes[1]);
  EXPECT_NE(palette.bytes[0], palette.bytes[2]);

  Bitmap screen16 = platform::MakeBitmap(2, 2, 16);
  Bitmap image16 = platform::MakeBitmap(1, 1, 16);
  // Both 16-bit bitmaps keep the masks MakeBitmap gave them, so the image stays at 2 bytes per
  // pixel.
  EXPECT_EQ(automation::AlignDepths(screen16, image16, 16, false).image.bytes_per_pixel, 2);
  image16.green_mask = 0x07E0;  // a different layout goes through colour words
  image16.red_mask = 0xF800;
  EXPECT_EQ(automation::AlignDepths(screen16, image16, 16, false).image.bytes_per_pixel, 4);
  // A 24-bit image against a 16-bit screen brings the area to 4-byte colour words.
  EXPECT_EQ(automation::AlignDepths(screen16, colour, 16, false).area.bytes_per_pixel, 4);
  EXPECT_EQ(automation::AlignDepths(screen16, colour, 32, true).area.bytes_per_pixel, 1);
  // Colour words carry blue, green, red and a zero byte, whatever the source.
  Bitmap with_alpha = platform::MakeBitmap(1, 1, 32);
  // The 0xFF in the fourth byte must come out as 0.
  with_alpha.bytes = {1, 2, 3, 0xFF};
  EXPECT_EQ(automation::ToColourPlane(with_alpha).bytes, (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

}  // namespace
}  // namespace kobu
