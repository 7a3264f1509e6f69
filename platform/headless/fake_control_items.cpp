/*
 * Answers control queries from scripted FakeItemControl records keyed by window handle. Every
 * lookup goes through Find, which treats an unknown or hung control as absent, so queries on it
 * answer null, empty or zero. Item reads (list, tab, status and list-view text, tab rectangles) go
 * through Item, which marks a pretended buffer as held until ReleaseBuffers clears the count. Send
 * and Notify each append a text line to sent.
 */
#include "platform/headless/fake_control_items.h"

namespace kobu::platform {

FakeItemControl* FakeControlItems::Find(WindowHandle control) {
  const auto found = controls.find(control);
  return found == controls.end() || found->second.hung ? nullptr : &found->second;
}

const std::u16string* FakeControlItems::Item(WindowHandle control, int index) {
  FakeItemControl* fake = Find(control);
  // Set before the lookup and not incremented, so a failed read still leaves one buffer held, and
  // many reads before ReleaseBuffers still count as one.
  buffersHeld = 1;
  if (!fake || index < 0 || static_cast<std::size_t>(index) >= fake->items.size()) return nullptr;
  return &fake->items[static_cast<std::size_t>(index)];
}

std::optional<std::intptr_t> FakeControlItems::Send(WindowHandle control, std::uint32_t message, std::uintptr_t wParam,
                                                    std::intptr_t lParam, unsigned timeoutMs) {
  // Recorded before the lookup, so a message to an unknown or hung control still appears in sent,
  // although it answers nullopt as a timed-out send would.
  sent.push_back("send " + std::to_string(control) + " " + std::to_string(message) + " " + std::to_string(wParam) +
                 " " + std::to_string(lParam));
  FakeItemControl* fake = Find(control);
  if (!fake) return std::nullopt;
  const auto count = static_cast<std::intptr_t>(fake->items.size());
  const auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  // Keeps selected as long as items, so a test may script entries without a selection; new slots
  // start unselected.
  fake->selected.resize(fake->items.size());
  switch (message) {
    case msg::kButtonGetCheck:
      return fake->check;
    case msg::kListGetCount:
    case msg::kComboGetCount:
    case msg::kTabGetItemCount:
    case msg::kStatusGetParts:
      return count;
    case msg::kListGetSel:
      // An out-of-range index reads as unselected: with 3 entries, index 7 answers 0.
      return index >= 0 && index < count && fake->selected[static_cast<std::size_t>(index)] ? 1 : 0;
    case msg::kListSetSel:
      // lParam names the entry to change, or -1 for every entry; a nonzero wParam selects. For
      // example, wParam 1 with lParam -1 on three entries selects all three, while an lParam past
      // the end changes nothing.
      for (std::intptr_t i = 0; i < count; ++i) {
        if (lParam == -1 || lParam == i) fake->selected[static_cast<std::size_t>(i)] = wParam != 0;
      }
      return 0;
    case msg::kListGetSelCount: {
      std::intptr_t selected = 0;
      for (const bool on : fake->selected) selected += on ? 1 : 0;
      return selected;
    }
    case msg::kListGetCurSel:
    case msg::kComboGetCurSel:
    case msg::kTabGetCurSel:
      return fake->current;
    case msg::kListSetCurSel:
    case msg::kComboSetCurSel:
    case msg::kTabSetCurSel:
      // An index at or past the count clears the selection: with 3 entries, 5 gives -1 and 2 gives
      // 2. A negative index is stored unchanged.
      fake->current = index < count ? index : -1;
      return fake->current;
    case msg::kTrackGetPos:
      return fake->position;
    case msg::kTrackSetPos:
      fake->position = static_cast<int>(lParam);
      return 0;
    default:
      return 0;
  }
}

std::uint32_t FakeControlItems::Style(WindowHandle window) {
  FakeItemControl* fake = Find(window);
  return fake ? fake->style : 0;
}

std::u16string FakeControlItems::WholeText(WindowHandle window, std::size_t maxChars) {
  FakeItemControl* fake = Find(window);
  return fake ? fake->text.substr(0, maxChars) : std::u16string();
}

std::u16string FakeControlItems::ListItemText(WindowHandle list, bool combo, int index, std::size_t maxChars) {
  const std::u16string* item = Item(list, index);
  return item ? item->substr(0, maxChars) : std::u16string();
}

std::u16string FakeControlItems::TabText(WindowHandle tabs, int index) {
  const std::u16string* item = Item(tabs, index);
  return item ? *item : std::u16string();
}

std::optional<WindowRect> FakeControlItems::TabRect(WindowHandle tabs, int index) {
  if (!Item(tabs, index)) return std::nullopt;
  // Tabs are laid out 50 wide and 20 tall from the left edge, so index 2 gives {100, 0, 148, 20}.
  return WindowRect{index * 50, 0, index * 50 + 48, 20};
}

void FakeControlItems::Notify(WindowHandle owner, WindowHandle control, int code) {
  buffersHeld = 1;
  sent.push_back("notify " + std::to_string(owner) + " " + std::to_string(control) + " " + std::to_string(code));
}

std::u16string FakeControlItems::ListViewText(WindowHandle listView, int row, int column, std::size_t maxChars) {
  const std::u16string* item = Item(listView, row);
  return item && column == 0 ? item->substr(0, maxChars) : std::u16string();
}

bool FakeControlItems::SetListViewState(WindowHandle listView, int row, std::uint32_t state, std::uint32_t mask) {
  buffersHeld = 1;
  // Changes no state and ignores row, state and mask; it only reports whether the control can be
  // found.
  return Find(listView) != nullptr;
}

std::u16string FakeControlItems::StatusText(WindowHandle statusBar, int part) {
  const std::u16string* item = Item(statusBar, part);
  return item ? *item : std::u16string();
}

std::optional<int> FakeControlItems::ScrollPosition(WindowHandle window, ScrollBar bar) {
  FakeItemControl* fake = Find(window);
  if (!fake) return std::nullopt;
  return fake->position;
}

void FakeControlItems::SetScrollPosition(WindowHandle window, ScrollBar bar, int position) {
  if (FakeItemControl* fake = Find(window)) fake->position = position;
}

std::vector<MenuItem> FakeControlItems::MenuItems(std::uintptr_t menu) {
  const auto found = menus.find(menu);
  return found == menus.end() ? std::vector<MenuItem>() : found->second;
}

ControlItems::EnumerationFacts FakeControlItems::FactsForEnumeration(WindowHandle window) {
  if (!desktop || !desktop->IsWindow(window)) return {};
  // One atom per class name and real class, as a registered class has.
  const std::u16string key = desktop->ClassName(window) + u'\n' + desktop->RealClassName(window);
  // try_emplace keeps the first atom given to a key. Each new class pair therefore takes the next
  // number from 0xC000 in order of first sight (0xC000, 0xC001, ...), and a repeated pair gets the
  // same number back.
  const auto atom = classAtoms_.try_emplace(key, static_cast<std::uint32_t>(0xC000 + classAtoms_.size())).first;
  return {desktop->HasVisibleStyle(window), desktop->IsEnabled(window), atom->second};
}

std::optional<WindowRect> FakeControlItems::MenuBarItemRect(WindowHandle window, std::uintptr_t bar, int position) {
  const auto found = menuBarRects.find({bar, position});
  if (found == menuBarRects.end()) return std::nullopt;
  return found->second;
}

}  // namespace kobu::platform
