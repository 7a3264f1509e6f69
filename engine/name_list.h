#pragma once
// A hashed list of names with stable positions, compared without regard to
// case unless asked otherwise. Positions are the insertion order.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text_util.h"

namespace kobu {

class NameList {
 public:
  explicit NameList(bool caseSensitive = false)
      : caseSensitive_(caseSensitive), index_(0, KeyHash{caseSensitive}, KeyEqual{caseSensitive}) {}

  // Appends the name (even if present) and answers its position.
  int Add(std::u16string_view name);
  // Position of the first entry with this name, or -1.
  int Find(std::u16string_view name) const;
  bool Contains(std::u16string_view name) const { return Find(name) >= 0; }
  const std::u16string& At(int index) const { return names_[static_cast<std::size_t>(index)]; }
  int Count() const { return static_cast<int>(names_.size()); }
  void Clear();
  const std::vector<std::u16string>& Names() const { return names_; }
  // Room for this many names without growing (a call's frame knows its parameters).
  void Reserve(std::size_t count) { names_.reserve(count); }

 private:
  // Lists this short (the locals of most functions) are scanned: building and
  // probing the hash index would cost more than comparing a few names.
  static constexpr std::size_t kScanLimit = 8;

  // Hash and equality of the index, folding ASCII case unless case-sensitive,
  // so that a lookup needs no upper-cased copy of the name.
  struct KeyHash {
    using is_transparent = void;
    bool caseSensitive;
    std::size_t operator()(std::u16string_view name) const;
  };
  struct KeyEqual {
    using is_transparent = void;
    bool caseSensitive;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };

  bool caseSensitive_;
  std::vector<std::u16string> names_;
  // The first position of each name; kept only once the list outgrows kScanLimit.
  std::unordered_map<std::u16string, int, KeyHash, KeyEqual> index_;
};

}  // namespace kobu
