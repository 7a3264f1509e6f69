// CLKITEM on menus: a command by name anywhere in the menu bar's tree, or by a
// path of names joined by "\" walked level by level; and the toolbar step's
// last resort, a menu-bar item clicked with the real mouse.

#include <algorithm>
#include <vector>

#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "automation/real_mouse_click.h"
#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::size_t kMostPathParts = 33;
constexpr std::uint32_t kGreyedOrDisabled = 0x0003;  // MFS_GRAYED / MFS_DISABLED
constexpr std::uint32_t kChecked = 0x0008;           // MFS_CHECKED

struct Hit {
  MenuEntry entry;
  bool found = false;
};

bool Usable(const platform::MenuItem& item) { return !item.separator && !(item.state & kGreyedOrDisabled); }

// The n-th usable command of the items that matches (the first when n < 1).
Hit FindCommand(ItemSearch& search, const std::vector<MenuEntry>& entries, const std::u16string& name) {
  std::int64_t matches = 0;
  for (const MenuEntry& entry : entries) {
    if (entry.item.separator || entry.item.submenu != 0) continue;
    if (!CaptionMatches(entry.item.text, name, search.Partial(), true) || !Usable(entry.item)) continue;
    ++matches;
    if (search.request.n < 1 || matches == search.request.n) return {entry, true};
  }
  return {};
}

std::vector<MenuEntry> LevelOf(platform::ControlItems& items, std::uintptr_t menu) {
  std::vector<MenuEntry> entries;
  int position = 0;
  for (platform::MenuItem& item : items.MenuItems(menu)) entries.push_back({std::move(item), menu, position++});
  return entries;
}

bool IsChecked(const platform::MenuItem& item) { return (item.state & kChecked) != 0; }

// How far a rectangle must move to lie inside the desktop (it stays at the
// left or top edge when it is larger than the desktop).
int ShiftInto(int low, int high, int desktopLow, int desktopHigh) {
  if (high > desktopHigh) return std::max(desktopHigh - high, desktopLow - low);
  return low < desktopLow ? desktopLow - low : 0;
}

}  // namespace

std::vector<std::u16string> ItemPath(std::u16string_view name) {
  std::vector<std::u16string> parts;
  if (name.starts_with(u'\\')) name.remove_prefix(1);
  while (parts.size() < kMostPathParts) {
    const std::size_t cut = name.find(u'\\');
    parts.emplace_back(TrimText(name.substr(0, cut)));
    if (cut == std::u16string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  return parts;
}

ItemOutcome SearchMenus(ItemSearch& search) {
  platform::ControlItems& items = search.items;
  const WindowHandle window = search.request.window;
  const std::uintptr_t bar = search.system.MenuBar(window);
  if (bar == 0) return {};
  (void)items.Send(window, platform::msg::kInitMenu, bar, 0);
  const std::vector<std::u16string> parts = ItemPath(search.wanted);
  Hit hit;
  if (parts.size() == 1) {
    hit = FindCommand(search, MenuTree(items, bar), parts[0]);
  } else {
    std::uintptr_t menu = bar;
    for (std::size_t level = 0; level + 1 < parts.size() && menu != 0; ++level) {
      std::uintptr_t next = 0;
      for (const MenuEntry& entry : LevelOf(items, menu)) {
        if (entry.item.submenu != 0 && CaptionMatches(entry.item.text, parts[level], search.Partial(), true)) {
          next = entry.item.submenu;
          // A submenu fills itself when it is about to open.
          (void)items.Send(window, platform::msg::kInitMenuPopup, next, entry.position);
          break;
        }
      }
      menu = next;
    }
    if (menu != 0) hit = FindCommand(search, LevelOf(items, menu), parts.back());
  }
  if (!hit.found) return {};
  if (!search.Has(kind::kBack)) search.Activate();
  if (hit.entry.menu != bar) {
    (void)items.Send(window, platform::msg::kInitMenuPopup, hit.entry.menu, hit.entry.position);
  }
  search.engine.PumpMessages(2);
  const int checked = IsChecked(hit.entry.item) ? 1 : 0;
  if (search.CheckMode()) return {true, checked};
  // An item already in the wanted check state is left alone, and counts as not found.
  if (checked == (search.request.check != 0 ? 1 : 0)) return {};
  search.system.Post(window, platform::msg::kCommand, hit.entry.item.id, 0);
  return {true, checked};
}

ItemOutcome ClickMenuBarItem(ItemSearch& search) {
  const WindowHandle window = search.request.window;
  const std::uintptr_t bar = search.system.MenuBar(window);
  if (bar == 0) return {};
  std::int64_t matches = 0;
  for (const MenuEntry& entry : LevelOf(search.items, bar)) {
    if (entry.item.separator || !search.Matches(entry.item.text, true)) continue;
    ++matches;
    if (search.request.n >= 1 && matches != search.request.n) continue;
    // A check-state query of the toolbar kind answers "found", like a button.
    if (search.CheckMode()) return {true, -1};
    const int checked = IsChecked(entry.item) ? 1 : 0;
    // A greyed item, or one already in the wanted state, ends the search.
    if (!Usable(entry.item) || checked == (search.request.check != 0 ? 1 : 0)) return {};
    const std::optional<platform::WindowRect> item = search.items.MenuBarItemRect(window, bar, entry.position);
    if (!item) return {};
    search.Activate();
    // A window partly off the desktop is moved until the item can be clicked.
    const platform::DesktopBounds desktop = search.input.Device().VirtualDesktop();
    const int dx = ShiftInto(item->left, item->right, desktop.left, desktop.left + desktop.width);
    const int dy = ShiftInto(item->top, item->bottom, desktop.top, desktop.top + desktop.height);
    if (dx != 0 || dy != 0) {
      const platform::WindowRect frame = search.system.Rect(window);
      search.system.Place(window, {frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy}, true, false);
    }
    ClickWithRealMouse(search.engine, kind::kLeftClick,
                       {(item->left + item->right) / 2 + dx, (item->top + item->bottom) / 2 + dy});
    return {true, checked};
  }
  return {};
}

}  // namespace kobu
