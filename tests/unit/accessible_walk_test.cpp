/*
 * Tests the walk that searches an accessibility tree for one element by kind, normalised name and
 * match count, and the helpers it rests on: which roles a kind accepts, how an element is named,
 * and how a check state is written. The Tree fixture builds a root with seven simple elements
 * stacked 20 pixels apart and a grouping with three children at left 100. Find makes a fresh walk
 * for each call, which can resume after a given path. A hit carries its name, location, path and
 * element, and a walk keeps its match count, stop flag and listing after Walk returns.
 */
#include "automation/accessible_walk.h"

#include <gtest/gtest.h>

#include "fake_accessible_tree.h"

namespace kobu {
namespace {

using testing::FakeElement;
using testing::FakeNode;

constexpr std::uint32_t kAcc = acc_kind::kAccessible;

// Each Tree owns its nodes, and the root's actions pointer collects default actions. The text and
// group nodes are kept so that tests can change them after the tree is built.
struct Tree {
  Tree() {
    root = std::make_shared<FakeNode>(FakeNode{.name = u"Window", .role = role::kClient});
    root->actions = &actions;
    // Simple elements carry the simple flag and sit in a column at left 0, each 80 by 20, at tops
    // 0 through 120.
    auto simple = [&](std::u16string name, std::int32_t role, int y, std::uint32_t states = 0) {
      return root->Add(
          {.name = std::move(name), .role = role, .states = states, .location = {0, y, 80, 20}, .simple = true});
    };
    simple(u"&Save...", role::kPushButton, 0);
    simple(u"Next", role::kLink, 20);
    simple(u"Next", role::kLink, 40);
    simple(u"Logo", role::kGraphic, 60);
    simple(u"Banner", role::kGraphic, 80, state::kLinked);
    simple(u"Status ready", role::kStaticText, 100);
    // The text element has no name; its value "typed" names it for the edit kind.
    text = simple(u"", role::kText, 120);
    text->value = u"typed";
    // The group's children sit at left 100, which tells its Next list item apart from the root's
    // Next links when names alone cannot.
    group = root->Add({.name = u"Group", .role = role::kGrouping, .location = {100, 0, 200, 200}});
    group->Add({.name = u"Tab A", .role = role::kPageTab, .location = {100, 0, 50, 20}});
    group->Add(
        {.name = u"Remember me", .role = role::kCheckButton, .states = state::kChecked, .location = {100, 20, 50, 20}});
    group->Add({.name = u"Next", .role = role::kListItem, .location = {100, 40, 50, 20}});
  }
  std::unique_ptr<AccessibleElement> Root() { return std::make_unique<FakeElement>(root); }

  std::vector<std::u16string> actions;
  std::shared_ptr<FakeNode> root, text, group;
};

// No stop callback is given, so only the tree and the optional resume path limit the walk.
std::optional<AccessibleHit> Find(Tree& tree, AccessibleQuery query, const ElementPath* after = nullptr) {
  AccessibleWalk walk(std::move(query), nullptr);
  return walk.Walk(tree.Root(), after);
}

// A null name means no hit is expected, and top picks among hits that share the name Next.
TEST(AccessibleWalk, FindsTheAskedElementByKindNameAndCount) {
  struct Case {
    const char* what;
    AccessibleQuery query;
    const char16_t* name;  // of the hit; nullptr: none
    int top = -1;          // of the hit, when the name is not enough
  };
  // Matching ignores case, outer spaces, the & and the trailing dots, and treats full-width
  // letters as their plain forms; CLK_SHORT allows a partial match. The third Next is the list
  // item at (100, 40), so top 40 fits both n 2 and n 3, and n below 1 is read as 1. A graphic
  // needs the linked state, and static text is found by the static kind but not clicked.
  const Case cases[] = {
      {"normalised caption", {kAcc, AccessibleGoal::Click, u" save "}, u"&Save..."},
      {"no partial match without CLK_SHORT", {kAcc, AccessibleGoal::Click, u"SAV"}, nullptr},
      {"partial match with CLK_SHORT", {kAcc | acc_kind::kShort, AccessibleGoal::Click, u"SAV"}, u"&Save..."},
      {"full-width name", {kAcc, AccessibleGoal::Click, u"ＳＡＶＥ"}, u"&Save..."},
      {"first of equal names", {kAcc, AccessibleGoal::Click, u"Next", 1}, u"Next", 20},
      {"n counts matches", {kAcc, AccessibleGoal::Click, u"Next", 2}, u"Next", 40},
      {"n reaches into child objects", {kAcc, AccessibleGoal::Click, u"Next", 3}, u"Next", 40},
      {"n beyond the matches", {kAcc, AccessibleGoal::Click, u"Next", 4}, nullptr},
      {"n below 1 is the first", {kAcc, AccessibleGoal::Click, u"Next", -5}, u"Next", 20},
      {"graphic without link", {kAcc, AccessibleGoal::Click, u"Logo"}, nullptr},
      {"linked graphic", {kAcc, AccessibleGoal::Click, u"Banner"}, u"Banner"},
      {"static text is not clickable", {kAcc, AccessibleGoal::Click, u"Status ready"}, nullptr},
      {"static kind", {acc_kind::kStatic, AccessibleGoal::ReadText, u"Status ready"}, u"Status ready"},
      {"edit kind counts by n", {acc_kind::kEdit, AccessibleGoal::ReadText, u"", 1}, u"typed"},
      {"edit kind beyond its elements", {acc_kind::kEdit, AccessibleGoal::ReadText, u"", 2}, nullptr},
      {"page tab in a child object", {kAcc, AccessibleGoal::Click, u"tab a"}, u"Tab A"},
      {"nothing matches", {kAcc, AccessibleGoal::Click, u"Nowhere"}, nullptr},
  };
  // A fresh tree for each case keeps recorded actions and node edits from carrying over between
  // cases.
  for (const Case& c : cases) {
    Tree tree;
    const std::optional<AccessibleHit> hit = Find(tree, c.query);
    if (!c.name) {
      EXPECT_FALSE(hit) << c.what;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->name, c.name) << c.what;
    if (c.top >= 0) {
      EXPECT_EQ(hit->location.top, c.top) << c.what;
    }
    ASSERT_NE(hit->element, nullptr) << c.what;
  }
}

// Walking from the last element, the first Next met is the group's list item at left 100.
TEST(AccessibleWalk, FromTheLastReachesTheChildObjectsFirst) {
  Tree tree;
  const auto hit = Find(tree, {kAcc | acc_kind::kFromLast, AccessibleGoal::Click, u"Next", 1});
  ASSERT_TRUE(hit);
  // The list item in the group, which the forward walk reaches last.
  EXPECT_EQ(hit->location.left, 100);
  EXPECT_EQ(hit->role, role::kListItem);
}

// Each round resumes after the previous hit's path. This yields the three Next elements in order,
// and the fourth round ends the loop.
TEST(AccessibleWalk, ContinuesAfterThePreviousHit) {
  Tree tree;
  const AccessibleQuery query{kAcc, AccessibleGoal::Click, u"Next", 0};
  std::vector<std::pair<int, int>> found;
  std::optional<ElementPath> after;
  for (int round = 0; round < 4; ++round) {
    const auto hit = Find(tree, query, after ? &*after : nullptr);
    if (!hit) break;
    found.emplace_back(hit->location.left, hit->location.top);
    after = hit->path;
  }
  EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0, 20}, {0, 40}, {100, 40}}));
}

// The added link repeats the name, role and location of the first Next link. With n 9 nothing is
// found, and the count of matches seen is 3, not 4.
TEST(AccessibleWalk, AnElementReachedTwiceCountsOnce) {
  Tree tree;
  // The same link again, as a program that lists an element under two parents.
  tree.group->Add({.name = u"Next", .role = role::kLink, .location = {0, 20, 80, 20}});
  AccessibleWalk walk({kAcc, AccessibleGoal::Click, u"Next", 9}, nullptr);
  EXPECT_FALSE(walk.Walk(tree.Root()));
  EXPECT_EQ(walk.MatchesSeen(), 3);
}

// The gone group hides Tab A, and the Save button, whose role reads as text, is not matched. The
// second Next link is still found at top 40.
TEST(AccessibleWalk, ElementsThatFailOrVanishAreSkipped) {
  Tree tree;
  tree.group->gone = true;  // its program let go of it: no role, no children
  tree.root->children[0]->roleIsText = true;
  EXPECT_FALSE(Find(tree, {kAcc, AccessibleGoal::Click, u"Save"}));
  EXPECT_FALSE(Find(tree, {kAcc, AccessibleGoal::Click, u"Tab A"}));
  const auto hit = Find(tree, {kAcc, AccessibleGoal::Click, u"Next", 2});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->location.top, 40);
}

// The walk ends although the group lists itself. Popping that entry afterwards breaks the
// shared_ptr cycle so the nodes are freed.
TEST(AccessibleWalk, ATreeThatLoopsBackEnds) {
  Tree tree;
  tree.group->children.push_back(tree.group);  // the group lists itself as a child
  EXPECT_FALSE(Find(tree, {kAcc, AccessibleGoal::Click, u"Nowhere"}));
  tree.group->children.pop_back();  // let the shared nodes go
}

// The callback answers stop on its fourth call. The walk then returns nothing although Tab A is in
// the tree, and Stopped reports the stop.
TEST(AccessibleWalk, AStopRequestEndsTheWalk) {
  Tree tree;
  int asked = 0;
  AccessibleWalk walk({kAcc, AccessibleGoal::Click, u"Tab A"}, [&] { return ++asked > 3; });
  EXPECT_FALSE(walk.Walk(tree.Root()));
  EXPECT_TRUE(walk.Stopped());
  EXPECT_EQ(asked, 4);
}

// Listings hold normalised names, so "&Save..." appears as "Save". The clickable list leaves out
// the plain graphic, the static text and the text field. The text list holds the two links and the
// static text but not the list item.
TEST(AccessibleWalk, ListsTheNormalisedNamesOfTheAcceptedElements) {
  Tree tree;
  AccessibleWalk clickable({acc_kind::kListClickable, AccessibleGoal::List}, nullptr);
  EXPECT_FALSE(clickable.Walk(tree.Root()));
  EXPECT_EQ(clickable.Listing(),
            (std::vector<std::u16string>{u"Save", u"Next", u"Next", u"Banner", u"Tab A", u"Remember me", u"Next"}));
  AccessibleWalk texts({acc_kind::kListText, AccessibleGoal::List}, nullptr);
  EXPECT_FALSE(texts.Walk(tree.Root()));
  EXPECT_EQ(texts.Listing(), (std::vector<std::u16string>{u"Next", u"Next", u"Status ready"}));
}

// The plain kind takes a client only if it is focusable and not read-only, and takes text only
// with the linked state. A progress bar needs both the selectable-bars bit and the selectable
// state. The static kind takes cells but not list items, and the button kind takes split buttons.
TEST(AccessibleWalk, AcceptsRolesByKind) {
  struct Case {
    std::uint32_t kind;
    std::int32_t role;
    std::uint32_t states;
    bool accepted;
  };
  const Case cases[] = {
      {kAcc, role::kClient, state::kFocusable, true},
      {kAcc, role::kClient, state::kFocusable | state::kReadOnly, false},
      {kAcc, role::kClient, 0, false},
      {kAcc, role::kText, 0, false},
      {kAcc, role::kText, state::kLinked, true},
      {acc_kind::kEdit, role::kText, 0, true},
      {acc_kind::kEdit, role::kPushButton, 0, false},
      {kAcc, role::kProgressBar, state::kSelectable, false},
      {kAcc | acc_kind::kSelectableBars, role::kProgressBar, state::kSelectable, true},
      {kAcc | acc_kind::kSelectableBars, role::kProgressBar, 0, false},
      {acc_kind::kStatic, role::kCell, 0, true},
      {acc_kind::kStatic, role::kListItem, 0, false},
      {acc_kind::kButton, role::kSplitButton, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptsElement(c.kind, c.role, c.states, u"Name"), c.accepted) << c.kind << " role " << c.role;
  }
  // An empty name is refused even for a role and state that would otherwise be accepted.
  EXPECT_FALSE(AcceptsElement(kAcc | acc_kind::kSelectableBars, role::kProgressBar, state::kSelectable, u""));
}

// Names are trimmed, and CR and LF each become a space, hence the two spaces. A name made only of
// dashes, or only of U+30FB, becomes empty. Without a name, a combo box takes its value and a push
// button its description, but a link does not take its value.
TEST(AccessibleWalk, NamesElementsAsTheSearchesCompareThem) {
  struct Case {
    FakeNode node;
    const char16_t* name;
  };
  const Case cases[] = {
      {{.name = u"  two\r\nlines "}, u"two  lines"},
      {{.name = u"-----"}, u""},
      {{.name = u"\u30FB\u30FB"}, u""},
      {{.name = u"", .role = role::kComboBox, .value = u"chosen"}, u"chosen"},
      {{.name = u"", .role = role::kPushButton, .description = u"Closes"}, u"Closes"},
      {{.name = u"", .role = role::kLink, .value = u"http://x"}, u""},
  };
  for (const Case& c : cases) {
    FakeElement element(std::make_shared<FakeNode>(c.node));
    EXPECT_EQ(ElementName(element, c.node.role), c.name);
  }
}

// A check button reads 1 when checked, 2 when mixed and 0 when only pressed. A push button reads 1
// when pressed, and a page tab reads 1 when selected.
TEST(AccessibleWalk, CheckStateTexts) {
  EXPECT_EQ(CheckStateText(role::kCheckButton, state::kChecked), u"1");
  EXPECT_EQ(CheckStateText(role::kCheckButton, state::kPressed), u"0");
  EXPECT_EQ(CheckStateText(role::kCheckButton, state::kMixed), u"2");
  EXPECT_EQ(CheckStateText(role::kPushButton, state::kPressed), u"1");
  EXPECT_EQ(CheckStateText(role::kPageTab, state::kSelected), u"1");
  EXPECT_EQ(CheckStateText(role::kPageTab, 0), u"0");
}

}  // namespace
}  // namespace kobu
