#include "automation/item_reading.h"

#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::uint8_t kToolbarEnabled = 0x04;    // TBSTATE_ENABLED
constexpr std::uint8_t kToolbarHidden = 0x08;     // TBSTATE_HIDDEN
constexpr std::uint8_t kToolbarSeparator = 0x01;  // BTNS_SEP
constexpr int kMostMenuDepth = 32;

int CountOf(platform::ControlItems& items, WindowHandle control, std::uint32_t message) {
  const std::intptr_t count = items.Send(control, message, 0, 0).value_or(0);
  return count < 0 ? 0 : static_cast<int>(std::min<std::intptr_t>(count, kMostItems));
}

void AddMenu(platform::ControlItems& items, std::uintptr_t menu, int depth, std::vector<MenuEntry>& entries) {
  if (menu == 0 || depth > kMostMenuDepth) return;
  int position = 0;
  for (platform::MenuItem& item : items.MenuItems(menu)) {
    const std::uintptr_t submenu = item.submenu;
    const bool separator = item.separator;
    entries.push_back({std::move(item), menu, position++});
    if (!separator && submenu != 0 && entries.size() < kMostItems) AddMenu(items, submenu, depth + 1, entries);
  }
}

}  // namespace

bool IsComboClass(std::u16string_view realClass) {
  return realClass.find(u"COMBOBOX") != realClass.npos || realClass.find(u"COLORBOX") != realClass.npos;
}

std::vector<std::u16string> ListEntries(platform::ControlItems& items, const Control& list) {
  const bool combo = IsComboClass(list.realClass);
  const int count = CountOf(items, list.handle, combo ? platform::msg::kComboGetCount : platform::msg::kListGetCount);
  std::vector<std::u16string> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) entries.push_back(items.ListItemText(list.handle, combo, i, kListEntryChars));
  return entries;
}

std::vector<std::u16string> TabTexts(platform::ControlItems& items, WindowHandle tabs) {
  const int count = CountOf(items, tabs, platform::msg::kTabGetItemCount);
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(items.TabText(tabs, i));
  return texts;
}

std::vector<TreeNode> TreeNodes(platform::ControlItems& items, WindowHandle tree, std::uintptr_t parent, bool topOnly) {
  using platform::TreeRelation;
  std::vector<TreeNode> nodes;
  // (item, depth) of the nodes whose siblings are still to come.
  std::vector<TreeNode> pending;
  const std::uintptr_t first =
      parent == 0 ? items.TreeItem(tree, TreeRelation::Root, 0) : items.TreeItem(tree, TreeRelation::Child, parent);
  if (first != 0) pending.push_back({first, 0});
  while (!pending.empty() && nodes.size() < kMostItems) {
    const TreeNode node = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    const std::uintptr_t next = items.TreeItem(tree, TreeRelation::Next, node.item);
    if (next != 0) pending.push_back({next, node.depth});
    if (!topOnly) {
      const std::uintptr_t child = items.TreeItem(tree, TreeRelation::Child, node.item);
      if (child != 0) pending.push_back({child, node.depth + 1});
    }
  }
  return nodes;
}

std::u16string TreeNodeText(platform::ControlItems& items, WindowHandle tree, std::uintptr_t item) {
  return std::u16string(TrimText(items.TreeText(tree, item)));
}

int ListViewRowCount(platform::ControlItems& items, WindowHandle listView) {
  return CountOf(items, listView, platform::msg::kListViewGetItemCount);
}

std::vector<ToolbarEntry> ToolbarEntries(platform::ControlItems& items, WindowHandle toolbar, bool hiddenCount) {
  const int count = CountOf(items, toolbar, platform::msg::kToolbarButtonCount);
  std::vector<ToolbarEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::optional<platform::ToolbarButton> button = items.ToolbarButtonAt(toolbar, i);
    if (!button || (button->style & kToolbarSeparator) || !(button->state & kToolbarEnabled)) continue;
    if ((button->state & kToolbarHidden) && !hiddenCount) continue;
    entries.push_back({i, *button, items.ToolbarText(toolbar, button->command)});
  }
  return entries;
}

std::vector<MenuEntry> MenuTree(platform::ControlItems& items, std::uintptr_t menu) {
  std::vector<MenuEntry> entries;
  AddMenu(items, menu, 0, entries);
  return entries;
}

}  // namespace kobu
