/*
 * Checks the script engine's window builtins and BringToFront against a fake desktop, not real
 * windows. Each test builds windows with the fixture's Top and Child, evaluates a script
 * expression in the engine's global frame, and compares the result as UTF-8 text. Side effects are
 * checked through the desktop's log of action strings or through engine fields such as
 * ActionSinceSearch and RunFailed. Window IDs come from the shared ID table, which hands out the
 * next number the first time it sees a handle, so expected IDs depend on the order in which
 * windows are first named.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/bring_to_front.h"
#include "automation/input_state.h"
#include "platform/codepage.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

using platform::FakeWindow;
using testing::Hidden;

// Helpers turn engine values, IDs and handles into std::string, so each expectation is a plain
// string comparison.
class WindowBuiltinTest : public ::testing::Test {
 protected:
  // The value goes through ValueToText and then WideToUtf8, so numbers come back as decimal text
  // and a failed lookup reads "-1".
  std::string Eval(std::u16string_view text) {
    return platform::WideToUtf8(ValueToText(t.engine.Evaluate(text, t.engine.GlobalFrame)));
  }
  // HandleToId registers an unseen handle, so calling Id() can itself add an entry to the table.
  std::string Id(WindowHandle window) { return std::to_string(t.windows().HandleToId(window)); }
  std::string Number(std::uintptr_t value) { return std::to_string(value); }
  // An empty log gives an empty string, so a test can compare against it without checking the size
  // first.
  std::string LastAction() { return t.desktop->actions.empty() ? std::string() : t.desktop->actions.back(); }
  // Searches the whole log, for actions that later ones may have followed, such as the restore
  // that comes before a place.
  bool Did(const std::string& action) {
    for (const std::string& done : t.desktop->actions) {
      if (done == action) return true;
    }
    return false;
  }

  // gtest builds a new fixture for each test, so each test starts with its own engine, desktop and
  // host.
  testing::WindowTestDesktop t;
};

// Titles match ignoring case and by substring: "second" finds "Kobu Fixture Second", and the class
// "kobufix" matches as a prefix.
TEST_F(WindowBuiltinTest, GetIdFindsByTitleClassAndChildTitle) {
  const WindowHandle main = t.Top(u"Kobu Fixture", u"KobuFixture");
  const WindowHandle second = t.Top(u"Kobu Fixture Second", u"KobuFixture");
  const WindowHandle ok = t.Child(second, u"OK", u"Button");
  EXPECT_EQ(Eval(u"GETID(\"Kobu Fixture\")"), Id(main));
  EXPECT_EQ(Eval(u"GETID(\"second\", \"kobufix\")"), Id(second));
  // The fourth argument names a child title looked up under the window found by the first two
  // arguments, and the ID returned is the child's.
  EXPECT_EQ(Eval(u"GETID(\"Second\", \"\", 0.001, \"ok\")"), Id(ok));
  // The parent exists, but a missing child still makes the whole call return -1.
  EXPECT_EQ(Eval(u"GETID(\"Second\", \"\", 0.001, \"Apply\")"), "-1");
  EXPECT_EQ(Eval(u"GETID(\"Kobu Fixture\")"), Id(main)) << "the same ID again";
}

TEST_F(WindowBuiltinTest, GetIdWithAMillisecondMakesOneTry) {
  t.Top(u"Other", u"X");
  // enumerations counts walks over the desktop, so a difference of exactly 1 shows no retry after
  // the first miss.
  const int before = t.desktop->enumerations;
  EXPECT_EQ(Eval(u"GETID(\"Missing\", \"\", 0.001)"), "-1");
  EXPECT_EQ(t.desktop->enumerations - before, 1);
}

TEST_F(WindowBuiltinTest, GetIdWaitsForAWindowThatAppears) {
  int pumps = 0;
  // onPump runs while GETID waits, and the window appears only on the 50th pump, so any ID here
  // shows the search repeated during the wait.
  t.host.onPump = [&] {
    if (++pumps == 50) t.Top(u"Late", u"X");
  };
  EXPECT_NE(Eval(u"GETID(\"Late\", \"\", 5)"), "-1");
  EXPECT_GE(pumps, 50);
}

// A wait of -1 has no end of its own, so only the StopLevel set on the 100th pump can end it, and
// the bound of 200 shows the wait stops soon after.
TEST_F(WindowBuiltinTest, GetIdWithoutEndEndsWhenTheRunStops) {
  int pumps = 0;
  t.host.onPump = [&] {
    if (++pumps == 100) t.engine.StopLevel = 1;
  };
  EXPECT_EQ(Eval(u"GETID(\"Never\", \"\", -1)"), "-1");
  EXPECT_LT(pumps, 200);
}

// A search stores the query upper-cased in LastSearchTitle and as written in LastGetIdTitle, and a
// new title clears ActionSinceSearch.
TEST_F(WindowBuiltinTest, GetIdRemembersItsSearches) {
  t.Top(u"Memo", u"X");
  t.engine.ActionSinceSearch = true;
  Eval(u"GETID(\"memo\")");
  EXPECT_EQ(t.engine.LastSearchTitle, u"MEMO");
  EXPECT_EQ(t.engine.LastGetIdTitle, u"memo");
  EXPECT_FALSE(t.engine.ActionSinceSearch);
  t.engine.ActionSinceSearch = true;
  Eval(u"GETID(\"memo\")");
  EXPECT_TRUE(t.engine.ActionSinceSearch) << "a repeated title leaves the flag";
  // Loading a script, here an empty one, also clears the flag.
  t.engine.Load({});
  EXPECT_FALSE(t.engine.ActionSinceSearch);
}

TEST_F(WindowBuiltinTest, SpecialTitlesNameWindowsWithoutASearch) {
  const WindowHandle active = t.Top(u"Active", u"X");
  t.desktop->SetForeground(active);
  EXPECT_EQ(Eval(u"GETID(GET_ACTIVE_WIN)"), Id(active));
  EXPECT_EQ(Eval(u"GETID(GET_THISKOBU_WIN)"), "-1") << "no main window in a console run";
  EXPECT_EQ(Eval(u"GETID(GET_STOPFORM_WIN)"), "-1");
  EXPECT_EQ(Eval(u"GETID(GET_FUKIDASI_WIN)"), "-1");
  // The GUI registers its windows; the special titles name them, a search never finds them.
  const struct {
    OwnWindow which;
    std::u16string_view constant;
    std::u16string_view title;
  } own[] = {{OwnWindow::Main, u"GET_THISKOBU_WIN", u"kobu"},
             {OwnWindow::Stop, u"GET_STOPFORM_WIN", u"script.kbs"},
             {OwnWindow::Engine, u"GET_LOGPRINT_WIN", u"Log"},
             {OwnWindow::Balloon, u"GET_FUKIDASI_WIN", u"balloon"}};
  // For each entry the window is registered as the GUI's own, found by its constant, and then
  // missed by a one-try title search.
  for (const auto& window : own) {
    const WindowHandle handle = t.Top(std::u16string(window.title), u"Own");
    t.windows().SetOwnWindow(window.which, handle);
    EXPECT_EQ(Eval(u"GETID(" + std::u16string(window.constant) + u")"), Id(handle));
    EXPECT_EQ(Eval(u"GETID(\"" + std::u16string(window.title) + u"\", \"\", 0.001)"), "-1");
  }
  FakeWindow frame;
  frame.rect = {200, 200, 700, 700};
  const WindowHandle top = t.Top(u"Frame", u"X", frame);
  frame.rect = {210, 210, 250, 250};
  const WindowHandle button = t.Child(top, u"Go", u"Button", frame);
  // The point (220, 220) lies inside both the frame (200 to 700) and the button (210 to 250), so
  // the _WIN form gives the top-level window and the _OBJ form gives the innermost control.
  t.desktop->SetCursor({220, 220});
  EXPECT_EQ(Eval(u"GETID(GET_FROMPOINT_WIN)"), Id(top));
  EXPECT_EQ(Eval(u"GETID(GET_FROMPOINT_OBJ)"), Id(button));
}

// ID 0 stands for the foreground window. IDs never handed out (7) and negative IDs give handle 0,
// while unknown or negative handles give ID -1.
TEST_F(WindowBuiltinTest, HandlesAndIdsConvertBothWays) {
  const WindowHandle a = t.Top(u"A", u"X");
  t.desktop->SetForeground(a);
  EXPECT_EQ(Eval(u"IDTOHND(0)"), Number(a));
  EXPECT_EQ(Eval(u"IDTOHND(7)"), "0");
  EXPECT_EQ(Eval(u"IDTOHND(-5)"), "0");
  EXPECT_EQ(Eval(u"HNDTOID(" + platform::Utf8ToWide(Number(a)) + u")"), "1");
  EXPECT_EQ(Eval(u"HNDTOID(" + platform::Utf8ToWide(Number(a)) + u")"), "1");
  EXPECT_EQ(Eval(u"HNDTOID(12345)"), "-1");
  EXPECT_EQ(Eval(u"HNDTOID(-3)"), "-1");
  // After the close, ID 1 names nothing, and B gets 2 because the closed window keeps its slot.
  t.desktop->Close(a);
  EXPECT_EQ(Eval(u"IDTOHND(1)"), "0");
  EXPECT_EQ(Eval(u"HNDTOID(" + platform::Utf8ToWide(Number(t.Top(u"B", u"X"))) + u")"), "2");
}

// The tooltips_class32 window is filtered out, so only A and B count, with IDs 1 and 2 in
// ALL_WIN_ID.
TEST_F(WindowBuiltinTest, GetAllWinListsTopLevelWindowsOrChildren) {
  const WindowHandle a = t.Top(u"A", u"X");
  t.Top(u"B", u"X");
  t.Child(a, u"c1", u"Button");
  t.Child(a, u"c2", u"Edit");
  t.Top(u"tip", u"tooltips_class32");
  EXPECT_EQ(Eval(u"GETALLWIN()"), "2");
  EXPECT_EQ(Eval(u"ALL_WIN_ID[0]"), "1");
  EXPECT_EQ(Eval(u"ALL_WIN_ID[1]"), "2");
  // With A's ID as the argument the children are listed instead: c1 gets ID 3 and c2 gets ID 4, so
  // ALL_WIN_ID[1] is 4.
  EXPECT_EQ(Eval(u"GETALLWIN(1)"), "2");
  EXPECT_EQ(Eval(u"ALL_WIN_ID[1]"), "4");
  t.desktop->Close(a);
  EXPECT_EQ(Eval(u"GETALLWIN(1)"), "1") << "a closed window's ID lists the top-level windows";
}

// Results are handles, not IDs. Controls of one class count in screen order from the top, so the
// edit at y 100 comes before the one at y 200.
TEST_F(WindowBuiltinTest, GetCtlHndFindsButtonsByCaptionThenAnyControlByClass) {
  const WindowHandle window = t.Top(u"Dialog", u"#32770");
  FakeWindow low;
  low.rect = {10, 200, 100, 220};
  FakeWindow high;
  high.rect = {10, 100, 100, 120};
  FakeWindow disabled = low;
  disabled.enabled = false;
  const WindowHandle ok = t.Child(window, u"&OK", u"Button", disabled);
  const WindowHandle lowerEdit = t.Child(window, u"", u"Edit", low);
  const WindowHandle upperEdit = t.Child(window, u"", u"Edit", high);
  FakeWindow superclassed = high;
  superclassed.realClassName = u"Button";
  const WindowHandle fancy = t.Child(window, u"Ｆａｎｃｙ", u"FancyButton", superclassed);
  const std::u16string id = platform::Utf8ToWide(Id(window));
  // "ok" matches the caption "&OK" with case ignored, even though that button is disabled.
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"ok\")"), Number(ok));
  // The full-width caption is found with a half-width query.
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"Fancy\")"), Number(fancy));
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"edit\")"), Number(upperEdit));
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"EDIT\", 2)"), Number(lowerEdit));
  // Asking for a third edit when there are only two gives 0.
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"EDIT\", 3)"), "0");
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", \"button\", 2)"), Number(ok)) << "by real class, in screen order";
  EXPECT_EQ(Eval(u"GETCTLHND(" + platform::Utf8ToWide(Number(window)) + u", \"OK\")"), Number(ok))
      << "a window handle works too";
  t.desktop->Get(window).menuBar = 0x777;
  // GET_MENU_HND returns the window's menu bar value rather than a control.
  EXPECT_EQ(Eval(u"GETCTLHND(" + id + u", GET_MENU_HND)"), Number(0x777));
  EXPECT_EQ(Eval(u"GETCTLHND(99, \"OK\")"), "0");
}

// A rect of (10, 20, 310, 220) gives width 300 and height 200. The client values imply insets of 4
// on the left, right and bottom and 24 on top: 300 - 8 = 292, 200 - 28 = 172, 20 + 24 = 44.
TEST_F(WindowBuiltinTest, StatusAnswersEveryItem) {
  FakeWindow shape;
  shape.rect = {10, 20, 310, 220};
  shape.processId = 42;
  const WindowHandle window = t.Top(u" Title ", u"MyClass", shape);
  const WindowHandle child = t.Child(window, u"c", u"Button");
  t.desktop->SetForeground(window);
  const std::u16string id = platform::Utf8ToWide(Id(window));
  const struct {
    const char16_t* item;
    const char* expected;
  } cases[] = {
      {u"ST_X", "10"},          {u"ST_Y", "20"},    {u"ST_WIDTH", "300"},   {u"ST_HEIGHT", "200"},
      {u"ST_CLX", "14"},        {u"ST_CLY", "44"},  {u"ST_CLWIDTH", "292"}, {u"ST_CLHEIGHT", "172"},
      {u"ST_TITLE", "Title"},   {u"ST_ICON", "0"},  {u"ST_VISIBLE", "1"},   {u"ST_ACTIVE", "1"},
      {u"ST_CLASS", "MyClass"}, {u"ST_BUSY", "0"},  {u"ST_PARENT", "-1"},   {u"ST_PATH", ""},
      {u"ST_PROCESS", "42"},    {u"ST_WIN64", "0"}, {u"19", "0"},           {u"0", "0"},
  };
  for (const auto& c : cases) {
    // The title " Title " is reported trimmed, a top-level window's parent is -1, and items 19 and
    // 0 give 0.
    EXPECT_EQ(Eval(u"STATUS(" + id + u", " + c.item + u")"), c.expected) << platform::WideToUtf8(c.item);
  }
  EXPECT_EQ(Eval(u"STATUS(" + platform::Utf8ToWide(Id(child)) + u", ST_PARENT)"), Id(window));
  // For an unknown ID, number items give 0 and the title gives an empty string.
  EXPECT_EQ(Eval(u"STATUS(99, ST_X)"), "0");
  EXPECT_EQ(Eval(u"STATUS(99, ST_TITLE)"), "");
  EXPECT_EQ(Eval(u"STATUS(99, ST_PROCESS)"), "0");
}

// The fake desktop records each call as a string of verb, handle and arguments, and the last one
// shows which call each command made. A raw number list is posted as the message and its two
// parameters.
TEST_F(WindowBuiltinTest, CtrlWinRunsEachCommand) {
  const WindowHandle window = t.Top(u"W", u"X");
  const std::string w = Number(window);
  const std::u16string id = platform::Utf8ToWide(Id(window));
  const struct {
    const char16_t* command;
    std::string action;
  } cases[] = {
      {u"HIDE", "show " + w + " hide"},      {u"SHOW", "show " + w + " show"},
      {u"MIN", "show " + w + " minimize"},   {u"MAX", "show " + w + " maximize"},
      {u"NORMAL", "show " + w + " restore"}, {u"TOPMOST", "topmost " + w + " 1"},
      {u"NOTOPMOST", "topmost " + w + " 0"}, {u"CLOSE", "post " + w + " 274 61536 0"},
      {u"CLOSE2", "post " + w + " 18 0 0"},  {u"1024, 5, -1", "post " + w + " 1024 5 -1"},
      {u"ACTIVATE", "foreground " + w},
  };
  for (const auto& c : cases) {
    Eval(u"CTRLWIN(" + id + u", " + c.command + u")");
    EXPECT_EQ(LastAction(), c.action) << platform::WideToUtf8(c.command);
  }
  // CLOSE counts as an action, so it sets the flag that a later GETID of the same title consults.
  t.engine.ActionSinceSearch = false;
  Eval(u"CTRLWIN(" + id + u", CLOSE)");
  EXPECT_TRUE(t.engine.ActionSinceSearch);
  t.desktop->actions.clear();
  Eval(u"CTRLWIN(99, HIDE)");
  EXPECT_TRUE(t.desktop->actions.empty()) << "no window, nothing happens";
}

// 4294967296 is 2^32, one past the largest unsigned 32-bit value, so the run fails before anything
// is posted.
TEST_F(WindowBuiltinTest, CtrlWinMessageOutside32BitsIsARangeError) {
  const WindowHandle window = t.Top(u"W", u"X");
  const std::u16string id = platform::Utf8ToWide(Id(window));
  Eval(u"CTRLWIN(" + id + u", 4294967296, 0, 0)");
  EXPECT_TRUE(t.engine.RunFailed);
  EXPECT_TRUE(t.desktop->actions.empty());
}

TEST_F(WindowBuiltinTest, AcwActivatesMovesAndSizes) {
  FakeWindow shape;
  shape.rect = {10, 10, 110, 110};
  const WindowHandle window = t.Top(u"W", u"X", shape);
  const std::string w = Number(window);
  const std::u16string id = platform::Utf8ToWide(Id(window));
  // With only an ID, the place keeps the current rect: 110 - 10 gives 100 for each side, and no
  // restore is done.
  Eval(u"ACW(" + id + u")");
  EXPECT_EQ(LastAction(), "place " + w + " 10 10 100 100") << "activate and raise only";
  EXPECT_FALSE(Did("show " + w + " restore"));
  EXPECT_EQ(t.desktop->Foreground(), window);
  // Giving x and y adds the move flag and keeps the size, and the input extension's mouse origin
  // takes the new y.
  Eval(u"ACW(" + id + u", 50, 60)");
  EXPECT_EQ(LastAction(), "place " + w + " 50 60 100 100 move");
  EXPECT_EQ(t.engine.Extension<InputState>()->MouseOrigin.y, 60) << "the mouse origin follows the window";
  // Giving a size adds the size flag and restores the window first.
  Eval(u"ACW(" + id + u", 50, 60, 300, 200)");
  EXPECT_EQ(LastAction(), "place " + w + " 50 60 300 200 size");
  EXPECT_TRUE(Did("show " + w + " restore"));
  // A height of 0 keeps the 200 from the previous call while the width changes to 400.
  Eval(u"ACW(" + id + u", 50, 60, 400, 0)");
  EXPECT_EQ(LastAction(), "place " + w + " 50 60 400 200 size") << "a size of 0 keeps that direction";
  t.desktop->actions.clear();
  Eval(u"ACW(-1, 5, 5)");
  EXPECT_TRUE(t.desktop->actions.empty());
}

// ID 0 here repeats the search for "Wanted" rather than taking the foreground window, which is
// "Other".
TEST_F(WindowBuiltinTest, AcwOfIdZeroSearchesTheLastGetIdTitleAgain) {
  const WindowHandle wanted = t.Top(u"Wanted", u"X");
  const WindowHandle other = t.Top(u"Other", u"X");
  Eval(u"GETID(\"Wanted\")");
  t.desktop->SetForeground(other);
  Eval(u"ACW(0, 5, 5)");
  EXPECT_EQ(LastAction(), "place " + Number(wanted) + " 5 5 100 100 move");
}

// A shape in the system cursor list gives its index plus one (entry 5 gives 6), and any other
// shape gives its value negated.
TEST_F(WindowBuiltinTest, MusCurNumbersSystemCursors) {
  t.desktop->cursorShape = t.desktop->SystemCursors()[5];
  EXPECT_EQ(Eval(u"MUSCUR()"), "6");
  t.desktop->cursorShape = 1234;
  EXPECT_EQ(Eval(u"MUSCUR()"), "-1234");
}

// The child is an MDI child that refuses the foreground. BringToFront drops the lock timeout to 0,
// brings the frame that holds the MDIClient to the front, and then restores the timeout.
TEST_F(WindowBuiltinTest, BringToFrontLiftsTheForegroundLockAndRaisesMdiFrames) {
  const WindowHandle frame = t.Top(u"Frame", u"X");
  const WindowHandle client = t.Child(frame, u"", u"MDIClient");
  FakeWindow mdi;
  mdi.mdiChild = true;
  const WindowHandle child = t.Child(client, u"Doc", u"X", mdi);
  t.desktop->refusesForeground.push_back(child);
  BringToFront(t.engine, child);
  EXPECT_TRUE(Did("lock timeout 0"));
  EXPECT_EQ(LastAction(), "foreground " + Number(frame));
  EXPECT_EQ(t.desktop->lockTimeout, 200000U) << "restored";
}

// An empty command gives -1. A program that cannot be started also gives -1, but the attempt still
// counts as an action.
TEST_F(WindowBuiltinTest, ExecOfNothingOrOfAMissingProgramGivesMinusOne) {
  EXPECT_EQ(Eval(u"EXEC(\"\")"), "-1");
  t.engine.ActionSinceSearch = false;
  EXPECT_EQ(Eval(u"EXEC(\"no-such-program.exe\")"), "-1");
  EXPECT_TRUE(t.engine.ActionSinceSearch);
}

}  // namespace
}  // namespace kobu
