// CLKITEM on tree views: a node by name anywhere in the tree (or among the
// top-level nodes), or by a path of names joined by "\"; each node on the way
// is selected and expanded, so that programs that fill their trees on demand
// show the next level.

#include <vector>

#include "automation/accessible_items.h"
#include "automation/item_reading.h"
#include "automation/item_search.h"
#include "automation/window_list.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uintptr_t kSelectCaret = 9;         // TVGN_CARET
constexpr std::uint32_t kExpanded = 0x0020;        // TVIS_EXPANDED
constexpr std::uint32_t kStateImageMask = 0xF000;  // TVIS_STATEIMAGEMASK
constexpr int kVirtualAdd = 0x6B;                  // numpad "+"
constexpr int kVirtualSpace = 0x20;

void SelectNode(ItemSearch& search, WindowHandle tree, std::uintptr_t node) {
  search.WaitIdle(4000);
  (void)search.items.Send(tree, platform::msg::kTreeSelectItem, kSelectCaret, static_cast<std::intptr_t>(node));
  search.engine.PumpSlow(1);
  search.engine.PumpMessages(20);
  search.WaitIdle(4000);
}

void SelectAndExpand(ItemSearch& search, WindowHandle tree, std::uintptr_t node) {
  SelectNode(search, tree, node);
  if (search.items.TreeState(tree, node) & kExpanded) return;
  search.SendKey(tree, kVirtualAdd);
  SelectNode(search, tree, node);
}

// The matching node among nodes: the n-th when counting (matches carries the
// count across trees), else the first.
std::uintptr_t FindNode(ItemSearch& search, WindowHandle tree, const std::vector<TreeNode>& nodes,
                        const std::u16string& name, std::int64_t* matches) {
  for (const TreeNode& node : nodes) {
    if (!CaptionMatches(UpperCased(TreeNodeText(search.items, tree, node.item)), name, search.Partial(), false)) {
      continue;
    }
    if (!matches) return node.item;
    ++*matches;
    if (search.request.n < 1 || *matches == search.request.n) return node.item;
  }
  return 0;
}

// The node the path names in this tree, selected on the way; 0 when absent.
std::uintptr_t WalkPath(ItemSearch& search, WindowHandle tree, std::int64_t& matches) {
  std::vector<std::u16string> parts = ItemPath(search.wanted);
  platform::ControlItems& items = search.items;
  if (parts.size() == 1) {
    const bool topOnly = search.wanted.starts_with(u'\\');
    const std::uintptr_t node = FindNode(search, tree, TreeNodes(items, tree, 0, topOnly), parts[0], &matches);
    if (node != 0) SelectAndExpand(search, tree, node);
    return node;
  }
  std::uintptr_t node = FindNode(search, tree, TreeNodes(items, tree, 0, false), parts[0], nullptr);
  for (std::size_t level = 1; node != 0 && level < parts.size(); ++level) {
    SelectAndExpand(search, tree, node);
    search.Focus(tree);
    const bool last = level + 1 == parts.size();
    node = FindNode(search, tree, TreeNodes(items, tree, node, true), parts[level], last ? &matches : nullptr);
  }
  if (node != 0) SelectAndExpand(search, tree, node);
  return node;
}

ItemOutcome ActOnNode(ItemSearch& search, WindowHandle tree, std::uintptr_t node) {
  platform::ControlItems& items = search.items;
  const int checkState = static_cast<int>((items.TreeState(tree, node) & kStateImageMask) >> 12) - 1;
  if (search.CheckMode()) return {true, checkState == 1 ? 1 : 0};
  if (search.Has(kind::kMouseMove) || search.Clicks()) {
    (void)items.Send(tree, platform::msg::kTreeEnsureVisible, 0, static_cast<std::intptr_t>(node));
    if (const std::optional<platform::WindowRect> rect = items.TreeTextRect(tree, node)) {
      search.CursorToClient(tree, rect->left + 4, rect->top + 4);
      if (search.Clicks()) search.PostClick(tree, rect->left + 2, rect->top + 2);
    }
  }
  if (!search.Clicks() && checkState >= 0 && checkState != (search.request.check != 0 ? 1 : 0)) {
    search.SendKey(tree, kVirtualSpace);
  }
  return {true, checkState};
}

}  // namespace

ItemOutcome SearchTrees(ItemSearch& search) {
  const bool target64 = search.Target64();
  std::int64_t matches = 0;
  for (const Control& tree : search.Controls(kind::kTree)) {
    if (target64) {
      const AccessibleControlHit hit =
          search.accessible.SearchControl(search.engine, tree.handle, search.request.kind, search.request.window,
                                          search.request.n, matches, search.wanted, search.request.check);
      if (hit.found) return {true, hit.state};
    }
    if (!search.CheckMode()) {
      search.Activate();
      search.Focus(tree.handle);
    }
    const std::uintptr_t node = WalkPath(search, tree.handle, matches);
    if (node != 0) return ActOnNode(search, tree.handle, node);
    if (search.engine.StopLevel > 0) break;
  }
  return {};
}

}  // namespace kobu
