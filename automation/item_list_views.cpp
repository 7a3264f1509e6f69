// CLKITEM on list views: rows by the text of their first column that has any
// text; the matching rows (or the n-th of them) end selected and focused,
// the others cleared, and the control reports the change itself.

#include <algorithm>
#include <vector>

#include "automation/accessible_items.h"
#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr int kMostColumns = 8;
constexpr std::uint32_t kSelectedAndFocused = 0x0003;  // LVIS_FOCUSED | LVIS_SELECTED
constexpr std::uint32_t kStateImageMask = 0xF000;      // LVIS_STATEIMAGEMASK
constexpr int kVirtualControl = 0x11;
constexpr int kVirtualSpace = 0x20;
constexpr int kVirtualReturn = 0x0D;

// The texts of the first column (of up to eight) in which some row has text.
std::vector<std::u16string> RowTexts(platform::ControlItems& items, WindowHandle listView, int rows) {
  std::vector<std::u16string> texts(static_cast<std::size_t>(rows));
  for (int column = 0; column < kMostColumns; ++column) {
    bool any = false;
    for (int row = 0; row < rows; ++row) {
      texts[static_cast<std::size_t>(row)] = items.ListViewText(listView, row, column, kListEntryChars);
      any = any || !texts[static_cast<std::size_t>(row)].empty();
    }
    if (any) return texts;
  }
  return texts;
}

int CheckStateOf(platform::ControlItems& items, WindowHandle listView, int row) {
  const std::intptr_t state =
      items.Send(listView, platform::msg::kListViewGetItemState, static_cast<std::uintptr_t>(row), kStateImageMask)
          .value_or(0);
  return static_cast<int>((static_cast<std::uint32_t>(state) & kStateImageMask) >> 12) - 1;
}

}  // namespace

ItemOutcome SearchListViews(ItemSearch& search) {
  const bool target64 = search.Target64();
  platform::ControlItems& items = search.items;
  std::int64_t matches = 0;
  for (const Control& listView : search.Controls(kind::kListView)) {
    if (target64) {
      const AccessibleControlHit hit =
          search.accessible.SearchControl(search.engine, listView.handle, search.request.kind, search.request.window,
                                          search.request.n, matches, search.wanted, search.request.check);
      if (hit.found) return {true, hit.state};
    }
    const int rows = ListViewRowCount(items, listView.handle);
    const std::vector<std::u16string> texts = RowTexts(items, listView.handle, rows);
    std::vector<int> chosen;
    for (int row = 0; row < rows; ++row) {
      if (!search.Matches(texts[static_cast<std::size_t>(row)], false)) continue;
      ++matches;
      if (search.request.n <= 0 || matches == search.request.n) chosen.push_back(row);
    }
    if (chosen.empty()) continue;
    const int last = chosen.back();
    // A query reads the state and changes nothing.
    if (search.CheckMode()) return {true, CheckStateOf(items, listView.handle, last) == 1 ? 1 : 0};
    search.Activate();
    search.Focus(listView.handle);
    // While the user holds CTRL, rows that do not match keep their state.
    const bool userHoldsControl = (search.input.Device().AsyncKeyState(kVirtualControl) & platform::kKeyDownBit) != 0;
    for (int row = 0; row < rows; ++row) {
      const bool pick = std::ranges::find(chosen, row) != chosen.end();
      if (pick || !userHoldsControl) {
        (void)items.SetListViewState(listView.handle, row, pick ? kSelectedAndFocused : 0, kSelectedAndFocused);
      }
    }
    const std::optional<platform::ScreenPosition> first = items.ListViewPosition(listView.handle, 0);
    const std::optional<platform::ScreenPosition> place = items.ListViewPosition(listView.handle, last);
    search.Nudge(listView.handle, last == 0 || (first && place && first->y == place->y));
    const int checkState = CheckStateOf(items, listView.handle, last);
    const platform::ScreenPosition at = place.value_or(platform::ScreenPosition{});
    if (search.Clicks()) {
      search.PostClick(listView.handle, at.x + 4, at.y + 4);
    } else if (checkState >= 0 && checkState != (search.request.check != 0 ? 1 : 0)) {
      search.SendKey(listView.handle, kVirtualSpace);
    } else if (checkState < 0 && search.request.check > 0) {
      search.SendKey(listView.handle, kVirtualReturn);
    }
    if (search.Has(kind::kMouseMove)) search.CursorToClient(listView.handle, at.x + 5, at.y + 5);
    return {true, checkState};
  }
  return {};
}

}  // namespace kobu
