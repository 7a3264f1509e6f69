// CLKITEM on list boxes (single and multiple selection), combo boxes and
// colour boxes: the entry is selected and the control is made to report the
// change itself (the arrow-key nudge), then the selection is read back.

#include <algorithm>
#include <vector>

#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::uint32_t kMultipleSelection = 0x0008 | 0x0800;  // LBS_MULTIPLESEL, LBS_EXTENDEDSEL
constexpr std::uint32_t kRedrawClassStyles = 0x0001 | 0x0002;  // CS_VREDRAW, CS_HREDRAW
constexpr int kTries = 3;
constexpr int kVirtualReturn = 0x0D;

// The index of the entry to act on: the n-th match with CLK_OFTHIS, else the first.
int FindEntry(ItemSearch& search, const std::vector<std::u16string>& entries) {
  std::int64_t matches = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!search.Matches(entries[i], false)) continue;
    ++matches;
    if (!search.Has(kind::kOfThis) || search.request.n < 1 || matches == search.request.n) return static_cast<int>(i);
  }
  return -1;
}

// Scrolls the entry to the top and moves the cursor to / clicks on its row.
void EntryClick(ItemSearch& search, WindowHandle list, int index) {
  platform::ControlItems& items = search.items;
  (void)items.Send(list, platform::msg::kListSetTopIndex, static_cast<std::uintptr_t>(index), 0);
  const auto top = static_cast<int>(items.Send(list, platform::msg::kListGetTopIndex, 0, 0).value_or(0));
  const auto height = static_cast<int>(items.Send(list, platform::msg::kListGetItemHeight, 0, 0).value_or(0));
  const int y = (index - top) * height + height / 2;
  if (search.Has(kind::kMouseMove)) search.CursorToClient(list, 4, y);
  if (search.Clicks()) search.PostClick(list, 4, y);
}

bool SelectedNow(ItemSearch& search, WindowHandle list, std::uint32_t getMessage, int index) {
  return search.items.Send(list, getMessage, 0, 0).value_or(-1) == index;
}

ItemOutcome SingleList(ItemSearch& search, const Control& list, int index) {
  if (search.CheckMode()) return {true, -1};
  search.Activate();
  if (search.Has(kind::kMouseMove) || search.Clicks()) EntryClick(search, list.handle, index);
  if (search.Clicks()) return {true, -1};
  for (int attempt = 0; attempt < kTries; ++attempt) {
    (void)search.items.Send(list.handle, platform::msg::kListSetCurSel, static_cast<std::uintptr_t>(index), 0);
    search.Nudge(list.handle, index == 0);
    if (SelectedNow(search, list.handle, platform::msg::kListGetCurSel, index)) return {true, -1};
    search.Pause(50, 20);
  }
  return {};
}

ItemOutcome MultipleList(ItemSearch& search, const Control& list, const std::vector<std::u16string>& entries) {
  std::vector<std::u16string> names;
  std::u16string rest = search.request.name;
  while (true) {
    const std::size_t tab = rest.find(u'\t');
    std::u16string name = WantedName(rest.substr(0, tab), search.Partial());
    if (!name.empty()) names.push_back(std::move(name));
    if (tab == std::u16string::npos) break;
    rest.erase(0, tab + 1);
  }
  if (names.empty()) return {};
  platform::ControlItems& items = search.items;
  std::size_t selected = 0;
  int last = -1;
  for (std::size_t i = 0; i < entries.size() && selected < names.size(); ++i) {
    const bool wanted = std::ranges::any_of(
        names, [&](const std::u16string& name) { return CaptionMatches(entries[i], name, search.Partial(), false); });
    if (!wanted) continue;
    if (search.CheckMode()) return {true, -1};
    const auto index = static_cast<std::intptr_t>(i);
    if (selected == 0) {
      (void)items.Send(list.handle, platform::msg::kListSetSel, 0, -1);
      if (names.size() == 1) (void)items.Send(list.handle, platform::msg::kListSetCaretIndex, i, 0);
    }
    (void)items.Send(list.handle, platform::msg::kListSetSel, 1, index);
    ++selected;
    last = static_cast<int>(i);
  }
  if (selected != names.size()) return {};
  search.Activate();
  if (search.Has(kind::kMouseMove) || search.Clicks()) EntryClick(search, list.handle, last);
  return {true, -1};
}

ItemOutcome ComboBox(ItemSearch& search, const Control& combo, int index) {
  if (search.CheckMode()) return {true, -1};
  platform::ControlItems& items = search.items;
  platform::WindowSystem& system = search.system;
  platform::InputDevice& device = search.input.Device();
  search.Activate();
  const platform::WindowRect rect = system.Rect(combo.handle);
  if (search.Has(kind::kMouseMove)) {
    (void)device.MoveCursor(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  }
  const platform::ScreenPosition cursor = device.Cursor();
  if (search.Has(kind::kBack)) {
    // Off the control, so the pointer does not pick another entry of the open list.
    const platform::DesktopBounds desktop = device.VirtualDesktop();
    const bool nearRightEdge = rect.right > desktop.left + desktop.width - 10;
    (void)device.MoveCursor(nearRightEdge ? rect.left - 4 : rect.right + 4, rect.top + rect.Height() / 2);
  }
  const bool opened = (items.ClassStyle(combo.handle) & kRedrawClassStyles) != 0;
  if (opened) {
    (void)items.Send(combo.handle, platform::msg::kComboShowDropDown, 1, 0);
    search.engine.PumpMessages(20);
  }
  bool done = false;
  for (int attempt = 0; attempt < kTries && !done; ++attempt) {
    if (attempt > 0) search.Pause(100, 20);
    (void)items.Send(combo.handle, platform::msg::kComboSetCurSel, static_cast<std::uintptr_t>(index), 0);
    search.Nudge(combo.handle, index == 0);
    done = SelectedNow(search, combo.handle, platform::msg::kComboGetCurSel, index);
  }
  if (!done && opened) (void)items.Send(combo.handle, platform::msg::kComboShowDropDown, 0, 0);
  if (done && opened) search.SendKey(combo.handle, kVirtualReturn);
  if (search.Has(kind::kBack)) (void)device.MoveCursor(cursor.x, cursor.y);
  return {done, -1};
}

}  // namespace

ItemOutcome SearchLists(ItemSearch& search) {
  std::int64_t listNumber = 0;
  for (const Control& list : search.Controls(kind::kList)) {
    ++listNumber;
    if (!search.Has(kind::kOfThis) && search.request.n >= 1 && listNumber != search.request.n) continue;
    const std::vector<std::u16string> entries = ListEntries(search.items, list);
    ItemOutcome outcome;
    if (IsComboClass(list.realClass)) {
      const int index = FindEntry(search, entries);
      if (index >= 0) outcome = ComboBox(search, list, index);
    } else if (search.items.Style(list.handle) & kMultipleSelection) {
      outcome = MultipleList(search, list, entries);
    } else {
      const int index = FindEntry(search, entries);
      if (index >= 0) outcome = SingleList(search, list, index);
    }
    if (outcome.found || search.engine.StopLevel > 0) return outcome;
  }
  return {};
}

}  // namespace kobu
