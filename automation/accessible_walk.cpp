/*
 * Decides which accessibility elements an item search accepts and walks one tree depth-first to
 * find the wanted match or to list names. Walk starts Visit at the root with an empty path. Visit
 * hands each element to Test, which filters it through AcceptsElement, names it with ElementName,
 * skips duplicates, then either records the name (List goal) or lets Counts decide whether this is
 * the wanted match. matches_, visited_, listing_ and elementsSeen_ are members and are never
 * reset, so walking several targets with one object continues the count.
 */
#include "automation/accessible_walk.h"

#include <algorithm>
#include <array>

#include "automation/control_enumeration.h"
#include "automation/window_search.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// A tree that nests deeper or runs longer than this is broken (or loops back
// on itself through a misbehaving program); the walk ends there.
constexpr int kDepthLimit = 64;
// elementsSeen_ is never reset, so this limit covers all walks of one object. Reaching it returns
// nothing without setting stopped_.
constexpr std::int64_t kElementLimit = 20000;

// Roles accepted as clickable whatever their states are.
constexpr std::array<std::int32_t, 14> kClickableRoles = {
    role::kMenuItem,       role::kLink,        role::kListItem,           role::kOutlineItem, role::kPageTab,
    role::kRadioButton,    role::kCheckButton, role::kPushButton,         role::kSlider,      role::kSpinButton,
    role::kDropDownButton, role::kMenuButton,  role::kDropDownGridButton, role::kSplitButton,
};

// Roles whose value stands for an empty name.
constexpr std::array<std::int32_t, 5> kValueNamedRoles = {role::kComboBox, role::kList, role::kCell, role::kText,
                                                          role::kSpinButton};

// Separator lines drawn as text ("-----", "＝＝＝") are not names.
constexpr std::u16string_view kSeparatorCharacters = u"-_=|~*\u30FB\u2500\u2501\u2015\uFF0D\uFF1D";

bool Contains(const auto& table, std::int32_t value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }

std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) c = FoldCase(c);
  return upper;
}

// An exact match wins first. With shortMatch, a non-empty wanted anywhere inside item matches.
// Otherwise item is trimmed before comparing, so "  OK " matches "OK".
bool Accepts(std::u16string_view item, std::u16string_view wanted, bool shortMatch) {
  if (item == wanted) return true;
  if (shortMatch) return !wanted.empty() && item.find(wanted) != std::u16string_view::npos;
  return TrimText(item) == wanted;
}

// Graphics and texts count only when linked. Client areas count when focusable or selectable and
// not read-only. Progress bars count only under kSelectableBars, when selectable and named.
bool IsClickableRole(std::uint32_t kind, std::int32_t role, std::uint32_t states, std::u16string_view name) {
  if (Contains(kClickableRoles, role)) return true;
  if (role == role::kGraphic || role == role::kText) return Has(states, state::kLinked);
  if (role == role::kClient) {
    return Has(states, state::kFocusable | state::kSelectable) && !Has(states, state::kReadOnly);
  }
  return Has(kind, acc_kind::kSelectableBars) && role == role::kProgressBar && Has(states, state::kSelectable) &&
         !name.empty();
}

bool IsEditGoal(const AccessibleQuery& query) { return Has(query.kind, acc_kind::kEdit); }

}  // namespace

// A kind word may carry several bits, and any satisfied group accepts the element. The range test
// depends on the numeric order of the role constants.
bool AcceptsElement(std::uint32_t kind, std::int32_t role, std::uint32_t states, std::u16string_view name) {
  if (Has(kind, acc_kind::kEdit) && role == role::kText) return true;
  if (Has(kind, acc_kind::kStatic | acc_kind::kListText) &&
      ((role >= role::kTable && role <= role::kLink) || role == role::kStaticText)) {
    return true;
  }
  return Has(kind, acc_kind::kButton | acc_kind::kAccessible | acc_kind::kListClickable) &&
         IsClickableRole(kind, role, states, name);
}

std::u16string ElementName(AccessibleElement& element, std::int32_t role) {
  std::u16string name = element.Name();
  if (name.empty() && Contains(kValueNamedRoles, role)) name = element.Value();
  if (name.empty() && role == role::kPushButton) name = element.Description();
  // Line breaks become spaces, so a multi-line name compares as one line.
  for (char16_t& c : name) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  std::u16string cleaned(TrimText(name));
  // Both an empty name and one made only of separators give the empty name.
  if (cleaned.find_first_not_of(kSeparatorCharacters) == std::u16string::npos) return {};
  return cleaned;
}

bool CaptionMatches(std::u16string_view itemText, std::u16string_view wanted, bool shortMatch) {
  const std::u16string item = Upper(itemText);
  // Without shortMatch the wanted side is trimmed. A short match keeps its outer spaces as part of
  // the substring.
  const std::u16string name = Upper(shortMatch ? wanted : TrimText(wanted));
  if (Accepts(item, name, shortMatch)) return true;
  return Accepts(HalfWidthFold(item), HalfWidthFold(name), shortMatch);
}

std::u16string CheckStateText(std::int32_t role, std::uint32_t states) {
  if (Has(states, state::kMixed)) return u"2";
  // A mixed state reports "2" before anything else. A radio button with kSelected gives "1".
  const std::uint32_t on = role == role::kCheckButton ? state::kChecked : state::kPressed | state::kSelected;
  return Has(states, on) ? u"1" : u"0";
}

AccessibleWalk::AccessibleWalk(AccessibleQuery query, std::function<bool()> stopRequested)
    : query_(std::move(query)), stopRequested_(std::move(stopRequested)) {
  const bool shortMatch = Has(query_.kind, acc_kind::kShort);
  // The wanted name is normalised and upper-cased once here, not for every element.
  wanted_ = Upper(NormalizeCaption(shortMatch ? std::u16string_view(query_.name) : TrimText(query_.name)));
}

std::optional<AccessibleHit> AccessibleWalk::Walk(std::unique_ptr<AccessibleElement> root, const ElementPath* after) {
  if (!root) return std::nullopt;
  ElementPath path;
  return Visit(root, path, after, 0);
}

// `owner` holds the element so that the walk can hand it out as the hit.
std::optional<AccessibleHit> AccessibleWalk::Visit(std::unique_ptr<AccessibleElement>& owner, ElementPath& path,
                                                   const ElementPath* after, int depth) {
  AccessibleElement& element = *owner;
  if (stopped_ || depth > kDepthLimit || ++elementsSeen_ > kElementLimit) return std::nullopt;
  if (stopRequested_ && stopRequested_()) {
    stopped_ = true;
    return std::nullopt;
  }
  // Vector comparison is lexicographic, and an ancestor's path is a prefix of its descendants'
  // paths. With after {0,2}, the paths {0} and {0,2} are passed over, while {0,2,0} and {1} are
  // tested.
  if (!after || path > *after) {
    if (std::optional<AccessibleHit> hit = Test(element, path)) {
      // The hit takes the element from its parent's child list. The walk returns at once, so the
      // emptied slot is never used.
      hit->element = std::move(owner);
      return hit;
    }
  }
  if (element.IsSimple()) return std::nullopt;
  // The children of a subtree that lies wholly before the remembered hit are
  // still walked: the remembered path may lie inside it.
  std::vector<std::unique_ptr<AccessibleElement>> children = element.Children();
  std::vector<std::size_t> order;
  order.reserve(children.size());
  // Simple children come first, then the rest, each group in index order, and null children are
  // dropped. Path positions index this order, so paths compare in walk order.
  for (const bool simple : {true, false}) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] && children[i]->IsSimple() == simple) order.push_back(i);
    }
  }
  // The whole order is reversed, so the last non-simple child is visited first.
  if (Has(query_.kind, acc_kind::kFromLast)) std::reverse(order.begin(), order.end());
  for (std::size_t position = 0; position < order.size(); ++position) {
    std::unique_ptr<AccessibleElement>& child = children[order[position]];
    path.push_back(static_cast<int>(position));
    std::optional<AccessibleHit> hit = Visit(child, path, after, depth + 1);
    path.pop_back();
    if (hit || stopped_) return hit;
  }
  return std::nullopt;
}

std::optional<AccessibleHit> AccessibleWalk::Test(AccessibleElement& element, const ElementPath& path) {
  const std::optional<std::int32_t> role = element.Role();
  if (!role) return std::nullopt;
  const std::uint32_t states = element.State();
  if (!AcceptsElement(query_.kind, *role, states, element.Name())) return std::nullopt;
  const std::optional<AccessibleRect> location = element.Location();
  if (!location) return std::nullopt;
  // A minimised window keeps its elements far off the screen.
  if (IsEditGoal(query_) && (location->left < -3200 || location->top < -3200)) return std::nullopt;
  std::u16string name = ElementName(element, *role);
  // Location and cleaned name identify an element. One reached again, in this target or an earlier
  // one, is neither counted nor listed twice.
  if (!visited_.insert({{location->left, location->top, location->width, location->height}, name}).second) {
    return std::nullopt;
  }
  // A listing never returns a hit, so the whole tree is walked.
  if (query_.goal == AccessibleGoal::List) {
    if (!name.empty()) listing_.push_back(NormalizeCaption(name));
    return std::nullopt;
  }
  if (!Counts(name)) return std::nullopt;
  return AccessibleHit{nullptr, path, *role, states, std::move(name), *location};
}

// Whether this accepted element is the one asked for: the n-th match of the
// name, or the n-th element at all when the name plays no part (an edit kind
// with n given, or a read without a name).
bool AccessibleWalk::Counts(std::u16string_view name) {
  // Edit kind with n=2 takes the second accepted element whatever its name. A read with an empty
  // name takes elements in order. A click always compares names.
  const bool byNumber =
      (IsEditGoal(query_) && query_.n > 0) || (query_.name.empty() && query_.goal != AccessibleGoal::Click);
  if (!byNumber && !CaptionMatches(Upper(NormalizeCaption(name)), wanted_, Has(query_.kind, acc_kind::kShort))) {
    return false;
  }
  ++matches_;
  // An n of 0 or less means the first match. With n=3, a first target holding two matches leaves
  // matches_ at 2, and the next Walk hits at its first match.
  return matches_ >= std::max<std::int64_t>(query_.n, 1);
}

}  // namespace kobu
