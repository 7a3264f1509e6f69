// CLKITEM on tab controls: the tab is selected with the notifications its
// owner expects (changing, then changed), and the selection is read back.

#include "automation/accessible_items.h"
#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr int kSelectionChanging = -552;  // TCN_SELCHANGING
constexpr int kSelectionChanged = -551;   // TCN_SELCHANGE

ItemOutcome SelectTab(ItemSearch& search, WindowHandle tabs, int index) {
  if (search.CheckMode()) return {true, -1};
  search.Activate();
  platform::ControlItems& items = search.items;
  // The notifications go to the control's parent, which handles them.
  WindowHandle owner = search.system.Parent(tabs);
  if (owner == kNoWindow) owner = search.request.window;
  items.Notify(owner, tabs, kSelectionChanging);
  search.engine.PumpMessages(20);
  (void)items.Send(tabs, platform::msg::kTabSetCurFocus, static_cast<std::uintptr_t>(index), 0);
  (void)items.Send(tabs, platform::msg::kTabSetCurSel, static_cast<std::uintptr_t>(index), 0);
  items.Notify(owner, tabs, kSelectionChanged);
  search.engine.PumpMessages(20);
  if (items.Send(tabs, platform::msg::kTabGetCurSel, 0, 0).value_or(-1) != index) return {};
  if (search.Has(kind::kMouseMove) || search.Clicks()) {
    if (const std::optional<platform::WindowRect> rect = items.TabRect(tabs, index)) {
      if (search.Has(kind::kMouseMove)) {
        search.CursorToClient(tabs, (rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
      }
      if (search.Clicks()) search.PostClick(tabs, rect->left, rect->top);
    }
  }
  return {true, -1};
}

}  // namespace

ItemOutcome SearchTabs(ItemSearch& search) {
  const bool target64 = search.Target64();
  std::int64_t matches = 0;
  for (const Control& tabs : search.Controls(kind::kTab)) {
    if (target64) {
      // The accessible tab items first; the control's own items when they are not exposed.
      const AccessibleControlHit hit =
          search.accessible.SearchControl(search.engine, tabs.handle, search.request.kind, search.request.window,
                                          search.request.n, matches, search.wanted, search.request.check);
      if (hit.found) return {true, hit.state};
      if (hit.matchesSeen > 0) {
        matches = hit.matchesSeen;
        continue;
      }
    }
    const std::vector<std::u16string> texts = TabTexts(search.items, tabs.handle);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!search.Matches(texts[i], true)) continue;
      ++matches;
      if (search.request.n >= 1 && matches != search.request.n) continue;
      const ItemOutcome outcome = SelectTab(search, tabs.handle, static_cast<int>(i));
      if (outcome.found) return outcome;
    }
  }
  return {};
}

}  // namespace kobu
