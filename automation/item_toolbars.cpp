// CLKITEM on toolbar buttons by their text: the button is made the hot item
// and clicked unless its pressed or checked state is already the wanted one.
// When no button has the text, the menu bar's items are tried.

#include <vector>

#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "automation/window_list.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uint8_t kCheckedOrPressed = 0x01 | 0x02;  // TBSTATE_CHECKED, TBSTATE_PRESSED

ItemOutcome ActOnButton(ItemSearch& search, WindowHandle toolbar, const ToolbarEntry& entry, bool tray) {
  platform::ControlItems& items = search.items;
  const auto command = static_cast<std::uintptr_t>(entry.button.command);
  if (tray) (void)items.Send(toolbar, platform::msg::kToolbarHideButton, command, 0);
  if (search.CheckMode()) return {true, -1};
  search.Focus(toolbar);
  (void)items.Send(toolbar, platform::msg::kToolbarSetHotItem, static_cast<std::uintptr_t>(entry.index), 0);
  const platform::WindowRect rect = items.ToolbarRect(toolbar, entry.index).value_or(platform::WindowRect{});
  if (search.Has(kind::kMouseMove)) {
    search.CursorToClient(toolbar, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  if (search.Clicks()) {
    search.PostClick(toolbar, rect.left, rect.top);
    return {true, -1};
  }
  const int down = (entry.button.state & kCheckedOrPressed) ? 1 : 0;
  if (down == (search.request.check != 0 ? 1 : 0)) {
    search.Pause(20, 20);
    (void)items.Send(toolbar, platform::msg::kToolbarSetHotItem, static_cast<std::uintptr_t>(entry.index), 0);
    return {true, -1};
  }
  search.PostClick(toolbar, rect.left, rect.top);
  if (search.request.check == 0) {
    const std::intptr_t state = items.Send(toolbar, platform::msg::kToolbarGetState, command, 0).value_or(0);
    (void)items.Send(toolbar, platform::msg::kToolbarSetState, command,
                     state & ~static_cast<std::intptr_t>(kCheckedOrPressed));
  }
  return {true, -1};
}

}  // namespace

ItemOutcome SearchToolbars(ItemSearch& search) {
  const bool tray = UpperCased(search.system.ClassName(search.request.window)) == u"SHELL_TRAYWND";
  std::int64_t matches = 0;
  for (const Control& toolbar : search.Controls(kind::kToolbar)) {
    for (const ToolbarEntry& entry : ToolbarEntries(search.items, toolbar.handle, tray)) {
      if (!search.Matches(entry.text, true)) continue;
      ++matches;
      if (search.request.n >= 1 && matches != search.request.n) continue;
      return ActOnButton(search, toolbar.handle, entry, tray);
    }
  }
  // No button has the text: the menu bar's own items are tried, as a person
  // would look there next.
  return matches == 0 ? ClickMenuBarItem(search) : ItemOutcome{};
}

}  // namespace kobu
