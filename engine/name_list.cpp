/*
 * Keeps names in insertion order and finds them by a linear scan while the list holds at most
 * kScanLimit entries. When it grows past that, Add first builds index_ from every entry in one
 * pass, then adds each new name. try_emplace keeps the first position of a duplicate, so Find
 * answers the earliest match either way. Clear empties both, so the index is rebuilt on the next
 * growth.
 */
#include "engine/name_list.h"

#include <cstdint>

namespace kobu {

std::size_t NameList::KeyHash::operator()(std::u16string_view name) const {
  // FNV-1a (64-bit) over the code units as compared, folded to size_t.
  std::uint64_t hash = 14695981039346656037ULL;
  for (char16_t c : name) {
    hash ^= caseSensitive ? c : UpperAscii(c);
    hash *= 1099511628211ULL;
  }
  // Folding the high half into the low one keeps the upper bits' influence when size_t is 32 bits.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool NameList::KeyEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  if (a.size() != b.size()) return false;
  if (caseSensitive) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

int NameList::Add(std::u16string_view name) {
  const int position = Count();
  names_.emplace_back(name);
  if (names_.size() > kScanLimit) {
    if (index_.empty()) {
      for (std::size_t i = 0; i < names_.size(); ++i) index_.try_emplace(names_[i], static_cast<int>(i));
    } else {
      index_.try_emplace(names_.back(), position);
    }
  }
  return position;
}

int NameList::Find(std::u16string_view name) const {
  if (names_.size() <= kScanLimit) {
    const KeyEqual same{caseSensitive_};
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (same(names_[i], name)) return static_cast<int>(i);
    }
    return -1;
  }
  auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

void NameList::Clear() {
  names_.clear();
  index_.clear();
}

}  // namespace kobu
