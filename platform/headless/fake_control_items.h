#pragma once
// Scripted control items for the native build and the tests: a control is a
// record of its entries, selection and check state, and answers the few
// messages the item searches send about them. Every message sent is
// recorded ("send <control> <message> <wParam> <lParam>"), and the fake
// counts the cross-process buffers it pretends to hold.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/control_items.h"
#include "platform/headless/fake_window_system.h"

namespace kobu::platform {

struct FakeItemControl {
  int check = 0;  // BM_GETCHECK
  std::uint32_t style = 0;
  std::u16string text;                // the whole window text
  std::vector<std::u16string> items;  // entries, tabs, status-bar parts
  std::vector<bool> selected;         // list-box selection (multi-selection boxes)
  int current = -1;                   // current selection
  int position = 0;                   // track bar
  bool hung = false;                  // every message times out
};

class FakeControlItems final : public ControlItems {
 public:
  std::map<WindowHandle, FakeItemControl> controls;
  std::vector<std::string> sent;
  int buffersHeld = 0;  // taken since the last ReleaseBuffers

  std::optional<std::intptr_t> Send(WindowHandle control, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam, unsigned timeoutMs) override;
  std::uint32_t Style(WindowHandle window) override;
  std::uint32_t ClassStyle(WindowHandle window) override { return 0; }
  int ControlId(WindowHandle window) override { return static_cast<int>(window & 0xFFFF); }
  EnumerationFacts FactsForEnumeration(WindowHandle window) override;
  std::u16string WholeText(WindowHandle window, std::size_t maxChars) override;

  std::u16string ListItemText(WindowHandle list, bool combo, int index, std::size_t maxChars) override;
  std::u16string TabText(WindowHandle tabs, int index) override;
  std::optional<WindowRect> TabRect(WindowHandle tabs, int index) override;
  void Notify(WindowHandle owner, WindowHandle control, int code) override;
  std::uintptr_t TreeItem(WindowHandle tree, TreeRelation relation, std::uintptr_t item) override { return 0; }
  std::u16string TreeText(WindowHandle tree, std::uintptr_t item) override { return {}; }
  std::uint32_t TreeState(WindowHandle tree, std::uintptr_t item) override { return 0; }
  std::optional<WindowRect> TreeTextRect(WindowHandle tree, std::uintptr_t item) override { return std::nullopt; }
  std::u16string ListViewText(WindowHandle listView, int row, int column, std::size_t maxChars) override;
  bool SetListViewState(WindowHandle listView, int row, std::uint32_t state, std::uint32_t mask) override;
  std::optional<ScreenPosition> ListViewPosition(WindowHandle listView, int row) override { return std::nullopt; }
  std::optional<ToolbarButton> ToolbarButtonAt(WindowHandle toolbar, int index) override { return std::nullopt; }
  std::u16string ToolbarText(WindowHandle toolbar, int command) override { return {}; }
  std::optional<WindowRect> ToolbarRect(WindowHandle toolbar, int index) override { return std::nullopt; }
  std::u16string StatusText(WindowHandle statusBar, int part) override;

  std::optional<int> ScrollPosition(WindowHandle window, ScrollBar bar) override;
  void SetScrollPosition(WindowHandle window, ScrollBar bar, int position) override;
  std::vector<MenuItem> MenuItems(std::uintptr_t menu) override;
  std::optional<WindowRect> MenuBarItemRect(WindowHandle window, std::uintptr_t bar, int position) override;
  void LockDrawing(WindowHandle window, bool lock) override {}
  void ReleaseBuffers() override { buffersHeld = 0; }

  // The scripted desktop whose windows these controls are (their visible and
  // enabled states and classes); none: no window is visible.
  FakeWindowSystem* desktop = nullptr;

  // Menus by handle, for the menu walk.
  std::map<std::uintptr_t, std::vector<MenuItem>> menus;
  // Screen rectangles of menu-bar items by (bar, position).
  std::map<std::pair<std::uintptr_t, int>, WindowRect> menuBarRects;

 private:
  FakeItemControl* Find(WindowHandle control);
  std::map<std::u16string, std::uint32_t> classAtoms_;  // class and real class -> atom
  // An item of a control, through the pretended buffer.
  const std::u16string* Item(WindowHandle control, int index);
};

}  // namespace kobu::platform
