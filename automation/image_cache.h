#pragma once
// Image files that CHKIMG has read, kept with their file time: a search loop
// that looks for the same picture again and again reads the file once, and
// still sees a file that was replaced.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace kobu {

class ImageCache {
 public:
  // The picture in the file, read again when its file time changed; nullptr
  // when the file cannot be read or is not a bitmap file.
  const platform::Bitmap* Get(std::u16string_view path);

 private:
  struct Entry {
    std::u16string path;
    std::int64_t writeTime = 0;
    platform::Bitmap bitmap;
  };
  std::vector<Entry> entries_;
};

}  // namespace kobu
