#include "engine/name_list.h"

namespace kobu {

std::u16string ToUpperAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return result;
}

std::u16string NameList::Key(std::u16string_view name) const {
  return caseSensitive_ ? std::u16string(name) : ToUpperAscii(name);
}

int NameList::Add(std::u16string_view name) {
  const int position = Count();
  names_.emplace_back(name);
  index_.try_emplace(Key(name), position);
  return position;
}

int NameList::Find(std::u16string_view name) const {
  auto it = index_.find(Key(name));
  return it == index_.end() ? -1 : it->second;
}

void NameList::Clear() {
  names_.clear();
  index_.clear();
}

}  // namespace kobu
