/*
 * Checks how Java accessibility role names, comma-separated state lists and action names become
 * the system's role numbers, state bits and a click test. Each function takes a UTF-16 string and
 * is tested with table-style expectations.
 */
#include "automation/java_roles.h"

#include <gtest/gtest.h>

#include "automation/accessible_element.h"

namespace kobu {
namespace {

TEST(JavaRoles, RoleNamesBecomeTheSystemsRoleNumbers) {
  EXPECT_EQ(JavaRoleNumber(u"push button"), role::kPushButton);
  // Spaces around the name are ignored. Unknown or empty names give nullopt.
  EXPECT_EQ(JavaRoleNumber(u" check box "), role::kCheckButton);
  EXPECT_EQ(JavaRoleNumber(u"menu"), role::kMenuItem);
  EXPECT_EQ(JavaRoleNumber(u"label"), role::kStaticText);
  EXPECT_EQ(JavaRoleNumber(u"filler"), std::nullopt);
  EXPECT_EQ(JavaRoleNumber(u""), std::nullopt);
}

TEST(JavaRoles, StateListsBecomeStateBits) {
  struct Case {
    const char16_t* list;
    std::uint32_t bits;
  };
  // Items are split at commas, trimmed and matched whole. Without enabled the unavailable bit is
  // set, and without visible the invisible bit, so an empty list gets both.
  const Case cases[] = {
      {u"enabled,visible,showing", 0},
      {u"checked,enabled,focusable,visible", state::kChecked | state::kFocusable},
      {u"enabled , visible , selectable,selected", state::kSelectable | state::kSelected},
      {u"visible", state::kUnavailable},
      {u"", state::kUnavailable | state::kInvisible},
      // "unchecked" is not "checked", nor is "enabledx" enabled.
      {u"unchecked,enabledx,visible", state::kUnavailable},
  };
  for (const Case& c : cases) EXPECT_EQ(JavaStateBits(c.list), c.bits);
}

TEST(JavaRoles, ClickActionInBothLanguages) {
  EXPECT_TRUE(IsJavaClickAction(u"click"));
  EXPECT_TRUE(IsJavaClickAction(u"\u30AF\u30EA\u30C3\u30AF"));
  // Other action names, even ones describing a press, are not a click.
  EXPECT_FALSE(IsJavaClickAction(u"toggle popup"));
}

}  // namespace
}  // namespace kobu
