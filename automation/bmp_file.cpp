/*
 * Reads and writes the BMP format. ReadBmp parses the core or info header, rejects bad sizes and
 * depth/compression pairs in SaneHeader, and builds the bitmap. It then fills the palette and
 * either copies stored rows or decodes run-length data, returning nothing on any failed check.
 * WriteBmp writes a 40-byte info header and bottom-up rows. It adds masks only for 16-bit pictures
 * not in 5-5-5 layout, and a full palette for depths up to 8.
 */
#include "automation/bmp_file.h"

#include <algorithm>
#include <cstring>

namespace kobu::automation {
namespace {

using platform::Bitmap;

// Far above any screen, small enough that width times height times four bytes
// stays inside 32 bits of size on the win32 build.
constexpr std::int64_t kMaxSide = 16384;
// Run-length data can describe a large picture with a few bytes; its decoded
// size is bounded separately, since the file size says nothing about it.
constexpr std::int64_t kMaxRunLengthPixels = std::int64_t{16} * 1024 * 1024;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// Little-endian reads over the file. Only Has checks bounds, so callers test a range before
// reading it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Subtracting instead of adding offset and count keeps the test free of overflow.
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint32_t U16(std::size_t offset) const { return bytes_[offset] | (bytes_[offset + 1] << 8); }
  std::uint32_t U32(std::size_t offset) const {
    return U16(offset) | (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  std::uint8_t At(std::size_t offset) const { return bytes_[offset]; }
  std::size_t size() const { return bytes_.size(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::size_t palette_offset = 0;
  int palette_entry_size = 4;
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  bool has_masks = false;
};

std::optional<Header> ReadHeader(const Reader& file) {
  constexpr std::size_t kInfo = 14;
  if (!file.Has(0, kInfo + 4) || file.At(0) != 'B' || file.At(1) != 'M') return std::nullopt;
  const std::uint32_t info_size = file.U32(kInfo);
  // The whole info header must lie in the file before any field of it is read.
  if (!file.Has(kInfo, info_size)) return std::nullopt;
  Header header;
  if (info_size == 12) {  // the OS/2 core header: 16-bit sizes, three-byte palette entries
    header.width = file.U16(kInfo + 4);
    header.height = file.U16(kInfo + 6);
    // The plane count must be 1.
    if (file.U16(kInfo + 8) != 1) return std::nullopt;
    header.bits = static_cast<int>(file.U16(kInfo + 10));
    header.palette_entry_size = 3;
    header.palette_offset = kInfo + info_size;
    return header;
  }
  // Only the 40, 52, 56, 108 and 124 byte info headers are accepted.
  if (info_size != 40 && info_size != 52 && info_size != 56 && info_size != 108 && info_size != 124) {
    return std::nullopt;
  }
  header.width = file.I32(kInfo + 4);
  header.height = file.I32(kInfo + 8);
  if (file.U16(kInfo + 12) != 1) return std::nullopt;
  header.bits = static_cast<int>(file.U16(kInfo + 14));
  header.compression = file.U32(kInfo + 16);
  header.colours_used = file.U32(kInfo + 32);
  header.palette_offset = kInfo + info_size;
  if (header.compression == kBitFields) {
    // The masks follow a 40-byte header and are part of the longer ones.
    const std::size_t masks_at = kInfo + 40;
    if (!file.Has(masks_at, 12)) return std::nullopt;
    for (int channel = 0; channel < 3; ++channel) header.masks[channel] = file.U32(masks_at + 4 * channel);
    header.has_masks = true;
    // After a 40-byte header the masks sit before the palette, so the palette moves 12 bytes on.
    // Longer headers already contain them.
    if (info_size == 40) header.palette_offset += 12;
  }
  return header;
}

bool SaneHeader(const Header& header) {
  // A 64-bit height lets even the lowest 32-bit height be negated without overflow.
  const std::int64_t rows = header.height < 0 ? -header.height : header.height;
  if (header.width <= 0 || rows == 0 || header.width > kMaxSide || rows > kMaxSide) return false;
  switch (header.bits) {
    case 1:
    case 24:
      return header.compression == kRgb;
    case 4:
      return header.compression == kRgb || (header.compression == kRle4 && header.height > 0);
    case 8:
      // Run-length data is accepted only bottom-up: an RLE8 picture with height -10 is rejected.
      return header.compression == kRgb || (header.compression == kRle8 && header.height > 0);
    case 16:
    case 32:
      return header.compression == kRgb || header.compression == kBitFields;
    default:
      return false;
  }
}

// The palette, always with an entry for every index the depth can hold, so
// that a pixel naming a colour the file left out reads as black, not as
// memory past the table.
bool ReadPalette(const Reader& file, const Header& header, Bitmap& bitmap) {
  if (header.bits > 8) return true;
  const std::uint32_t full = 1u << header.bits;
  // Zero or too many colours means a full table. An 8-bit file with 16 colours reads 16 entries
  // and leaves 240 black.
  const std::uint32_t stored = header.colours_used == 0 || header.colours_used > full ? full : header.colours_used;
  if (!file.Has(header.palette_offset, static_cast<std::size_t>(stored) * header.palette_entry_size)) return false;
  bitmap.palette.assign(full, 0);
  for (std::uint32_t index = 0; index < stored; ++index) {
    const std::size_t at = header.palette_offset + static_cast<std::size_t>(index) * header.palette_entry_size;
    // Entries are stored blue, green, red. They are assembled as 0xRRGGBB, and the fourth byte of
    // four-byte entries is ignored.
    bitmap.palette[index] = file.At(at) | (file.At(at + 1) << 8) | (file.At(at + 2) << 16);
  }
  return true;
}

// The bitmap's stride is taken as the file's row length. Bottom-up files put row height-1-y into
// bitmap row y.
bool ReadRows(const Reader& file, std::size_t offset, Bitmap& bitmap, bool bottom_up) {
  const std::size_t stride = static_cast<std::size_t>(bitmap.stride);
  if (!file.Has(offset, stride * bitmap.height)) return false;
  for (int y = 0; y < bitmap.height; ++y) {
    const int source_row = bottom_up ? bitmap.height - 1 - y : y;
    std::memcpy(bitmap.Row(y), file.data() + offset + stride * source_row, stride);
  }
  return true;
}

void PutIndex(Bitmap& bitmap, int x, int y, std::uint8_t index) {
  std::uint8_t* row = bitmap.Row(y);
  if (bitmap.bits_per_pixel == 8) {
    row[x] = index;
  } else {
    const int shift = (x & 1) ? 0 : 4;
    // The old nibble is cleared before the new one is set. At x=3 the low nibble of byte 1 is
    // written.
    row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
  }
}

// Run-length data, bottom-up. Pixels the data never sets stay index 0; runs
// and escapes that leave the picture are clipped; data that ends early ends
// the picture, as the system's decoder does.
void ReadRunLength(const Reader& file, std::size_t offset, Bitmap& bitmap) {
  const bool four_bit = bitmap.bits_per_pixel == 4;
  int x = 0;
  int line = 0;  // counted from the bottom
  auto put = [&](std::uint8_t index) {
    if (x >= bitmap.width) return;  // clipped; x stays bounded however long the data runs
    PutIndex(bitmap, x, bitmap.height - 1 - line, index);
    ++x;
  };
  std::size_t at = offset;
  // Decoding stops when fewer than two bytes remain or every line is done.
  while (file.Has(at, 2) && line < bitmap.height) {
    const std::uint8_t count = file.At(at);
    const std::uint8_t code = file.At(at + 1);
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < bitmap.width; ++i) {
        // An encoded run repeats one value. In 4-bit data the value alternates nibbles, so count 5
        // with code 0x12 gives 1,2,1,2,1.
        put(four_bit ? static_cast<std::uint8_t>((i & 1) ? code & 0x0F : code >> 4) : code);
      }
      continue;
    }
    if (code == 0) {  // end of line
      x = 0;
      ++line;
    } else if (code == 1) {  // end of picture
      return;
    } else if (code == 2) {  // delta
      if (!file.Has(at, 2)) return;
      // Moves right and up, since lines count from the bottom. A delta past the top ends the loop.
      x = std::min(x + file.At(at), bitmap.width);
      line += file.At(at + 1);
      at += 2;
    } else {  // literal run of `code` pixels, padded to a whole 16-bit word
      // Code 5 at 4 bits takes 3 data bytes.
      const std::size_t data_bytes = four_bit ? (code + 1u) / 2 : code;
      if (!file.Has(at, data_bytes)) return;
      for (int i = 0; i < code; ++i) {
        const std::uint8_t byte = file.At(at + (four_bit ? i / 2 : i));
        put(four_bit ? static_cast<std::uint8_t>((i & 1) ? byte & 0x0F : byte >> 4) : byte);
      }
      // The 3 bytes of that run round up to 4, keeping the next command word-aligned.
      at += (data_bytes + 1) & ~std::size_t{1};
    }
  }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

std::optional<Bitmap> ReadBmp(std::span<const std::uint8_t> bytes) {
  const Reader file(bytes);
  const std::optional<Header> header = ReadHeader(file);
  if (!header || !SaneHeader(*header)) return std::nullopt;
  const std::uint32_t pixel_offset = file.U32(10);
  // The pixel offset sits at bytes 10 to 13 of the file header and must point inside the file.
  if (pixel_offset >= file.size()) return std::nullopt;
  const int rows = static_cast<int>(header->height < 0 ? -header->height : header->height);
  const bool run_length = header->compression == kRle4 || header->compression == kRle8;
  // The product stays within 64 bits, since each side is at most 16384.
  if (run_length && header->width * rows > kMaxRunLengthPixels) return std::nullopt;

  Bitmap bitmap = platform::MakeBitmap(static_cast<int>(header->width), rows, header->bits);
  if (header->has_masks) {
    bitmap.red_mask = header->masks[0];
    bitmap.green_mask = header->masks[1];
    bitmap.blue_mask = header->masks[2];
  }
  if (!ReadPalette(file, *header, bitmap)) return std::nullopt;
  if (run_length) {
    ReadRunLength(file, pixel_offset, bitmap);
  } else if (!ReadRows(file, pixel_offset, bitmap, header->height > 0)) {
    return std::nullopt;
  }
  return bitmap;
}

std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap) {
  // Only masks other than 5-5-5 need a bit-field header, since 5-5-5 is what plain 16-bit data
  // means.
  const bool bit_fields = bitmap.bits_per_pixel == 16 &&
                          (bitmap.red_mask != 0x7C00 || bitmap.green_mask != 0x03E0 || bitmap.blue_mask != 0x001F);
  // For example 1024 bytes at 8 bits and 64 at 4 bits.
  const std::uint32_t palette_bytes = bitmap.bits_per_pixel <= 8 ? (1u << bitmap.bits_per_pixel) * 4 : 0;
  const std::uint32_t header_bytes = 14 + 40 + (bit_fields ? 12 : 0) + palette_bytes;
  // Rows pad to 32 bits: 10 pixels at 24 bits is 240 bits, rounded to 256, giving 32 bytes.
  const std::uint32_t stride = ((bitmap.width * bitmap.bits_per_pixel + 31) / 32) * 4;
  const std::uint32_t image_bytes = stride * bitmap.height;
  std::vector<std::uint8_t> out;
  out.reserve(header_bytes + image_bytes);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, header_bytes + image_bytes);
  PutU32(out, 0);
  PutU32(out, header_bytes);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(bitmap.width));
  // A positive height declares bottom-up rows, matching the reversed loop below.
  PutU32(out, static_cast<std::uint32_t>(bitmap.height));
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint32_t>(bitmap.bits_per_pixel));
  PutU32(out, bit_fields ? kBitFields : kRgb);
  PutU32(out, image_bytes);
  PutU32(out, 3780);  // 96 dots per inch
  PutU32(out, 3780);
  // Zero colours used means the full palette that follows.
  PutU32(out, 0);
  PutU32(out, 0);
  if (bit_fields) {
    PutU32(out, bitmap.red_mask);
    PutU32(out, bitmap.green_mask);
    PutU32(out, bitmap.blue_mask);
  }
  for (std::uint32_t index = 0; index < palette_bytes / 4; ++index) {
    // Missing entries are written black, and the top byte is cleared.
    PutU32(out, index < bitmap.palette.size() ? bitmap.palette[index] & 0xFFFFFF : 0);
  }
  for (int y = bitmap.height - 1; y >= 0; --y) {
    const std::uint8_t* row = bitmap.Row(y);
    // At most the file stride is copied, and zeros fill any shortfall of the bitmap's own stride.
    out.insert(out.end(), row, row + std::min<std::uint32_t>(stride, static_cast<std::uint32_t>(bitmap.stride)));
    for (std::uint32_t pad = bitmap.stride; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace kobu::automation
