/*
 * Keeps each bitmap file read by its path and write time, and reads the file again only when its
 * current write time no longer matches the stored one.
 */
#include "automation/image_cache.h"

#include <algorithm>
#include <optional>
#include <span>

#include "automation/bmp_file.h"
#include "platform/files.h"

namespace kobu {

const platform::Bitmap* ImageCache::Get(std::u16string_view path) {
  const std::optional<std::int64_t> writeTime = platform::FileWriteTime(path);
  auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
  if (entry != entries_.end() && writeTime && entry->writeTime == *writeTime) return &entry->bitmap;
  // A stale entry, or one whose file can no longer be timed, is dropped before any reread, so a
  // failed read never leaves the old picture in the cache.
  if (entry != entries_.end()) entries_.erase(entry);
  if (!writeTime) return nullptr;
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return nullptr;
  std::optional<platform::Bitmap> bitmap =
      automation::ReadBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!bitmap) return nullptr;
  // The returned pointer lasts only until the next Get, which may erase or reallocate entries.
  entries_.push_back({std::u16string(path), *writeTime, std::move(*bitmap)});
  return &entries_.back().bitmap;
}

}  // namespace kobu
