// GETITEM: the item texts of a window's controls of the kinds asked for,
// into ALL_ITEM_LIST.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "automation/accessible_items.h"
#include "automation/control_item_state.h"
#include "automation/item_builtins.h"
#include "automation/item_reading.h"
#include "automation/window_list.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// OR'd into every enumeration mask unless the fifth argument is non-zero, in which case the mask
// carries only the kind bits.
constexpr std::uint32_t kIncludeDisabled = 33554432;  // an include-disabled bit without a kind
// An n above this lists nothing from list views or lists.
constexpr std::int64_t kMostControlNumber = 99;
constexpr std::size_t kControlTextChars = 65001;

// State shared by every listing step; each step appends to texts, so the result keeps kSteps order
// and, within a step, control order.
struct Listing {
  TUScript& engine;
  WindowIdTable& windows;
  platform::ControlItems& items;
  AccessibleItems& accessible;
  WindowHandle window;
  std::int64_t n;
  int column;
  std::uint32_t enumeration;  // kIncludeDisabled or 0
  std::vector<std::u16string> texts;

  std::vector<Control> Controls(std::uint32_t mask) const {
    return EnumControls(windows, items, window, mask | enumeration);
  }
  // The n-th control of the kind, if any.
  std::optional<Control> Nth(std::uint32_t mask) const {
    const std::vector<Control> controls = Controls(mask);
    // n is at least 1 (see BuiltinGetItem), so n - 1 indexes the n-th control counted from 1; an n
    // past the count gives nullopt.
    if (n > static_cast<std::int64_t>(controls.size())) return std::nullopt;
    return controls[static_cast<std::size_t>(n - 1)];
  }
  // Decided by the bitness of the process that owns the target window.
  bool Target64() const {
    platform::WindowSystem& system = windows.System();
    return system.IsProcess64Bit(system.ProcessId(window));
  }
  // For 64-bit programs the accessible listing comes first; true when it gave texts.
  bool ListedAccessibly(std::uint32_t kindBit) {
    // Any other program, or an empty accessible result, falls back to the control-based listing.
    if (!Target64()) return false;
    std::vector<std::u16string> listed = accessible.List(engine, window, kindBit);
    if (listed.empty()) return false;
    for (std::u16string& text : listed) texts.push_back(std::move(text));
    return true;
  }
};

void ListButtons(Listing& listing) {
  for (const Control& button : listing.Controls(kind::kButton)) {
    listing.texts.push_back(NormalizeCaption(listing.windows.System().Text(button.handle)));
  }
}

// Unless the accessible listing answered, the texts of every tab control are listed, not only the
// n-th.
void ListTabs(Listing& listing) {
  if (listing.ListedAccessibly(kind::kTab)) return;
  for (const Control& tabs : listing.Controls(kind::kTab)) {
    for (std::u16string& text : TabTexts(listing.items, tabs.handle)) listing.texts.push_back(std::move(text));
  }
}

// The bar is sent an init-menu message before its tree is read; separators are skipped and every
// other entry of the whole tree gives a text.
void ListMenu(Listing& listing) {
  const std::uintptr_t bar = listing.windows.System().MenuBar(listing.window);
  if (bar == 0) return;
  (void)listing.items.Send(listing.window, platform::msg::kInitMenu, bar, 0);
  for (MenuEntry& entry : MenuTree(listing.items, bar)) {
    if (!entry.item.separator) listing.texts.push_back(NormalizeCaption(entry.item.text));
  }
}

// Only the n-th tree view is read, one text for each node TreeNodes returns for it.
void ListTree(Listing& listing) {
  if (listing.ListedAccessibly(kind::kTree)) return;
  const std::optional<Control> tree = listing.Nth(kind::kTree);
  if (!tree) return;
  for (const TreeNode& node : TreeNodes(listing.items, tree->handle, 0, false)) {
    listing.texts.push_back(TreeNodeText(listing.items, tree->handle, node.item));
  }
}

void ListListView(Listing& listing) {
  if (listing.n > kMostControlNumber || listing.ListedAccessibly(kind::kListView)) return;
  const std::optional<Control> listView = listing.Nth(kind::kListView);
  if (!listView) return;
  // One text per row, taken from the column argument clamped to 0..255.
  const int rows = ListViewRowCount(listing.items, listView->handle);
  for (int row = 0; row < rows; ++row) {
    listing.texts.push_back(listing.items.ListViewText(listView->handle, row, listing.column, kListEntryChars));
  }
}

void ListLists(Listing& listing) {
  if (listing.n > kMostControlNumber) return;
  const std::optional<Control> list = listing.Nth(kind::kList);
  if (!list) return;
  for (std::u16string& entry : ListEntries(listing.items, *list)) listing.texts.push_back(std::move(entry));
}

// Whole texts, up to kControlTextChars characters each, of every control of the kind.
void ListTextsOf(Listing& listing, std::uint32_t mask) {
  for (const Control& control : listing.Controls(mask)) {
    listing.texts.push_back(listing.items.WholeText(control.handle, kControlTextChars));
  }
}

void ListEdits(Listing& listing) { ListTextsOf(listing, kind::kEdit); }
void ListStatics(Listing& listing) { ListTextsOf(listing, kind::kStatic); }

void ListStatusParts(Listing& listing) {
  for (const Control& bar : listing.Controls(kind::kStatusBar)) {
    // A failed parts query counts as no parts; at most 256 parts are read per bar.
    const std::intptr_t parts = listing.items.Send(bar.handle, platform::msg::kStatusGetParts, 0, 0).value_or(0);
    for (int part = 0; part < parts && part < 256; ++part) {
      listing.texts.push_back(listing.items.StatusText(bar.handle, part));
    }
  }
}

void ListToolbars(Listing& listing) {
  // Toolbars of a window of class SHELL_TRAYWND are read with the tray flag set.
  const bool tray = UpperCased(listing.windows.System().ClassName(listing.window)) == u"SHELL_TRAYWND";
  for (const Control& toolbar : listing.Controls(kind::kToolbar)) {
    for (ToolbarEntry& entry : ToolbarEntries(listing.items, toolbar.handle, tray)) {
      listing.texts.push_back(std::move(entry.text));
    }
  }
}

void ListAccessible(Listing& listing, std::uint32_t kindWord) {
  for (std::u16string& text : listing.accessible.List(listing.engine, listing.window, kindWord)) {
    listing.texts.push_back(std::move(text));
  }
}

// The kinds in the order their texts are appended.
struct ListStep {
  std::uint32_t bit;
  void (*list)(Listing&);
};
constexpr std::array<ListStep, 10> kSteps = {{
    {kind::kButton, ListButtons},
    {kind::kTab, ListTabs},
    {kind::kMenu, ListMenu},
    {kind::kTree, ListTree},
    {kind::kListView, ListListView},
    {kind::kList, ListLists},
    {kind::kEdit, ListEdits},
    {kind::kStatic, ListStatics},
    {kind::kStatusBar, ListStatusParts},
    {kind::kToolbar, ListToolbars},
}};

}  // namespace

void BuiltinGetItem(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  // The list is emptied and the result set to 0 before the window check, so an ID of 0 or less, or
  // one without a window, answers 0 with an empty list.
  ResetResultArray(engine, ResultArray::AllItemList);
  call.result = ScriptValue::Int32(0);
  const WindowHandle window = args.Integers[0] > 0 ? WindowsOf(engine).IdToHandle(args.Integers[0]) : kNoWindow;
  if (window == kNoWindow) return;
  ControlItemState& state = ControlItemsOf(engine);
  const BufferRelease release(state.Items());
  const auto kindWord = static_cast<std::uint32_t>(args.Integers[1]);
  // Arguments: n is raised to at least 1, the column is clamped to 0..255, and a non-zero fifth
  // argument drops the include-disabled bit.
  Listing listing{engine,
                  WindowsOf(engine),
                  state.Items(),
                  state.Accessible(),
                  window,
                  args.Integers[2] < 1 ? 1 : args.Integers[2],
                  static_cast<int>(std::clamp<std::int64_t>(args.Integers[3], 0, 255)),
                  args.ArgCount > 4 && args.Integers[4] != 0 ? 0u : kIncludeDisabled,
                  {}};
  // Each kind bit set in the kind word runs its step; a word with the button and edit bits lists
  // all buttons, then all edits.
  for (const ListStep& step : kSteps) {
    if (kindWord & step.bit) step.list(listing);
  }
  // The accessible-click and browser bits go to one accessible listing after all the steps, so
  // their texts come last.
  const std::uint32_t accessibleBits = kindWord & (kind::kAccessibleClick | kind::kBrowser);
  if (accessibleBits != 0) ListAccessible(listing, accessibleBits);
  for (const std::u16string& text : listing.texts)
    AppendResultArray(engine, ResultArray::AllItemList, ScriptValue::Wide(text));
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(listing.texts.size()));
}

}  // namespace kobu
