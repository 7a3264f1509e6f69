#include "automation/accessible_items_search.h"

#include <algorithm>

#include "automation/accessible_search.h"
#include "automation/accessible_walk.h"

namespace kobu {

namespace {

bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }

// What the kind word and mode ask of the search.
AccessibleGoal GoalOf(std::uint32_t kind, AccessibleMode mode) {
  if (mode == AccessibleMode::Append) return AccessibleGoal::AppendText;
  if (mode == AccessibleMode::Replace) return AccessibleGoal::ReplaceText;
  if (Has(kind, acc_kind::kCheckState)) return AccessibleGoal::CheckState;
  if (Has(kind, acc_kind::kEdit | acc_kind::kStatic) && !Has(kind, acc_kind::kButton | acc_kind::kAccessible)) {
    return AccessibleGoal::ReadText;
  }
  return AccessibleGoal::Click;
}

class AccessibleItemsSearch final : public AccessibleItems {
 public:
  bool Search(TUScript& engine, WindowHandle window, std::uint32_t kind, std::int64_t n, std::u16string& text,
              AccessibleMode mode, int check) override {
    const AccessibleGoal goal = GoalOf(kind, mode);
    const bool writing = goal == AccessibleGoal::AppendText || goal == AccessibleGoal::ReplaceText;
    const AccessibleQuery query{kind, goal, writing ? std::u16string() : text, n};
    AccessibleSearchResult result = AccSearch(engine, window, query, check, writing ? text : std::u16string());
    if (result.found && (goal == AccessibleGoal::CheckState || goal == AccessibleGoal::ReadText)) {
      text = std::move(result.text);
    }
    return result.found;
  }

  AccessibleControlHit SearchControl(TUScript& engine, WindowHandle control, std::uint32_t kind, WindowHandle window,
                                     std::int64_t n, std::int64_t alreadySeen, const std::u16string& name,
                                     int check) override {
    const AccessibleGoal goal = Has(kind, acc_kind::kCheckState) ? AccessibleGoal::CheckState : AccessibleGoal::Click;
    // Tab, tree and list-view items are clickable elements (page tabs, outline
    // and list items), whatever control kind the caller names.
    const AccessibleQuery query{kind | acc_kind::kAccessible, goal, name, std::max<std::int64_t>(n, 1) - alreadySeen};
    if (query.n < 1) return {false, -1, alreadySeen};
    const AccessibleSearchResult result = AccSearchControl(engine, control, window, query, check);
    AccessibleControlHit hit;
    hit.found = result.found;
    hit.matchesSeen = alreadySeen + result.matches;
    if (result.found && goal == AccessibleGoal::CheckState) hit.state = result.text[0] - u'0';
    return hit;
  }

  std::optional<int> ButtonState(TUScript& engine, WindowHandle button) override {
    const int state = AccButtonState(engine, button);
    if (state < 0) return std::nullopt;
    return state;
  }

  bool ButtonClick(TUScript& engine, WindowHandle button) override { return AccButtonClick(engine, button); }

  std::vector<std::u16string> List(TUScript& engine, WindowHandle window, std::uint32_t kind) override {
    return AccSearch(engine, window, {kind, AccessibleGoal::List}).listing;
  }
};

}  // namespace

std::unique_ptr<AccessibleItems> CreateAccessibleItemsSearch() { return std::make_unique<AccessibleItemsSearch>(); }

}  // namespace kobu
