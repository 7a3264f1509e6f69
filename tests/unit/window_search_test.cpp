/*
 * Checks the window ID table, the listing filter and the search functions directly, without
 * evaluating scripts. Each test builds a WindowTestDesktop whose Top calls stack windows with the
 * first one topmost. It then calls ListableWindow, FindTopWindow, FindChildWindow,
 * WindowFromCursor or SearchFallback against the table returned by t.windows(). The cases fix the
 * order of search passes: visibility, foreground and exact or partial title decide which of
 * several matching windows wins, ahead of stacking order.
 */
#include "automation/window_search.h"

#include <gtest/gtest.h>

#include "automation/window_list.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

using platform::FakeWindow;
using testing::Hidden;
using testing::WindowTestDesktop;

// IDs start at 1 in the order handles are first seen, a repeated handle keeps its ID, kNoWindow
// maps to -1, and ID 0 resolves to the current foreground window.
TEST(WindowIdTable, IdsNameTheirHandleForOneRun) {
  WindowTestDesktop t;
  const WindowHandle a = t.Top(u"A", u"C");
  const WindowHandle b = t.Top(u"B", u"C");
  WindowIdTable& ids = t.windows();
  EXPECT_EQ(ids.HandleToId(kNoWindow), -1);
  EXPECT_EQ(ids.HandleToId(a), 1);
  EXPECT_EQ(ids.HandleToId(b), 2);
  EXPECT_EQ(ids.HandleToId(a), 1);
  EXPECT_EQ(ids.IdToHandle(2), b);
  EXPECT_EQ(ids.IdToHandle(3), kNoWindow);
  EXPECT_EQ(ids.IdToHandle(-1), kNoWindow);
  t.desktop->SetForeground(b);
  EXPECT_EQ(ids.IdToHandle(0), b);

  // A closed window keeps its slot and names nothing; new handles go after it.
  t.desktop->Close(a);
  EXPECT_EQ(ids.IdToHandle(1), kNoWindow);
  EXPECT_EQ(ids.HandleToId(t.Top(u"D", u"C")), 3);

  // Loading a script empties the table, so b is numbered 1 again. OnRunStart empties it as well,
  // leaving ID 1 naming nothing.
  t.engine.Load({});
  EXPECT_EQ(ids.size(), 0U);
  EXPECT_EQ(ids.HandleToId(b), 1);
  ids.OnRunStart(t.engine);
  EXPECT_EQ(ids.IdToHandle(1), kNoWindow);
}

// The value is first tried as an ID and only then as a raw handle. -1 and a number that is neither
// a known ID nor a window give kNoWindow.
TEST(WindowIdTable, IdOrHandleTakesIdsFirstThenHandles) {
  WindowTestDesktop t;
  const WindowHandle a = t.Top(u"A", u"C");
  WindowIdTable& ids = t.windows();
  ASSERT_EQ(ids.HandleToId(a), 1);
  EXPECT_EQ(ids.IdOrHandleToHandle(1), a);
  EXPECT_EQ(ids.IdOrHandleToHandle(static_cast<std::int64_t>(a)), a);
  EXPECT_EQ(ids.IdOrHandleToHandle(-1), kNoWindow);
  EXPECT_EQ(ids.IdOrHandleToHandle(999999), kNoWindow);
}

// ListableWindow reports whether a window is listed and fills in its trimmed, upper-cased title
// and class. An invisible titled window stays in, helper classes are dropped even when visible,
// and the DDE row is dropped only while invisible and only for its exact class text.
TEST(WindowList, FilterLeavesOutHelperAndOwnWindows) {
  struct Case {
    const char* what;
    FakeWindow window;
    bool listed;
  };
  auto make = [](std::u16string title, std::u16string className, bool visible) {
    FakeWindow window;
    window.title = std::move(title);
    window.className = std::move(className);
    window.visible = visible;
    return window;
  };
  WindowTestDesktop t;
  const WindowHandle owner = t.Top(u"Owner", u"X");
  Case cases[] = {
      {"visible titled", make(u"  Notepad ", u"Notepad", true), true},
      {"invisible titled", make(u"Hidden", u"X", false), true},
      {"tool tips", make(u"Tip", u"tooltips_class32", true), false},
      {"hint window", make(u"", u"THintWindow", true), false},
      {"empty title, shadow", make(u"", u"SysShadow", true), false},
      {"empty title, note", make(u"", u"MS_WINNOTE", true), false},
      {"skip table row", make(u"DDE Server Window", u"OleDdeWndClass", false), false},
      {"skip table row only when invisible", make(u"DDE Server Window", u"OleDdeWndClass", true), true},
      {"skip table literal class", make(u"DDE Server Window", u"OleDdeWndClass 0X12345678", false), true},
      {"pnp notification", make(u"MSP PNP Notification Window", u"X", false), false},
  };
  for (Case& c : cases) {
    const WindowHandle window = t.desktop->Add(c.window);
    std::u16string title, className;
    EXPECT_EQ(ListableWindow(t.windows(), window, title, className), c.listed) << c.what;
  }
  // A rect from x 10 to x 10 has zero width, which drops an empty-titled window.
  FakeWindow zero = make(u"", u"Z", true);
  zero.rect = {10, 10, 10, 50};
  FakeWindow disabled = make(u"Off", u"X", false);
  disabled.enabled = false;
  FakeWindow owned = make(u"Owned", u"X", false);
  owned.owner = owner;
  // ownedParent is an unchanged copy of owned; the only difference is the child added to it below,
  // which keeps it in the list.
  FakeWindow ownedParent = owned;
  const struct {
    const char* what;
    WindowHandle window;
    bool listed;
  } more[] = {
      {"empty title, no area", t.desktop->Add(zero), false},
      {"invisible disabled", t.desktop->Add(disabled), false},
      {"invisible owned without children", t.desktop->Add(owned), false},
      {"invisible owned with a child", t.desktop->Add(ownedParent), true},
      {"own window", t.Top(u"kobu", u"TFOya"), false},
  };
  t.Child(more[3].window, u"c", u"Button");
  // The own window is registered only after it is added and before the checks, so it is dropped as
  // the GUI's own window and not because of its title or class.
  t.windows().SetOwnWindow(OwnWindow::Main, more[4].window);
  for (const auto& c : more) {
    std::u16string title, className;
    EXPECT_EQ(ListableWindow(t.windows(), c.window, title, className), c.listed) << c.what;
  }
  std::u16string title, className;
  ASSERT_TRUE(ListableWindow(t.windows(), t.Top(u" Mixed Case\t", u"cls"), title, className));
  EXPECT_EQ(title, u"MIXED CASE");
  EXPECT_EQ(className, u"CLS");
}

TEST(WindowSearch, TopLevelPassesRunInTheirOrder) {
  // Windows are listed topmost first; each case adds a window that an earlier
  // pass prefers, below a window that a later pass would take.
  struct Case {
    const char* what;
    std::u16string_view title;
    int expected;  // index into the windows below
  };
  WindowTestDesktop t;
  const WindowHandle windows[] = {
      t.Top(u"Report - Editor", u"EDIT"),     // 0 visible
      t.Top(u"Report", u"EDIT", Hidden()),    // 1 hidden
      t.Top(u"Report", u"EDIT"),              // 2 visible
      t.Top(u"Old Report", u"EDIT"),          // 3 visible, the foreground window
      t.Top(u"Memo pad", u"EDIT", Hidden()),  // 4 hidden
      t.Top(u"Memo", u"EDIT", Hidden()),      // 5 hidden
      t.Top(u"A memo list", u"EDIT"),         // 6 visible
  };
  t.desktop->SetForeground(windows[3]);
  // The cases give the pass order: foreground exact, visible exact, foreground partial, visible
  // partial, hidden exact, hidden partial. For example, "REP" matches 0, 2 and 3, and 3 wins as
  // the foreground window.
  const Case cases[] = {
      {"visible exact beats foreground partial, hidden exact and higher partials", u"report", 2},
      {"foreground partial beats a higher visible partial", u"REP", 3},
      {"visible partial beats hidden exact", u"MEMO", 6},
      {"hidden partial", u"PAD", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindTopWindow(t.windows(), c.title, u""), windows[c.expected]) << c.what;
  }
  // With 6 closed, "MEMO" has only hidden matches: 4 by part of its title and 5 exactly, and 5
  // wins although 4 is higher.
  t.desktop->Close(windows[6]);
  EXPECT_EQ(FindTopWindow(t.windows(), u"MEMO", u""), windows[5]) << "hidden exact beats a higher hidden partial";
  // The new window is the lowest, yet as foreground exact it beats the visible exact match at
  // index 2.
  const WindowHandle lowest = t.Top(u"Report", u"EDIT");
  t.desktop->SetForeground(lowest);
  EXPECT_EQ(FindTopWindow(t.windows(), u"REPORT", u""), lowest) << "foreground exact beats a higher visible exact";
  EXPECT_EQ(FindTopWindow(t.windows(), u"nothing", u""), kNoWindow);
}

// The class matches as a case-insensitive prefix: "KOBUFIX" finds windows of class KobuFixture.
TEST(WindowSearch, ClassIsAPrefixAndTitlesMayBeEmpty) {
  WindowTestDesktop t;
  const WindowHandle titled = t.Top(u"Kobu Fixture", u"KobuFixture");
  const WindowHandle second = t.Top(u"Kobu Fixture Second", u"KobuFixture");
  const WindowHandle untitled = t.Top(u"", u"KobuFixtureExtra");
  EXPECT_EQ(FindTopWindow(t.windows(), u"Kobu Fixture", u"KOBUFIXTURE"), titled);
  EXPECT_EQ(FindTopWindow(t.windows(), u"Second", u"KOBUFIX"), second);
  EXPECT_EQ(FindTopWindow(t.windows(), u"Second", u"OTHER"), kNoWindow);
  // An empty title finds a window of the class whatever its title, but an
  // empty-titled window of the class comes first.
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"KOBUFIXTURE"), untitled);
  t.desktop->Close(untitled);
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"KOBUFIXTURE"), titled);
  // An empty title with an empty class matches nothing.
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u""), kNoWindow);
  // The Null title finds only windows without a title.
  EXPECT_EQ(FindTopWindow(t.windows(), kNoTitleMarker, u"KOBUFIXTURE"), kNoWindow);
  // KobuFixtureTool has the KOBUFIXTURE prefix and no title, so the no-title search now finds it.
  const WindowHandle blank = t.Top(u"", u"KobuFixtureTool");
  EXPECT_EQ(FindTopWindow(t.windows(), kNoTitleMarker, u"KOBUFIXTURE"), blank);
}

// HalfWidthFold turns full-width letters and the ideographic space into ASCII and upper-cases
// them. The search folds both sides, so a full-width katakana query matches the half-width
// katakana in the title.
TEST(WindowSearch, FullWidthAndHalfWidthSpellingsMatch) {
  WindowTestDesktop t;
  const WindowHandle window = t.Top(u"Memo Pad ｶﾀｶﾅ", u"X");
  EXPECT_EQ(HalfWidthFold(u"ＭＥＭＯ　ＰＡＤ"), u"MEMO PAD");
  EXPECT_EQ(FindTopWindow(t.windows(), u"ｍｅｍｏ　ｐａｄ　カタカナ", u""), window);
  EXPECT_EQ(FindTopWindow(t.windows(), u"カタカナ", u""), window);
}

// With only a process ID, a visible window with area wins, then a hidden one, then one with no
// area, whatever their stacking order. "shown" is the lowest window yet wins first.
TEST(WindowSearch, ProcessPassesPreferVisibleWindowsWithArea) {
  WindowTestDesktop t;
  FakeWindow other;
  other.processId = 7;
  FakeWindow noArea = other;
  noArea.rect = {0, 0, 0, 0};
  noArea.title = u"t";
  const WindowHandle flat = t.Top(u"flat", u"X", noArea);
  const WindowHandle hidden = t.Top(u"hidden", u"X", [&] {
    FakeWindow w = other;
    w.visible = false;
    return w;
  }());
  const WindowHandle shown = t.Top(u"shown", u"X", other);
  // Process 7 owns all three windows, and process 8 owns none.
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"", 7), shown);
  t.desktop->Close(shown);
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"", 7), hidden);
  t.desktop->Close(hidden);
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"", 7), flat);
  EXPECT_EQ(FindTopWindow(t.windows(), u"", u"", 8), kNoWindow);
}

// A hidden exact child title beats a visible partial one. "button" finds only the partial caption,
// so the class is not part of the match.
TEST(WindowSearch, ChildPassesTakeAnyExactTitleBeforePartials) {
  WindowTestDesktop t;
  const WindowHandle parent = t.Top(u"Dialog", u"#32770");
  const WindowHandle partial = t.Child(parent, u"OK button", u"Button");
  const WindowHandle exact = t.Child(parent, u"OK", u"Button", Hidden());
  EXPECT_EQ(FindChildWindow(t.windows(), parent, u"ok"), exact);
  EXPECT_EQ(FindChildWindow(t.windows(), parent, u"button"), partial);
  EXPECT_EQ(FindChildWindow(t.windows(), parent, u"Cancel"), kNoWindow);
}

// The desktop's innermost window at the point is the button, and WindowFromCursor climbs from it
// through the panel to the top-level frame.
TEST(WindowSearch, CursorWindowStepsUpToTheTopLevelWindow) {
  WindowTestDesktop t;
  FakeWindow frame;
  frame.rect = {100, 100, 400, 400};
  const WindowHandle top = t.Top(u"Frame", u"X", frame);
  FakeWindow inner = frame;
  inner.rect = {120, 120, 300, 300};
  const WindowHandle panel = t.Child(top, u"", u"Panel", inner);
  const WindowHandle button = t.Child(panel, u"Go", u"Button", inner);
  EXPECT_EQ(t.desktop->InnermostWindowAt({150, 150}), button);
  EXPECT_EQ(WindowFromCursor(t.windows(), {150, 150}), top);
  EXPECT_EQ(WindowFromCursor(t.windows(), {900, 900}), kNoWindow);
}

// The fallback finds the editor window once the path is dropped from the query. A bare file name
// without the editor's suffix finds nothing.
TEST(WindowSearch, FallbackStripsTheEditorsPath) {
  WindowTestDesktop t;
  const WindowHandle editor = t.Top(u"memo.txt - 秀丸", u"Hidemaru32Class");
  EXPECT_EQ(SearchFallback(t.windows(), u"C:\\DOCS\\MEMO.TXT - 秀丸", u"", false), editor);
  EXPECT_EQ(SearchFallback(t.windows(), u"MEMO.TXT", u"", false), kNoWindow);
}

}  // namespace
}  // namespace kobu
