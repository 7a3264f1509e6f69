/*
 * Translates the Java accessibility bridge's English words into the numbers the searches compare:
 * a role name into a role number, a comma-separated state list into state bits, and an action name
 * into a yes or no for clicking. Each lookup trims its input and then scans a fixed table,
 * comparing exactly, so case and spelling must match the bridge's words. Several bridge roles
 * share one number, for instance "toggle button" with "push button" and the three menu roles with
 * "menu item". The functions share no state.
 */
#include "automation/java_roles.h"

#include <array>
#include <utility>

#include "automation/accessible_element.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// Rows are matched by exact word, so their order does not matter; adding a row also needs the
// array size raised.
constexpr std::array<std::pair<std::u16string_view, std::int32_t>, 24> kRoles = {{
    {u"push button", role::kPushButton},
    {u"toggle button", role::kPushButton},
    {u"check box", role::kCheckButton},
    {u"radio button", role::kRadioButton},
    {u"menu item", role::kMenuItem},
    {u"menu", role::kMenuItem},
    {u"check box menu item", role::kMenuItem},
    {u"radio button menu item", role::kMenuItem},
    {u"label", role::kStaticText},
    {u"text", role::kText},
    {u"password text", role::kText},
    {u"combo box", role::kComboBox},
    {u"list", role::kList},
    {u"list item", role::kListItem},
    {u"page tab", role::kPageTab},
    {u"tree", 35},
    {u"hyperlink", role::kLink},
    {u"icon", role::kGraphic},
    {u"progress bar", role::kProgressBar},
    {u"slider", role::kSlider},
    {u"spin box", role::kSpinButton},
    {u"table", role::kTable},
    {u"panel", role::kGrouping},
    {u"frame", 9},
}};

// "enabled" and "visible" have no row here: JavaStateBits sets bits when those words are absent.
constexpr std::array<std::pair<std::u16string_view, std::uint32_t>, 6> kStates = {{
    {u"checked", state::kChecked},
    {u"selected", state::kSelected},
    {u"pressed", state::kPressed},
    {u"focused", state::kFocused},
    {u"focusable", state::kFocusable},
    {u"selectable", state::kSelectable},
}};

}  // namespace

std::optional<std::int32_t> JavaRoleNumber(std::u16string_view roleName) {
  const std::u16string_view name = TrimText(roleName);
  for (const auto& [word, number] : kRoles) {
    if (word == name) return number;
  }
  return std::nullopt;
}

// Example: "checked, enabled" gives kChecked plus kInvisible, because "visible" is missing; an
// empty list gives kUnavailable plus kInvisible.
std::uint32_t JavaStateBits(std::u16string_view stateList) {
  std::uint32_t bits = 0;
  bool enabled = false;
  bool visible = false;
  while (!stateList.empty()) {
    const std::size_t comma = stateList.find(u',');
    const std::u16string_view word = TrimText(stateList.substr(0, comma));
    // Without a comma the rest of the list is consumed, which ends the loop; an empty word between
    // commas matches nothing.
    stateList = comma == std::u16string_view::npos ? std::u16string_view{} : stateList.substr(comma + 1);
    enabled = enabled || word == u"enabled";
    visible = visible || word == u"visible";
    for (const auto& [name, bit] : kStates) {
      if (word == name) bits |= bit;
    }
  }
  if (!enabled) bits |= state::kUnavailable;
  if (!visible) bits |= state::kInvisible;
  return bits;
}

bool IsJavaClickAction(std::u16string_view actionName) {
  const std::u16string_view name = TrimText(actionName);
  return name == u"click" || name == u"\u30AF\u30EA\u30C3\u30AF";
}

}  // namespace kobu
