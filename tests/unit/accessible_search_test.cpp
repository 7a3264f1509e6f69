// The accessibility search and POSACC on the scripted desktop with a scripted
// accessibility tree: what is done to the element found, where the cursor
// goes, and how CLK_CONTINUE resumes.

#include "automation/accessible_search.h"

#include <gtest/gtest.h>

#include "automation/accessibility_state.h"
#include "automation/accessible_at_point.h"
#include "automation/control_item_state.h"
#include "fake_accessible_tree.h"
#include "platform/input_recorder.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;
using testing::FakeNode;

// The plain accessibility kind; tests add click, move and continue bits to it with |.
constexpr std::uint32_t kAcc = acc_kind::kAccessible;

// Each test gets a fresh scripted desktop with two top windows, Page and Other. The scripted
// service answers both with the same tree, so either window finds the same elements but keeps its
// own continuation window.
class AccessibleSearchTest : public ::testing::Test {
 protected:
  AccessibleSearchTest() {
    window = t.Top(u"Page", u"PageClass", {.rect = {100, 50, 500, 450}});
    other = t.Top(u"Other", u"PageClass");
    service = t.accessibility;
    // Locations are left, top, width, height, as the centre (150, 206) of Agree in a later test
    // shows. The root's actions pointer collects the select and default lines that tests compare.
    root =
        std::make_shared<FakeNode>(FakeNode{.name = u"Page", .role = role::kClient, .location = {100, 50, 400, 400}});
    root->actions = &actions;
    root->window = window;
    // Three links named More, 30 pixels apart at tops 60, 90 and 120, so their continuation paths
    // are 0, 1 and 2 in walk order.
    for (int i = 0; i < 3; ++i) {
      root->Add({.name = u"More", .role = role::kLink, .location = {110, 60 + 30 * i, 60, 20}, .window = window});
    }
    // A checked check button: a search with check 1 leaves it as it is, and a search with check 0
    // runs its default action.
    box = root->Add({.name = u"Agree",
                     .role = role::kCheckButton,
                     .states = state::kChecked,
                     .location = {110, 200, 80, 12},
                     .window = window});
    // The only text element, so it is the first and only one an edit-kind search reaches. Its
    // value is what the read and write tests compare.
    field = root->Add(
        {.name = u"Query", .role = role::kText, .value = u"old", .location = {110, 240, 120, 20}, .window = window});
    service->trees[window] = root;
    service->trees[other] = root;
  }

  // Searches the fixture's Page window unless another target is given. Check defaults to 1, and
  // text defaults to empty because only the set-text goals use it.
  AccessibleSearchResult Search(AccessibleQuery query, int check = 1, std::u16string_view text = {},
                                WindowHandle target = kNoWindow) {
    return AccSearch(t.engine, target == kNoWindow ? window : target, query, check, text);
  }
  // Runs a script expression in the engine's global frame and renders its result as text, the form
  // in which builtin results are compared.
  std::u16string Evaluate(std::u16string_view text) {
    return ValueToText(t.engine.Evaluate(text, t.engine.GlobalFrame));
  }

  testing::WindowTestDesktop t;
  testing::FakeAccessibilityService* service = nullptr;
  WindowHandle window = kNoWindow, other = kNoWindow;
  std::vector<std::u16string> actions;
  std::shared_ptr<FakeNode> root, box, field;
};

// The query "more" matches "More" regardless of case. The element is selected before its default
// action runs, and without a mouse bit no input is sent.
TEST_F(AccessibleSearchTest, ClicksByTheDefaultActionAfterSelecting) {
  EXPECT_TRUE(Search({kAcc, AccessibleGoal::Click, u"more"}).found);
  EXPECT_EQ(actions, (std::vector<std::u16string>{u"select More", u"default More"}));
  EXPECT_EQ(t.input->TakeLog(), Strings{});  // no cursor move without CLK_MUSMOVE
}

// With check 1 the already checked box is only selected; with check 0 its default action runs to
// change it.
TEST_F(AccessibleSearchTest, ACheckBoxAlreadyInTheWantedStateIsLeftAlone) {
  EXPECT_TRUE(Search({kAcc, AccessibleGoal::Click, u"Agree"}, 1).found);
  EXPECT_EQ(actions, std::vector<std::u16string>{u"select Agree"});
  actions.clear();
  EXPECT_TRUE(Search({kAcc, AccessibleGoal::Click, u"Agree"}, 0).found);
  EXPECT_EQ(actions, (std::vector<std::u16string>{u"select Agree", u"default Agree"}));
}

// When the link's default action fails, the search still reports it found and sends input to the
// element's own window instead. The log is searched for two send lines rather than compared whole.
TEST_F(AccessibleSearchTest, WithoutADefaultActionSpaceGoesToTheElementsWindow) {
  root->children[0]->actionFails = true;
  EXPECT_TRUE(Search({kAcc, AccessibleGoal::Click, u"More"}).found);
  const std::string handle = std::to_string(window);
  const Strings log = t.input->TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "send " + handle + " 256 32 0"), log.end())
      << ::testing::PrintToString(log);
  // The second line's last value is 0xC0000001 cast to a signed pointer-sized integer, so the text
  // matches the way that value is logged.
  const std::string up = std::to_string(static_cast<std::intptr_t>(0xC0000001u));
  EXPECT_NE(std::find(log.begin(), log.end(), "send " + handle + " 257 32 " + up), log.end());
}

// A left-click bit moves the cursor into the element and clicks instead of running the default
// action, so only the select line appears. The first More at (110, 60) is clicked at (118, 68), 8
// pixels inside its corner, and the cursor line is logged twice before the button lines.
TEST_F(AccessibleSearchTest, ClickBitsClickWithTheMouseInsideTheCorner) {
  EXPECT_TRUE(Search({kAcc | acc_kind::kLeftClick, AccessibleGoal::Click, u"More"}).found);
  EXPECT_EQ(t.input->TakeLog(), (Strings{"cursor 118 68", "cursor 118 68", "mouse left-down", "mouse left-up"}));
  EXPECT_EQ(actions, std::vector<std::u16string>{u"select More"});
  // A small element is aimed at less far inside; a move alone goes to the centre.
  EXPECT_TRUE(Search({kAcc | acc_kind::kMouseMove, AccessibleGoal::Click, u"Agree"}, 1).found);
  EXPECT_EQ(t.input->TakeLog(), Strings{"cursor 150 206"});
  // Agree is only 12 pixels tall, so the right click lands 4 pixels inside it, at (114, 204). The
  // move-only search before it went to the centre: 110 + 80 / 2 and 200 + 12 / 2.
  EXPECT_TRUE(Search({kAcc | acc_kind::kRightClick, AccessibleGoal::Click, u"Agree"}, 0).found);
  EXPECT_EQ(t.input->TakeLog(), (Strings{"cursor 114 204", "cursor 114 204", "mouse right-down", "mouse right-up"}));
}

// With kContinue and n 0, each search takes the next More after the stored path and fails after
// the third. A search of Other then starts over at path 0 and stores Other as the continuation
// window. The next search of Page, whose stored window is now Other, also starts over.
TEST_F(AccessibleSearchTest, ContinueResumesAfterThePreviousHitOfTheSameWindow) {
  const AccessibleQuery next{kAcc | acc_kind::kContinue, AccessibleGoal::Click, u"More", 0};
  std::vector<ElementPath> hits;
  for (int i = 0; i < 4 && Search(next).found; ++i) hits.push_back(AccessibilityOf(t.engine).continuation.path);
  EXPECT_EQ(hits, (std::vector<ElementPath>{{0}, {1}, {2}}));
  // Another window, or a search without CLK_CONTINUE, starts from the top.
  EXPECT_TRUE(Search(next, 1, {}, other).found);
  EXPECT_EQ(AccessibilityOf(t.engine).continuation.window, other);
  EXPECT_EQ(AccessibilityOf(t.engine).continuation.path, ElementPath{0});
  EXPECT_TRUE(Search(next).found);
  EXPECT_EQ(AccessibilityOf(t.engine).continuation.path, ElementPath{0});
}

// Check state reads "1" from the checked box, edit kind with n 1 reads the field's value, and
// static kind with n 2 returns the second More, so links count as static elements. An unknown name
// is not found.
TEST_F(AccessibleSearchTest, ReadsChecksAndTexts) {
  EXPECT_EQ(Search({acc_kind::kCheckState | acc_kind::kButton, AccessibleGoal::CheckState, u"Agree"}).text, u"1");
  EXPECT_EQ(Search({acc_kind::kEdit, AccessibleGoal::ReadText, u"", 1}).text, u"old");
  EXPECT_EQ(Search({acc_kind::kStatic, AccessibleGoal::ReadText, u"", 2}).text, u"More");
  EXPECT_FALSE(Search({acc_kind::kCheckState | acc_kind::kButton, AccessibleGoal::CheckState, u"Nope"}).found);
}

// Append adds to the value and replace overwrites it. Once the field refuses values, replacing
// with "ab" posts one message per character to the window, carrying the character codes 97 and 98.
TEST_F(AccessibleSearchTest, SetsTextsAndTypesWhereTheValueIsRefused) {
  EXPECT_TRUE(Search({acc_kind::kEdit, AccessibleGoal::AppendText, u"", 1}, 1, u" new").found);
  EXPECT_EQ(field->value, u"old new");
  EXPECT_TRUE(Search({acc_kind::kEdit, AccessibleGoal::ReplaceText, u"", 1}, 1, u"x").found);
  EXPECT_EQ(field->value, u"x");
  field->valueFails = true;
  t.desktop->actions.clear();
  EXPECT_TRUE(Search({acc_kind::kEdit, AccessibleGoal::ReplaceText, u"", 1}, 1, u"ab").found);
  const std::string handle = std::to_string(window);
  EXPECT_EQ(t.desktop->actions, (Strings{"post " + handle + " 258 97 1", "post " + handle + " 258 98 1"}));
}

// A clickable listing names the three links and the box but not the text field, and it clears the
// continuation left by the click search before it.
TEST_F(AccessibleSearchTest, ListingReturnsNamesAndForgetsTheContinuation) {
  EXPECT_TRUE(Search({kAcc, AccessibleGoal::Click, u"More"}).found);
  const AccessibleSearchResult listed = Search({acc_kind::kListClickable, AccessibleGoal::List});
  EXPECT_EQ(listed.listing, (std::vector<std::u16string>{u"More", u"More", u"More", u"Agree"}));
  EXPECT_EQ(AccessibilityOf(t.engine).continuation.window, kNoWindow);
}

// For a window the scripted service has no tree for, both a click search and a listing report not
// found.
TEST_F(AccessibleSearchTest, AWindowWithoutAnAccessibleObjectFindsNothing) {
  const WindowHandle bare = t.Top(u"Bare", u"Bare");
  EXPECT_FALSE(Search({kAcc, AccessibleGoal::Click, u"More"}, 1, {}, bare).found);
  EXPECT_FALSE(Search({acc_kind::kListClickable, AccessibleGoal::List}, 1, {}, bare).found);
}

// The button control's own object is the box node: checked reads 1, mixed reads 2, and a click
// runs its default action. A handle with no window reads -1.
TEST_F(AccessibleSearchTest, ButtonStateAndClickThroughTheButtonsOwnObject) {
  const WindowHandle button = t.Child(window, u"Agree", u"Button");
  service->trees[button] = box;
  EXPECT_EQ(AccButtonState(t.engine, button), 1);
  box->states = state::kMixed;
  EXPECT_EQ(AccButtonState(t.engine, button), 2);
  EXPECT_TRUE(AccButtonClick(t.engine, button));
  EXPECT_EQ(actions.back(), u"default Agree");
  EXPECT_EQ(AccButtonState(t.engine, other + 100), -1);
}

// Client coordinates are added to (104, 74): (11, 1) becomes (115, 75) inside the first link, (11,
// 131) becomes (115, 205) inside Agree, and (11, 171) becomes (115, 245) inside the field. With
// window 0, (115, 245) is taken as given. Role and state come back as a word and a number. An
// unknown window, a point outside every element, and ACC_API here all give empty text.
TEST_F(AccessibleSearchTest, PosaccReadsTheElementAtAClientPoint) {
  const std::u16string id = u"GETID(\"Page\")";
  // The window's client area starts at (104, 74) on the scripted desktop.
  EXPECT_EQ(Evaluate(u"POSACC(" + id + u", 11, 1, ACC_NAME)"), u"More");
  EXPECT_EQ(Evaluate(u"POSACC(" + id + u", 11, 1, ACC_ROLE)"), u"role 30");
  EXPECT_EQ(Evaluate(u"POSACC(" + id + u", 11, 171, ACC_VALUE)"), u"old");
  EXPECT_EQ(Evaluate(u"POSACC(" + id + u", 11, 131, ACC_STATE)"), u"state 16");
  EXPECT_EQ(Evaluate(u"POSACC(0, 115, 245, ACC_ACC)"), u"Query");
  EXPECT_EQ(Evaluate(u"POSACC(" + id + u", 11, 171, ACC_API)"), u"");
  EXPECT_EQ(Evaluate(u"POSACC(99, 11, 1)"), u"");
  EXPECT_EQ(Evaluate(u"POSACC(0, 9000, 9000, ACC_NAME)"), u"");
}

// Indexes 0 and 1 both reach the only edit element. FALSE appends and TRUE replaces, and index 2
// changes nothing.
TEST_F(AccessibleSearchTest, SendstrWithAccessibilityAppendsOrReplacesTheNthEditElement) {
  const std::u16string id = u"GETID(\"Page\")";
  Evaluate(u"SENDSTR(" + id + u", \" more\", 0, FALSE, TRUE)");
  EXPECT_EQ(field->value, u"old more");
  Evaluate(u"SENDSTR(" + id + u", \"new\", 1, TRUE, TRUE)");
  EXPECT_EQ(field->value, u"new");
  Evaluate(u"SENDSTR(" + id + u", \"lost\", 2, TRUE, TRUE)");  // there is no second one
  EXPECT_EQ(field->value, u"new");
}

// CLKITEM returns 1 or 0 and CHKBTN returns -1 for a missing name. GETITEM counts four clickable
// elements, and with the listing More, More, More, Agree, index 3 reads Agree. GETSTR reads the
// first edit and the second static element, as the direct searches do.
TEST_F(AccessibleSearchTest, ItemBuiltinsReachTheSearch) {
  const std::u16string id = u"GETID(\"Page\")";
  EXPECT_EQ(Evaluate(u"CLKITEM(" + id + u", \"more\", CLK_ACC, TRUE, 2)"), u"1");
  EXPECT_EQ(actions.back(), u"default More");
  EXPECT_EQ(Evaluate(u"CLKITEM(" + id + u", \"Nothing\", CLK_ACC)"), u"0");
  EXPECT_EQ(Evaluate(u"CLKITEM(" + id + u", \"Agree\", CLK_ACC OR CHK_BTN)"), u"1");
  EXPECT_EQ(Evaluate(u"CHKBTN(" + id + u", \"Agree\", 1, TRUE)"), u"1");
  EXPECT_EQ(Evaluate(u"CHKBTN(" + id + u", \"Nothing\", 1, TRUE)"), u"-1");
  EXPECT_EQ(Evaluate(u"GETITEM(" + id + u", ITM_ACCCLK)"), u"4");
  EXPECT_EQ(Evaluate(u"ALL_ITEM_LIST[3]"), u"Agree");
  EXPECT_EQ(Evaluate(u"GETSTR(" + id + u", 1, STR_ACC_EDIT)"), u"old");
  EXPECT_EQ(Evaluate(u"GETSTR(" + id + u", 2, STR_ACC_STATIC)"), u"More");
}

// SearchControl counts matches across calls. The first control's two tabs leave n 3 unmet and
// return matchesSeen 2. Passing 2 to the second control makes its first tab the third match, and
// that tab's default action runs.
TEST_F(AccessibleSearchTest, ControlSearchesCountOnAcrossControls) {
  // Two tab controls of a 64-bit program, read through accessibility only.
  std::vector<WindowHandle> controls;
  for (int c = 0; c < 2; ++c) {
    controls.push_back(t.Child(window, u"", u"SysTabControl32"));
    auto tabs = std::make_shared<FakeNode>(FakeNode{.name = u"Tabs", .role = 60});
    tabs->actions = &actions;
    for (int i = 0; i < 2; ++i) {
      tabs->Add({.name = u"Page", .role = role::kPageTab, .location = {10 + 50 * i, 10 + 30 * c, 40, 20}});
    }
    service->trees[controls.back()] = tabs;
  }
  AccessibleItems& items = ControlItemsOf(t.engine).Accessible();
  const AccessibleControlHit first = items.SearchControl(t.engine, controls[0], 8, window, 3, 0, u"Page", 1);
  EXPECT_FALSE(first.found);
  EXPECT_EQ(first.matchesSeen, 2);
  const AccessibleControlHit second =
      items.SearchControl(t.engine, controls[1], 8, window, 3, first.matchesSeen, u"Page", 1);
  EXPECT_TRUE(second.found);
  EXPECT_EQ(actions.back(), u"default Page");
  // Asked for its check state, the first tab, which is not selected, reads 0. With n 5 after 2
  // already seen, the four tabs in all fall short.
  const AccessibleControlHit state =
      items.SearchControl(t.engine, controls[1], 8 | acc_kind::kCheckState, window, 1, 0, u"Page", 1);
  EXPECT_TRUE(state.found);
  EXPECT_EQ(state.state, 0);
  EXPECT_FALSE(items.SearchControl(t.engine, controls[1], 8, window, 5, 2, u"Page", 1).found);
}

// CR LF and a lone CR both become <#CR>, and tab and double quote get their own tags. Text longer
// than 255 units is cut to 255 and followed by "...", while text of exactly 255 is kept whole.
TEST(RecordedText, IsCutAndEscapedForAScriptLine) {
  EXPECT_EQ(EscapeRecordedText(u"a\r\nb\rc\td\"e"), u"a<#CR>b<#CR>c<#TAB>d<#DBL>e");
  const std::u16string longText(300, u'x');
  EXPECT_EQ(EscapeRecordedText(longText), std::u16string(255, u'x') + u"...");
  EXPECT_EQ(EscapeRecordedText(std::u16string(255, u'y')), std::u16string(255, u'y'));
}

// (115, 65) lies in the first link at {110, 60, 60, 20}, and (2000, 2000) lies outside every
// element.
TEST_F(AccessibleSearchTest, ItemAtPointNamesTheElementForTheRecorder) {
  const auto item = ItemAtPoint(t.engine, {115, 65});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->role, role::kLink);
  EXPECT_EQ(item->name, u"More");
  // A text is named by its value; a nameless graphic is nothing to record,
  // a nameless push button is.
  EXPECT_EQ(ItemAtPoint(t.engine, {115, 245})->name, u"old");
  root->Add({.name = u"", .role = role::kGraphic, .location = {300, 300, 20, 20}});
  root->Add({.name = u"", .role = role::kPushButton, .location = {330, 300, 20, 20}});
  EXPECT_FALSE(ItemAtPoint(t.engine, {305, 305}));
  EXPECT_EQ(ItemAtPoint(t.engine, {335, 305})->role, role::kPushButton);
  EXPECT_FALSE(ItemAtPoint(t.engine, {2000, 2000}));
}

// (115, 95) lies inside the second More, which spans tops 90 to 110, and (115, 125) lies inside
// the third. A name that is not that of the element under the point gives 0.
TEST_F(AccessibleSearchTest, OrdinalsCountTheControlOrElementUnderThePoint) {
  EXPECT_EQ(AccessibleItemOrdinal(t.engine, window, u"More", {115, 95}), 2);
  EXPECT_EQ(AccessibleItemOrdinal(t.engine, window, u"More", {115, 125}), 3);
  EXPECT_EQ(AccessibleItemOrdinal(t.engine, window, u"Agree", {115, 95}), 0);
  // The "&Go" button counts as a Go, so the one at 330 to 350 is the second. After it closes, no
  // Go is under the point and the ordinal is 0.
  t.Child(window, u"&Go", u"Button", {.rect = {110, 300, 170, 320}});
  const WindowHandle second = t.Child(window, u"Go", u"Button", {.rect = {110, 330, 170, 350}});
  const auto buttons = [](const Control& control) { return IsButtonClass(control.realClass); };
  EXPECT_EQ(ItemOrdinal(t.engine, window, buttons, u"Go", {120, 335}), 2);
  EXPECT_EQ(ItemOrdinal(t.engine, window, buttons, u"Stop", {120, 335}), 0);
  t.desktop->Close(second);
  EXPECT_EQ(ItemOrdinal(t.engine, window, buttons, u"Go", {120, 335}), 0);
}

// Start records the edit under a point, and Finish reports a change only once: unchanged text, or
// a second Finish after a report, gives nothing. The new title is escaped as recorded text, and
// the control counts as the first edit control.
TEST_F(AccessibleSearchTest, EditWatchReportsTheChangedTextOnce) {
  const WindowHandle edit = t.Child(window, u"before", u"Edit", {.rect = {300, 400, 400, 420}});
  EditWatch watch;
  ASSERT_TRUE(watch.Start(t.engine, window, {310, 405}));
  EXPECT_FALSE(watch.Finish(t.engine));  // unchanged
  ASSERT_TRUE(watch.Start(t.engine, window, {310, 405}));
  t.desktop->Get(edit).title = u"after\tnow";
  const auto change = watch.Finish(t.engine);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->text, u"after<#TAB>now");
  EXPECT_EQ(change->ordinal, 1);
  EXPECT_EQ(change->counted, EditWatch::Counted::EditControl);
  EXPECT_FALSE(watch.Finish(t.engine));

  // An editable element of the accessibility tree.
  ASSERT_TRUE(watch.Start(t.engine, window, {115, 245}));
  // (115, 245) is inside the Query field, so a change of its value is reported as an accessible
  // item rather than an edit control.
  field->value = u"typed";
  const auto typed = watch.Finish(t.engine);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->text, u"typed");
  EXPECT_EQ(typed->counted, EditWatch::Counted::AccessibleItem);
  // Nothing to watch on a link; a watched control that closed reports nothing.
  EXPECT_FALSE(watch.Start(t.engine, window, {115, 65}));
  // A watch started on the edit control reports nothing once that control has closed.
  ASSERT_TRUE(watch.Start(t.engine, window, {310, 405}));
  t.desktop->Close(edit);
  EXPECT_FALSE(watch.Finish(t.engine));
}

}  // namespace
}  // namespace kobu
