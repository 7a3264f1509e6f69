#include "forms/popup_items.h"

namespace kobu {

std::vector<PopupItem> NestPopupItems(const std::vector<std::u16string>& texts) {
  std::vector<PopupItem> top;
  // The open levels, innermost last: the lists that new items go into.
  std::vector<std::vector<PopupItem>*> levels{&top};
  for (std::size_t number = 0; number < texts.size(); ++number) {
    std::u16string text = texts[number];
    std::vector<PopupItem>& current = *levels.back();
    if (!text.empty() && text.front() == u'{') {
      text.erase(0, 1);
      // Without an item before it, or beyond the deepest level, the item
      // stays where it is.
      if (!current.empty() && static_cast<int>(levels.size()) <= kMaxPopupLevels)
        levels.push_back(&current.back().children);
    }
    std::size_t closing = 0;
    while (!text.empty() && text.back() == u'}') {
      text.pop_back();
      ++closing;
    }
    levels.back()->push_back(PopupItem{std::move(text), static_cast<int>(number), {}});
    for (; closing > 0 && levels.size() > 1; --closing) levels.pop_back();
  }
  return top;
}

}  // namespace kobu
