#pragma once
// A hashed list of names with stable positions, compared without regard to
// case unless asked otherwise. Positions are the insertion order.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kobu {

class NameList {
 public:
  explicit NameList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // Appends the name (even if present) and answers its position.
  int Add(std::u16string_view name);
  // Position of the first entry with this name, or -1.
  int Find(std::u16string_view name) const;
  bool Contains(std::u16string_view name) const { return Find(name) >= 0; }
  const std::u16string& At(int index) const { return names_[static_cast<std::size_t>(index)]; }
  int Count() const { return static_cast<int>(names_.size()); }
  void Clear();
  const std::vector<std::u16string>& Names() const { return names_; }

 private:
  std::u16string Key(std::u16string_view name) const;

  bool caseSensitive_;
  std::vector<std::u16string> names_;
  std::unordered_map<std::u16string, int> index_;
};

// ASCII upper-casing, as the loader does outside string literals.
std::u16string ToUpperAscii(std::u16string_view text);

}  // namespace kobu
