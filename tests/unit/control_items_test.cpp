/*
 * Unit tests for the control-automation layer: the pure helpers that match captions and classify
 * window classes, and the CLKITEM, CHKBTN, GETSTR and GETITEM built-ins run against a scripted
 * desktop. The fixture builds one top window of 600 by 400 and adds child controls to it, each
 * paired with a FakeItemControl that holds its text, items, check and selection state. Scripts run
 * in the engine's global frame with the main window's script ID as first argument. Outcomes are
 * read back from the recorded post, send, notify and input logs and from the fake controls' state.
 * Compile-time checks pin the item layouts for both bitnesses.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "automation/control_kinds.h"
#include "platform/codepage.h"
#include "platform/item_layouts.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

using platform::FakeItemControl;
using platform::FakeWindow;

// ---- the item structures in both bitnesses (the documented sizes and offsets)

namespace layout = platform::layout;
// Each layout is checked at both bitnesses, so any drift in a size or field offset stops the build
// here instead of showing up later as misread item data.
static_assert(sizeof(layout::TabItem<std::uint32_t>) == 28 && sizeof(layout::TabItem<std::uint64_t>) == 40);
static_assert(offsetof(layout::TabItem<std::uint64_t>, text) == 16 &&
              offsetof(layout::TabItem<std::uint64_t>, param) == 32);
static_assert(sizeof(layout::TreeItem<std::uint32_t>) == 40 && sizeof(layout::TreeItem<std::uint64_t>) == 56);
static_assert(offsetof(layout::TreeItem<std::uint64_t>, item) == 8 &&
              offsetof(layout::TreeItem<std::uint64_t>, text) == 24);
static_assert(offsetof(layout::TreeItem<std::uint64_t>, textMax) == 32 &&
              offsetof(layout::TreeItem<std::uint32_t>, text) == 16);
static_assert(sizeof(layout::ListViewItem<std::uint32_t>) == 40 && sizeof(layout::ListViewItem<std::uint64_t>) == 56);
static_assert(offsetof(layout::ListViewItem<std::uint64_t>, text) == 24 &&
              offsetof(layout::ListViewItem<std::uint64_t>, textMax) == 32);
static_assert(sizeof(layout::ToolbarButtonItem<std::uint32_t>) == 20 &&
              sizeof(layout::ToolbarButtonItem<std::uint64_t>) == 32);
static_assert(offsetof(layout::ToolbarButtonItem<std::uint64_t>, data) == 16 &&
              offsetof(layout::ToolbarButtonItem<std::uint32_t>, data) == 12);
static_assert(sizeof(layout::ToolInfo<std::uint32_t>) == 48 && sizeof(layout::ToolInfo<std::uint64_t>) == 72);
static_assert(offsetof(layout::ToolInfo<std::uint64_t>, text) == 48 &&
              offsetof(layout::ToolInfo<std::uint32_t>, text) == 36);
static_assert(sizeof(layout::NotifyHeader<std::uint32_t>) == 12 && sizeof(layout::NotifyHeader<std::uint64_t>) == 24);
static_assert(offsetof(layout::NotifyHeader<std::uint64_t>, code) == 16);

// ---- caption match and kinds

TEST(CaptionMatch, NormalisesButtonCaptionsAndHonoursPartialNames) {
  // One row per check: the control's caption, the wanted name, the partial and normalise switches,
  // and the expected outcome.
  struct Case {
    std::u16string_view item;
    std::u16string_view name;
    bool partial;
    bool normalise;
    bool matches;
  };
  // With normalise on, '&' marks, a trailing '...', a '(&O)' or '(P)' suffix and a tab with what
  // follows it are dropped and case is ignored, so '&Save...' equals 'save'. 'sav' matches only
  // when partial is set. '  padded  ' shows that outer blanks go even with normalise off, an empty
  // partial name matches nothing, and '&OK' still matches '&ok'.
  const Case cases[] = {
      {u"&Save...", u"save", false, true, true},
      {u"&Save...", u"sav", false, true, false},
      {u"&Save...", u"sav", true, true, true},
      {u"Open (&O)", u"open", false, true, true},
      {u"Print(P)", u"print", false, true, true},
      {u"Name:\tCtrl+N", u"name", false, true, true},
      {u"  padded  ", u"padded", false, false, true},
      {u"alpha", u"alp", false, false, false},
      {u"alpha", u"", true, false, false},
      {u"&OK", u"&ok", false, true, true},
  };
  for (const Case& c : cases) {
    // The wanted name is prepared by WantedName for the same partial flag before matching, and the
    // UTF-8 message names the failing pair.
    EXPECT_EQ(CaptionMatches(c.item, WantedName(c.name, c.partial), c.partial, c.normalise), c.matches)
        << platform::WideToUtf8(c.item) << " / " << platform::WideToUtf8(c.name);
  }
}

TEST(ControlKinds, ClassTestsGiveTheKindBits) {
  // Every kind bit except kAnyWindow is let through, so in most rows the class test alone decides
  // the result.
  constexpr std::uint32_t kAll = 0xFFFFFFFF & ~kind::kAnyWindow;
  struct Case {
    std::u16string_view realClass;
    ClassFacts facts;
    std::uint32_t mask;
    std::uint32_t kinds;
  };
  // Class names arrive upper-cased, and TCHECKBOX and _WWG map onto button and edit. COMBOBOX
  // gives 0 once its second ClassFacts flag is set. In the last three rows the mask filters:
  // ATL:ACTIVEX yields kAccessible only when 16384 is also in the mask, and a list view asked only
  // for buttons yields nothing.
  const Case cases[] = {
      {u"BUTTON", {true, false}, kAll, kind::kButton},
      {u"TCHECKBOX", {true, false}, kAll, kind::kButton},
      {u"COMBOBOX", {true, false}, kAll, kind::kList},
      {u"COMBOBOX", {true, true}, kAll, 0},
      {u"SYSTABCONTROL32", {true, false}, kAll, kind::kTab | kind::kAccessible},
      {u"SYSTREEVIEW32", {false, false}, kAll, kind::kTree | kind::kAccessible},
      {u"EDIT", {true, false}, kAll, kind::kEdit},
      {u"MSCTLS_STATUSBAR32", {true, false}, kAll, kind::kStatic | kind::kStatusBar},
      {u"MSCTLS_TRACKBAR32", {true, false}, kAll, kind::kSlider},
      {u"_WWG", {true, false}, kAll, kind::kEdit},
      {u"INTERNET EXPLORER_SERVER", {true, false}, kAll, kind::kAccessible | kind::kBrowser},
      {u"ATL:ACTIVEX", {false, false}, kind::kAccessible, 0},
      {u"ATL:ACTIVEX", {false, false}, kind::kAccessible | 16384, kind::kAccessible},
      {u"SYSLISTVIEW32", {true, false}, kind::kButton, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindsOfClass(c.realClass, c.facts, c.mask), c.kinds) << platform::WideToUtf8(c.realClass);
  }
}

// ---- the built-ins on the scripted desktop

class ControlItemsTest : public ::testing::Test {
 protected:
  // Evaluates a script expression in the global frame and turns its value into UTF-8 text, so
  // every check compares plain strings such as "1" or "-1".
  std::string Eval(std::u16string_view text) {
    return platform::WideToUtf8(ValueToText(t.engine.Evaluate(text, t.engine.GlobalFrame)));
  }
  // Creates a child of main with the given place and enabled state, then registers the scripted
  // item data under the new handle so the fake item layer answers for that control.
  WindowHandle AddControl(std::u16string title, std::u16string className, platform::WindowRect rect,
                          FakeItemControl item = {}, bool enabled = true) {
    FakeWindow more;
    more.rect = rect;
    more.enabled = enabled;
    const WindowHandle handle = t.Child(main, std::move(title), std::move(className), more);
    t.items->controls[handle] = std::move(item);
    return handle;
  }
  // Counts the messages posted to one window by the "post <handle> " prefix in the desktop's
  // action log. The log is not cleared here, so counts add up over a test.
  int Posts(WindowHandle window) {
    int count = 0;
    const std::string prefix = "post " + std::to_string(window) + " ";
    for (const std::string& action : t.desktop->actions) count += action.starts_with(prefix) ? 1 : 0;
    return count;
  }

  // t must be declared before main, because main's initializer creates the top window through t.
  testing::WindowTestDesktop t;
  WindowHandle main = t.Top(u"Main", u"Frame", [] {
    FakeWindow window;
    window.rect = {0, 0, 600, 400};
    return window;
  }());
  // The built-in called on the main window's ID with the other arguments.
  std::string On(std::u16string_view name, std::u16string_view rest) {
    // Scripts name windows by ID, not handle, so main is mapped through HandleToId; On(u"GETSTR",
    // u"2") thus evaluates GETSTR(<id>, 2).
    const std::string id = std::to_string(t.windows().HandleToId(main));
    return Eval(std::u16string(name) + u"(" + std::u16string(id.begin(), id.end()) + u", " + std::u16string(rest) +
                u")");
  }
};

TEST_F(ControlItemsTest, EnumControlsOrdersByPlaceAndFiltersDisabledAndHidden) {
  const WindowHandle lower = AddControl(u"b", u"Button", {10, 50, 60, 70});
  const WindowHandle right = AddControl(u"c", u"Button", {100, 10, 150, 30});
  const WindowHandle left = AddControl(u"a", u"Button", {10, 10, 60, 30});
  const WindowHandle disabled = AddControl(u"d", u"Button", {5, 5, 9, 9}, {}, false);
  FakeWindow hidden;
  hidden.visible = false;
  t.Child(main, u"h", u"Button", hidden);
  // The style alone makes this pane show up as two slider entries, the vertical bar first on the
  // pane's own handle.
  const WindowHandle bars = AddControl(u"", u"Pane", {0, 0, 10, 10}, {.style = 0x00300000});
  const auto handles = [&](std::uint32_t mask) {
    std::vector<WindowHandle> found;
    for (const Control& control : EnumControls(t.windows(), *t.items, main, mask)) found.push_back(control.handle);
    return found;
  };
  // Controls are ordered by top edge, then left edge: left (10,10), then right (100,10), then
  // lower (10,50). The hidden button never appears.
  EXPECT_EQ(handles(kind::kButton), (std::vector<WindowHandle>{left, right, lower}));
  // A disabled button is listed only when kCheckState is in the mask, and it comes first because
  // its top is 5.
  EXPECT_EQ(handles(kind::kButton | kind::kCheckState), (std::vector<WindowHandle>{disabled, left, right, lower}));
  const std::vector<Control> sliders = EnumControls(t.windows(), *t.items, main, kind::kSlider);
  ASSERT_EQ(sliders.size(), 2u);
  EXPECT_EQ(sliders[0].handle, bars);
  EXPECT_EQ(sliders[0].realClass, kVerticalBar);
  EXPECT_EQ(sliders[1].realClass, kHorizontalBar);
}

// A control inside a hidden container is not shown, whatever its own style
// says, and the hidden container hides nothing beside it; while the window
// itself is hidden, each control's own visible style decides.
TEST_F(ControlItemsTest, EnumControlsLeavesOutWhatHiddenContainersHold) {
  FakeWindow hidden;
  hidden.visible = false;
  hidden.rect = {0, 100, 300, 200};
  const WindowHandle page = t.Child(main, u"", u"Page", hidden);
  FakeWindow inside;
  inside.rect = {10, 110, 60, 130};
  const WindowHandle inner = t.Child(page, u"Inner", u"Button", inside);
  const WindowHandle after = AddControl(u"After", u"Button", {10, 150, 60, 170});
  const WindowHandle first = AddControl(u"First", u"Button", {10, 10, 60, 30});
  const auto handles = [&] {
    std::vector<WindowHandle> found;
    for (const Control& control : EnumControls(t.windows(), *t.items, main, kind::kButton)) {
      found.push_back(control.handle);
    }
    return found;
  };
  // With main visible, inner is left out because its parent page is hidden, while after, a sibling
  // of page, stays.
  EXPECT_EQ(handles(), (std::vector<WindowHandle>{first, after}));
  t.desktop->Get(main).visible = false;
  // Once main itself is hidden, each control's own visible flag decides. Inner comes back and
  // sorts by its top, 110, between first (10) and after (150).
  EXPECT_EQ(handles(), (std::vector<WindowHandle>{first, inner, after}));
}

TEST_F(ControlItemsTest, ClickItemClicksTheNthMatchingButton) {
  const WindowHandle save = AddControl(u"&Save...", u"Button", {10, 10, 60, 30});
  const WindowHandle second = AddControl(u"Save", u"Button", {10, 50, 60, 70});
  // 'save' matches the normalised '&Save...', and with n defaulting to 1 the first button by place
  // is clicked; a left click posts two messages.
  EXPECT_EQ(On(u"CLKITEM", u"\"save\""), "1");
  EXPECT_EQ(Posts(save), 2) << "left down and up";
  // CLK_BTN, TRUE, 2 picks the second match, the plain 'Save' below.
  EXPECT_EQ(On(u"CLKITEM", u"\"save\", CLK_BTN, TRUE, 2"), "1");
  EXPECT_EQ(Posts(second), 2);
  // A prefix fails without CLK_SHORT and succeeds with it; asking for a third match returns 0.
  EXPECT_EQ(On(u"CLKITEM", u"\"sav\""), "0");
  EXPECT_EQ(On(u"CLKITEM", u"\"sav\", CLK_BTN + CLK_SHORT"), "1");
  EXPECT_EQ(On(u"CLKITEM", u"\"save\", CLK_BTN, TRUE, 3"), "0");
  // Every item buffer taken during the calls has been given back.
  EXPECT_EQ(t.items->buffersHeld, 0);
}

TEST_F(ControlItemsTest, ClickItemLeavesAButtonAlreadyInTheWantedState) {
  const WindowHandle push = AddControl(u"Apply", u"Button", {10, 10, 60, 30});
  const WindowHandle box = AddControl(u"Check 1", u"Button", {10, 50, 60, 70}, {.check = 1, .style = 3});
  // The third argument is the wanted state. The push button reads as unchecked, so asking for
  // FALSE counts as done and returns 1 with nothing posted.
  EXPECT_EQ(On(u"CLKITEM", u"\"Apply\", CLK_BTN, FALSE"), "1");
  EXPECT_EQ(Posts(push), 0) << "an unchecked push button with check FALSE is not clicked";
  // Likewise the box with check 1, asked for TRUE, is left alone.
  EXPECT_EQ(On(u"CLKITEM", u"\"Check 1\", CLK_BTN, TRUE"), "1");
  EXPECT_EQ(Posts(box), 0);
  // Without a wanted state the right click is sent whatever the box's state.
  EXPECT_EQ(On(u"CLKITEM", u"\"Check 1\", CLK_BTN + CLK_RIGHTCLK"), "1");
  EXPECT_EQ(Posts(box), 3) << "right down and the up twice";
}

TEST_F(ControlItemsTest, CheckStateQueriesReadWithoutActing) {
  AddControl(u"Check 1", u"Button", {10, 10, 60, 30}, {.check = 1});
  AddControl(u"Mixed", u"Button", {10, 50, 60, 70}, {.check = 2});
  const WindowHandle off = AddControl(u"Off", u"Button", {10, 90, 60, 110}, {.check = 1}, false);
  // CHK_BTN returns the found button's check state, or -1 when no caption matches.
  EXPECT_EQ(On(u"CLKITEM", u"\"Check 1\", CHK_BTN"), "1");
  EXPECT_EQ(On(u"CLKITEM", u"\"nothing\", CHK_BTN"), "-1");
  // CHKBTN reads the same value directly, here 2 from the fake's check field.
  EXPECT_EQ(On(u"CHKBTN", u"\"mixed\""), "2");
  EXPECT_EQ(On(u"CHKBTN", u"\"off\""), "-1") << "a disabled button";
  EXPECT_EQ(On(u"CHKBTN", u"\"Check 1\", 1, TRUE"), "-1") << "no accessibility layer installed";
  // No query, not even the one on the disabled match, posted anything.
  EXPECT_EQ(Posts(off), 0);
  // A window ID of -1 gives -1 to a query, while an unknown ID 99 gives 0 to a click.
  EXPECT_EQ(Eval(u"CLKITEM(-1, \"Check 1\", CHK_BTN)"), "-1");
  EXPECT_EQ(Eval(u"CLKITEM(99, \"Check 1\")"), "0");
}

TEST_F(ControlItemsTest, GetStrReadsEditsStaticsStatusPartsAndTitle) {
  AddControl(u"", u"Edit", {10, 10, 60, 30}, {.text = u"first"});
  AddControl(u"", u"Edit", {10, 50, 60, 70}, {.text = u"second\r\nline"});
  AddControl(u"", u"Static", {100, 10, 160, 30}, {.text = u"Name:"});
  AddControl(u"", u"msctls_statusbar32", {0, 380, 300, 400}, {.items = {u"Ready", u"Ln 1"}});
  AddControl(u"", u"msctls_statusbar32", {300, 380, 600, 400}, {.items = {u"Third"}});
  t.items->controls[main].text = u"Main";
  // Edits are numbered from 1 in place order, so 2 is the second edit, and its CR LF text comes
  // back whole.
  EXPECT_EQ(On(u"GETSTR", u"2"), "second\r\nline");
  EXPECT_EQ(On(u"GETSTR", u"1, STR_STATIC"), "Name:");
  // Index 0 with STR_STATIC reads main's own text.
  EXPECT_EQ(On(u"GETSTR", u"0, STR_STATIC"), "Main");
  // Parts run on across bars in place order: the first bar holds parts 1 and 2, so the second
  // bar's only part is 3.
  EXPECT_EQ(On(u"GETSTR", u"3, STR_STATUS"), "Third") << "parts count across the bars";
  EXPECT_EQ(On(u"GETSTR", u"0, STR_STATUS"), "Ready");
  // An index past every edit yields empty text rather than an error.
  EXPECT_EQ(On(u"GETSTR", u"9"), "");
  EXPECT_EQ(t.items->buffersHeld, 0);
}

TEST_F(ControlItemsTest, GetItemListsIntoAllItemList) {
  AddControl(u"&Save...", u"Button", {10, 10, 60, 30});
  AddControl(u"Off", u"Button", {10, 50, 60, 70}, {}, false);
  AddControl(u"", u"ListBox", {100, 10, 160, 90}, {.items = {u"apple", u"banana"}});
  // The disabled button still counts, and captions are stored normalised, so '&Save...' appears as
  // 'Save'.
  EXPECT_EQ(On(u"GETITEM", u"ITM_BTN"), "2");
  EXPECT_EQ(Eval(u"ALL_ITEM_LIST[0] + \"/\" + ALL_ITEM_LIST[1]"), "Save/Off");
  // The fourth argument TRUE drops disabled controls, leaving 1.
  EXPECT_EQ(On(u"GETITEM", u"ITM_BTN, 1, 0, TRUE"), "1") << "enabled only";
  // Kinds add up: the enabled Save button and both list entries make 3, with the entries after the
  // button in ALL_ITEM_LIST.
  EXPECT_EQ(On(u"GETITEM", u"ITM_LIST + ITM_BTN, 1, 0, TRUE"), "3");
  EXPECT_EQ(Eval(u"ALL_ITEM_LIST[2]"), "banana");
  // A call that finds nothing still empties ALL_ITEM_LIST.
  EXPECT_EQ(On(u"GETITEM", u"ITM_LIST, 100"), "0");
  EXPECT_EQ(Eval(u"LENGTH(ALL_ITEM_LIST)"), "0");
  EXPECT_EQ(t.items->buffersHeld, 0);
}

}  // namespace
}  // namespace kobu

namespace kobu {
namespace {

TEST_F(ControlItemsTest, MultipleSelectionListEndsWithExactlyTheNamedEntries) {
  // This style is what the test name calls a multiple-selection list; only C starts selected.
  const WindowHandle list =
      AddControl(u"", u"ListBox", {10, 10, 100, 90},
                 {.style = 0x0008, .items = {u"A", u"B", u"C"}, .selected = {false, false, true}});
  // The names are joined by CHR(9) and matched trimmed and case-blind. Afterwards exactly A and B
  // are selected, and C is cleared.
  EXPECT_EQ(On(u"CLKITEM", u"\"b\" + CHR(9) + \" a \", CLK_LIST"), "1");
  EXPECT_EQ(t.items->controls[list].selected, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(On(u"CLKITEM", u"\"a\" + CHR(9) + \"z\", CLK_LIST"), "0") << "every name must be there";
}

TEST_F(ControlItemsTest, SingleListAndComboSelectTheEntryAndNudgeIt) {
  const WindowHandle list = AddControl(u"", u"ListBox", {10, 10, 100, 90}, {.items = {u"apple", u"banana"}});
  const WindowHandle combo = AddControl(u"", u"ComboBox", {110, 10, 200, 30}, {.items = {u"red", u"green"}});
  EXPECT_EQ(On(u"CLKITEM", u"\"banana\", CLK_LIST"), "1");
  // current moves to the entry's index, 1 for banana.
  EXPECT_EQ(t.items->controls[list].current, 1);
  // Key messages sent to the list are picked out by this prefix and then compared by the key and
  // parameter that follow it.
  const std::string keyDown = "send " + std::to_string(list) + " 256 ";
  std::vector<std::string> keys;
  for (const std::string& line : t.items->sent) {
    if (line.starts_with(keyDown)) keys.push_back(line.substr(keyDown.size()));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"38 0", "40 0"})) << "up and back down";
  // The combo is the second list control by place, so n=2 reaches it, and 'GREEN' matches
  // case-blind.
  EXPECT_EQ(On(u"CLKITEM", u"\"GREEN\", CLK_LIST, TRUE, 2"), "1") << "n counts the list controls";
  EXPECT_EQ(t.items->controls[combo].current, 1);
  // The first list control has no 'green' entry.
  EXPECT_EQ(On(u"CLKITEM", u"\"green\", CLK_LIST, TRUE, 1"), "0");
  EXPECT_EQ(On(u"CLKITEM", u"\"green\", CHK_BTN - CLK_BTN + CLK_LIST"), "1");
}

TEST_F(ControlItemsTest, TabIsSelectedWithBothNotificationsToItsOwner) {
  const WindowHandle tabs = AddControl(u"", u"SysTabControl32", {10, 10, 300, 100}, {.items = {u"&First", u"Second"}});
  // 'second' is matched against the normalised captions, and current moves to index 1.
  EXPECT_EQ(On(u"CLKITEM", u"\"second\", CLK_TAB"), "1");
  EXPECT_EQ(t.items->controls[tabs].current, 1);
  std::vector<std::string> notes;
  for (const std::string& line : t.items->sent) {
    if (line.starts_with("notify")) notes.push_back(line);
  }
  const std::string prefix = "notify " + std::to_string(main) + " " + std::to_string(tabs) + " ";
  // The owner, main, must receive both notifications from the tab control, in exactly this order.
  EXPECT_EQ(notes, (std::vector<std::string>{prefix + "-552", prefix + "-551"}));
  // Only one tab control exists, so a second one is not found.
  EXPECT_EQ(On(u"CLKITEM", u"\"first\", CLK_TAB, TRUE, 2"), "0");
  EXPECT_EQ(t.items->buffersHeld, 0);
}

}  // namespace
}  // namespace kobu

namespace kobu {
namespace {

// Menus of other programs cannot be read under Wine: the walk is tested here
// on a scripted menu tree.
TEST_F(ControlItemsTest, MenuCommandsByNameAndPath) {
  using platform::MenuItem;
  // The menu bar handle and each submenu handle are keys into items->menus. A MenuItem holds text,
  // command ID, submenu handle and a state field; the tests rely on it to grey Copy and to check
  // Beta.
  t.desktop->Get(main).menuBar = 0x500;
  t.items->menus[0x500] = {MenuItem{u"&File", 0, 0x501}, MenuItem{u"&Edit", 0, 0x502}};
  t.items->menus[0x501] = {MenuItem{u"&New\tCtrl+N", 1}, MenuItem{}, MenuItem{u"E&xit", 2}};
  // The middle File entry becomes a separator, which has no name to match and is left out of
  // GETITEM.
  t.items->menus[0x501][1].separator = true;
  t.items->menus[0x502] = {MenuItem{u"&Copy", 3, 0, 3}, MenuItem{u"&More", 0, 0x503}, MenuItem{u"E&xit", 6}};
  t.items->menus[0x503] = {MenuItem{u"&Alpha", 4}, MenuItem{u"&Beta", 5, 0, 8}};
  // Menu commands reach main as posts under this message number, followed by the command ID and 0.
  const std::string command = "post " + std::to_string(main) + " 273 ";
  // Returns the posted command texts and clears the action log, so each check sees only its own
  // call.
  const auto posted = [&] {
    std::vector<std::string> ids;
    for (const std::string& action : t.desktop->actions) {
      if (action.starts_with(command)) ids.push_back(action.substr(command.size()));
    }
    t.desktop->actions.clear();
    return ids;
  };
  // A backslash separates the levels of a path; 'File\Exit' posts Exit's ID 2.
  EXPECT_EQ(On(u"CLKITEM", u"\"File\\Exit\", CLK_MENU"), "1");
  EXPECT_EQ(posted(), std::vector<std::string>{"2 0"});
  // A leading backslash and blanks around each name are ignored, so this reaches Alpha, ID 4.
  EXPECT_EQ(On(u"CLKITEM", u"\"\\edit\\ more \\alpha\", CLK_MENU"), "1");
  EXPECT_EQ(posted(), std::vector<std::string>{"4 0"});
  // In walk order the first 'exit' is File's (ID 2) and the second is Edit's (ID 6).
  EXPECT_EQ(On(u"CLKITEM", u"\"exit\", CLK_MENU, TRUE, 2"), "1") << "n counts matches over the whole tree";
  EXPECT_EQ(posted(), std::vector<std::string>{"6 0"});
  EXPECT_EQ(On(u"CLKITEM", u"\"Copy\", CLK_MENU"), "0") << "a greyed item is not executed";
  // A path must follow the real nesting, and Alpha lies under Edit\More.
  EXPECT_EQ(On(u"CLKITEM", u"\"File\\Alpha\", CLK_MENU"), "0");
  // CHK_MENU reads Beta as checked (1) and Alpha as not (0).
  EXPECT_EQ(On(u"CLKITEM", u"\"beta\", CHK_MENU"), "1");
  EXPECT_EQ(On(u"CLKITEM", u"\"alpha\", CHK_MENU"), "0");
  EXPECT_EQ(On(u"CLKITEM", u"\"beta\", CLK_MENU, TRUE"), "0") << "already checked";
  EXPECT_EQ(posted(), std::vector<std::string>{});
  // Nine named entries count, the separator excluded. In depth-first order they run File, New,
  // Exit, Edit, Copy, More, Alpha, Beta, Exit, so index 1 is New and index 8 is the second Exit.
  EXPECT_EQ(On(u"GETITEM", u"ITM_MENU"), "9");
  EXPECT_EQ(Eval(u"ALL_ITEM_LIST[1] + \"/\" + ALL_ITEM_LIST[8]"), "New/Exit");
}

// When no toolbar button has the text, the toolbar step clicks a top-level
// menu-bar item with the real mouse at its centre; a window that reaches off
// the desktop is moved first so that the click lands on the item.
TEST_F(ControlItemsTest, ToolbarStepFallsBackToTheMenuBarWithTheRealMouse) {
  using platform::MenuItem;
  // Only items 0, 1 and 3 get bar rectangles. Tools, item 2, is greyed through its state field.
  t.desktop->Get(main).menuBar = 0x600;
  t.items->menus[0x600] = {MenuItem{u"&File", 0, 0x601}, MenuItem{u"&View", 0, 0x602}, MenuItem{u"&Tools", 0, 0x603, 3},
                           MenuItem{u"View", 0, 0x604}};
  t.items->menuBarRects[{0x600, 0}] = {0, 10, 40, 30};
  t.items->menuBarRects[{0x600, 1}] = {40, 10, 80, 30};
  t.items->menuBarRects[{0x600, 3}] = {1000, 10, 1060, 30};
  const auto mouse = [&] {
    std::vector<std::string> events;
    for (std::string& line : t.input->TakeLog()) {
      if (line.starts_with("cursor ") || line.starts_with("mouse ")) events.push_back(std::move(line));
    }
    return events;
  };
  (void)mouse();
  using Events = std::vector<std::string>;
  EXPECT_EQ(On(u"CLKITEM", u"\"view\", CLK_TOOLBAR"), "1");
  // No toolbar exists, so the first 'view', item 1, is clicked at the centre of its rectangle
  // 40..80 by 10..30, which is 60,20.
  EXPECT_EQ(mouse(), (Events{"cursor 60 20", "mouse left-down", "mouse left-up"}));
  EXPECT_EQ(On(u"CLKITEM", u"\"view\", CLK_TOOLBAR, TRUE, 2"), "1");
  EXPECT_EQ(t.desktop->Get(main).rect, (platform::WindowRect{-36, 0, 564, 400})) << "moved onto the desktop";
  // The second 'view' is item 3 at 1000..1060. After the window shifts 36 to the left, its centre
  // 1030 lands at 994.
  EXPECT_EQ(mouse(), (Events{"cursor 994 20", "mouse left-down", "mouse left-up"}));
  EXPECT_EQ(On(u"CLKITEM", u"\"tools\", CLK_TOOLBAR"), "0") << "a greyed item is not clicked";
  EXPECT_EQ(On(u"CLKITEM", u"\"file\", CLK_TOOLBAR, FALSE"), "0") << "already in the wanted state";
  // Adding 268435456 to the flags gives a call that returns 1 without touching the mouse.
  EXPECT_EQ(On(u"CLKITEM", u"\"file\", 268435456 + CLK_TOOLBAR"), "1") << "a check-state query does not click";
  EXPECT_EQ(On(u"CLKITEM", u"\"help\", CLK_TOOLBAR"), "0");
  // None of the failed or query calls produced any mouse input.
  EXPECT_EQ(mouse(), Events{});
}

}  // namespace
}  // namespace kobu
