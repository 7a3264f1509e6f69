#pragma once
// Reading the items of each kind of control: the texts that CLKITEM matches,
// GETITEM lists and GETSLCTLST reports. Every walk is bounded, so a control
// that answers nonsense (a tree whose links loop) cannot hang a script.

#include <cstdint>
#include <string>
#include <vector>

#include "automation/control_kinds.h"
#include "platform/control_items.h"

namespace kobu {

inline constexpr std::size_t kListEntryChars = 2048;
inline constexpr std::size_t kMostItems = 100000;

// Combo and colour boxes (entries through the combo messages) versus list boxes.
bool IsComboClass(std::u16string_view realClass);

std::vector<std::u16string> ListEntries(platform::ControlItems& items, const Control& list);
std::vector<std::u16string> TabTexts(platform::ControlItems& items, WindowHandle tabs);

struct TreeNode {
  std::uintptr_t item = 0;
  int depth = 0;  // 0: a top-level node
};
// The nodes under parent (0: the whole tree) depth first, each before its
// children; with topOnly only the first level.
std::vector<TreeNode> TreeNodes(platform::ControlItems& items, WindowHandle tree, std::uintptr_t parent, bool topOnly);
// The node's text as the searches compare it: trimmed.
std::u16string TreeNodeText(platform::ControlItems& items, WindowHandle tree, std::uintptr_t item);

int ListViewRowCount(platform::ControlItems& items, WindowHandle listView);

struct ToolbarEntry {
  int index = 0;
  platform::ToolbarButton button;
  std::u16string text;
};
// The buttons that count: enabled ones, and hidden ones too when hiddenCount.
std::vector<ToolbarEntry> ToolbarEntries(platform::ControlItems& items, WindowHandle toolbar, bool hiddenCount);

struct MenuEntry {
  platform::MenuItem item;
  std::uintptr_t menu = 0;  // the menu that holds the item
  int position = 0;
};
// Every item of the menu tree, depth first, submenus entered (not for separators).
std::vector<MenuEntry> MenuTree(platform::ControlItems& items, std::uintptr_t menu);

}  // namespace kobu
