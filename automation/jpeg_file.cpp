#include "automation/jpeg_file.h"

#include "automation/pixel_plane.h"

#if defined(KOBU_HAVE_JPEG)
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on
#endif

namespace kobu::automation {

#if defined(KOBU_HAVE_JPEG)
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return;
// its default ends the process. Ours jumps back to Compress, whose frame holds
// nothing that needs a destructor: the jump is taken only across libjpeg's C
// frames.
struct JumpingErrors {
  jpeg_error_mgr base;
  std::jmp_buf back;
};

void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1); }

// Fills `out` and `out_size` (malloc'ed by libjpeg) from the interleaved RGB
// rows; false on a library error.
bool Compress(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
              unsigned long* out_size) {
  jpeg_compress_struct info;
  JumpingErrors errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, out_size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WriteJpeg(const platform::Bitmap& bitmap, int quality) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
  std::size_t at = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t colour = PixelColour(bitmap, x, y);
      rgb[at++] = static_cast<std::uint8_t>(colour >> 16);
      rgb[at++] = static_cast<std::uint8_t>(colour >> 8);
      rgb[at++] = static_cast<std::uint8_t>(colour);
    }
  }
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  const bool done = Compress(rgb.data(), bitmap.width, bitmap.height, quality, &out, &out_size);
  std::optional<std::vector<std::uint8_t>> file;
  if (done && out) file.emplace(out, out + out_size);
  std::free(out);
  return file;
}

#else

std::optional<std::vector<std::uint8_t>> WriteJpeg(const platform::Bitmap&, int) {
  // FIXME: this build was made without libjpeg (tools/setup builds it for
  // win32); SAVEIMG reports JPEG files as not saved.
  return std::nullopt;
}

#endif

}  // namespace kobu::automation
