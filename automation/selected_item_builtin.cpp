// GETSLCTLST: the current selection of the n-th list, combo box, tree or
// list view: entry texts (joined by TAB) or the selected node's path.

#include <algorithm>
#include <vector>

#include "automation/control_item_state.h"
#include "automation/item_builtins.h"
#include "automation/item_reading.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// Only these kinds are counted when choosing the n-th control, so n counts lists, combo boxes,
// trees and list views together.
constexpr std::uint32_t kSelectedKinds = kind::kList | kind::kTree | kind::kListView;
constexpr std::intptr_t kNextSelected = 0x0002;  // LVNI_SELECTED
// This bounds the walk up the tree, so a parent chain that never reaches 0 cannot loop forever.
constexpr std::size_t kMostDepth = 1000;

std::u16string Joined(const std::vector<std::u16string>& texts, std::u16string_view separator) {
  std::u16string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Separators go only between entries; an empty vector gives an empty string.
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

std::u16string ListSelection(platform::ControlItems& items, const Control& list) {
  const std::vector<std::u16string> entries = ListEntries(items, list);
  const bool combo = IsComboClass(list.realClass);
  // A failed send counts as -1, meaning no current entry.
  const std::intptr_t current =
      items.Send(list.handle, combo ? platform::msg::kComboGetCurSel : platform::msg::kListGetCurSel, 0, 0)
          .value_or(-1);
  std::vector<std::u16string> selected;
  // A count of zero or more marks a multiple-selection box. A failed send or a negative count
  // falls back to the current index.
  if (!combo && items.Send(list.handle, platform::msg::kListGetSelCount, 0, 0).value_or(-1) >= 0) {
    // A multiple-selection box: every selected entry.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (items.Send(list.handle, platform::msg::kListGetSel, i, 0).value_or(0) > 0) selected.push_back(entries[i]);
    }
  } else if (current >= 0 && static_cast<std::size_t>(current) < entries.size()) {
    selected.push_back(entries[static_cast<std::size_t>(current)]);
  }
  return Joined(selected, u"\t");
}

std::u16string ListViewSelection(platform::ControlItems& items, WindowHandle listView, int column) {
  std::vector<std::u16string> selected;
  std::intptr_t row = -1;
  // The search starts from row -1, which asks for the first selected row. Each answer becomes the
  // start of the next search, up to kMostItems rows.
  while (selected.size() < kMostItems) {
    const std::intptr_t next =
        items.Send(listView, platform::msg::kListViewGetNextItem, static_cast<std::uintptr_t>(row), kNextSelected)
            .value_or(-1);
    // An answer that does not move forward ends the loop, so a control that repeats a row cannot
    // spin.
    if (next < 0 || next <= row) break;
    row = next;
    selected.push_back(items.ListViewText(listView, static_cast<int>(row), column, kListEntryChars));
  }
  return Joined(selected, u"\t");
}

std::u16string TreeSelection(platform::ControlItems& items, WindowHandle tree) {
  std::vector<std::u16string> path;
  // The walk starts at the caret node and climbs to its parents, inserting each text at the front.
  // A leaf under two ancestors reads root\child\leaf.
  std::uintptr_t node = items.TreeItem(tree, platform::TreeRelation::Caret, 0);
  while (node != 0 && path.size() < kMostDepth) {
    path.insert(path.begin(), TreeNodeText(items, tree, node));
    node = items.TreeItem(tree, platform::TreeRelation::Parent, node);
  }
  return Joined(path, u"\\");
}

}  // namespace

void BuiltinGetSelectedItem(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  call.result = ScriptValue::Wide(u"");
  // An ID of 0 or below means no window, and the result stays empty.
  const WindowHandle window = args.Integers[0] > 0 ? WindowsOf(engine).IdToHandle(args.Integers[0]) : kNoWindow;
  if (window == kNoWindow) return;
  platform::ControlItems& items = ControlItemsOf(engine).Items();
  const BufferRelease release(items);
  const std::vector<Control> controls = EnumControls(WindowsOf(engine), items, window, kSelectedKinds);
  // An n below 1 means the first control; an n past the last control returns an empty result.
  const std::int64_t n = args.Integers[1] < 1 ? 1 : args.Integers[1];
  if (n > static_cast<std::int64_t>(controls.size())) return;
  const Control& control = controls[static_cast<std::size_t>(n - 1)];
  // The column is clamped to 0..255 and is used only for list views.
  const int column = static_cast<int>(std::clamp<std::int64_t>(args.Integers[2], 0, 255));
  // A class that counts as both a tree and a list view is read as a tree.
  const std::uint32_t kinds = KindsOfClass(control.realClass, {}, kSelectedKinds);
  if (kinds & kind::kTree) {
    call.result = ScriptValue::Wide(TreeSelection(items, control.handle));
  } else if (kinds & kind::kListView) {
    call.result = ScriptValue::Wide(ListViewSelection(items, control.handle, column));
  } else {
    call.result = ScriptValue::Wide(ListSelection(items, control));
  }
}

}  // namespace kobu
