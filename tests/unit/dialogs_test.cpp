/*
 * Tests the dialog helpers and the built-ins that use them. The pure helpers cover MSGBOX text and
 * links, SLCTBOX lists and results, and POPUPMENU nesting. The built-ins MSGBOX, INPUT, SLCTBOX,
 * POPUPMENU and FUKIDASI run from script against ScriptedDialogs, which logs each request as a
 * line in shown and returns preset answers. The fixture installs the built-in library, then
 * automation on a fake window system, input on a recording device, and the scripted dialogs,
 * keeping raw pointers to reach them after ownership moves into the engine. Hooks let a test act
 * while a modal dialog or popup menu waits, to check thread hand-overs, stopping and the input
 * lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "automation/automation_library.h"
#include "automation/input_library.h"
#include "automation/window_id_table.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "forms/dialog_builtins.h"
#include "forms/dialog_state.h"
#include "forms/message_text.h"
#include "forms/popup_items.h"
#include "forms/select_list.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/headless/fake_window_system.h"
#include "platform/input_recorder.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

// Conversions through the platform code page helpers, used to compare wide results with UTF-8
// literals.
std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(text); }
std::u16string Wide(std::string_view text) { return platform::Utf8ToWide(text); }

// ---- the message text of MSGBOX

TEST(MessageText, LongMessagesAreCutAndGetNoLinks) {
  // Five characters over the limit: the text is cut at kMessageLimit and "..." added, giving
  // kMessageLimit + 3.
  const std::u16string longText(kMessageLimit + 5, u'a');
  const PreparedMessage cut = PrepareMessage(longText, true);
  EXPECT_EQ(cut.text.size(), kMessageLimit + 3);
  EXPECT_EQ(cut.text.substr(kMessageLimit), u"...");
  std::u16string linked(kLinkedMessageLimit + 1, u'x');
  linked.replace(0, 7, u"http://");
  // A text longer than kLinkedMessageLimit gets no links even when it starts with one, and a false
  // second argument turns link search off.
  EXPECT_TRUE(PrepareMessage(linked, true).links.empty());
  EXPECT_TRUE(PrepareMessage(u"see http://a.example", false).links.empty());
}

TEST(MessageText, LinksAreFoundWithTheirLineAndTheTextBeforeThem) {
  // \n and \r both end a line and become CR LF. The found links' scheme gets an upper-case first
  // letter in the text while the target keeps it as written. The target stops before the comma or
  // the closing parenthesis, and line counts from 0. The https link after another link on the same
  // line is neither listed nor changed.
  const PreparedMessage prepared =
      PrepareMessage(u"first\nsee http://a.example/x, or https://b.example\rmail mailto:me@example.org)", true);
  EXPECT_EQ(Utf8(prepared.text),
            "first\r\nsee Http://a.example/x, or https://b.example\r\nmail Mailto:me@example.org)");
  ASSERT_EQ(prepared.links.size(), 2u);
  EXPECT_EQ(Utf8(prepared.links[0].target), "http://a.example/x");
  EXPECT_EQ(prepared.links[0].line, 1);
  EXPECT_EQ(Utf8(prepared.links[0].lineBefore), "see ");  // blanks are not trimmed
  EXPECT_EQ(Utf8(prepared.links[1].target), "mailto:me@example.org");
  EXPECT_EQ(prepared.links[1].line, 2);
}

TEST(MessageText, TabsBeforeALinkAreLaidOutInBlanks) {
  // Tabs expand to the next multiple of 8 columns: "a" plus 7 blanks, then "b" plus 7 blanks, so
  // the link text starts at column 16.
  const PreparedMessage prepared = PrepareMessage(u"a\tb\thttp://x.example", true);
  EXPECT_EQ(Utf8(prepared.text), "a       b       Http://x.example");
  ASSERT_EQ(prepared.links.size(), 1u);
  EXPECT_EQ(Utf8(prepared.links[0].lineBefore), "a       b       ");
}

// ---- SLCTBOX's list and result

TEST(SelectList, LeadingNumbersArePositionThenMessageThenItems) {
  // Two leading numbers give the position. With only one, it is taken as the message and the box
  // is centred, and no entries give no items.
  SelectList placed = SplitSelectList({u"10", u"20", u"pick", u"a", u"b"}, 0);
  ASSERT_TRUE(placed.at);
  EXPECT_EQ(placed.at->x, 10);
  EXPECT_EQ(placed.at->y, 20);
  EXPECT_EQ(Utf8(placed.message), "pick");
  EXPECT_EQ(placed.items.size(), 2u);
  SelectList centred = SplitSelectList({u"10", u"pick", u"a"}, 0);
  EXPECT_FALSE(centred.at);
  EXPECT_EQ(Utf8(centred.message), "10");
  EXPECT_TRUE(SplitSelectList({}, 0).items.empty());
}

// Check-box answers come back as bits, so only 31 items are kept; with texts or numbers asked for,
// all 40 stay.
TEST(SelectList, OnlyThirtyOneItemsFitInBits) {
  std::vector<std::u16string> entries{u"message"};
  for (int i = 0; i < 40; ++i) entries.push_back(u"item");
  EXPECT_EQ(SplitSelectList(entries, select_kind::kCheckBoxes).items.size(), 31u);
  EXPECT_EQ(SplitSelectList(entries, select_kind::kCheckBoxes | select_kind::kTexts).items.size(), 40u);
  EXPECT_EQ(SplitSelectList(entries, select_kind::kNumbers).items.size(), 40u);
}

// Check boxes 0 and 2 give bits 1 + 4 = 5, while texts or numbers are joined with a tab. Buttons
// give the chosen index plus 1 (1 gives 2) or 0 for none. Texts with nothing chosen give empty
// text, but a timeout gives 0.
TEST(SelectList, ResultsInEachForm) {
  const std::vector<std::u16string> items{u"a", u"b", u"c"};
  const struct {
    std::int32_t kind;
    std::vector<int> chosen;
    bool timedOut;
    std::string result;
  } cases[] = {
      {select_kind::kCheckBoxes, {0, 2}, false, "5"},
      {select_kind::kCheckBoxes | select_kind::kTexts, {0, 2}, false, "a\tc"},
      {select_kind::kListBox | select_kind::kNumbers, {0, 2}, false, "0\t2"},
      {select_kind::kButtons, {1}, false, "2"},
      {select_kind::kButtons, {}, false, "0"},
      {select_kind::kTexts, {}, false, ""},
      {select_kind::kTexts, {}, true, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(ValueToText(SelectResult(c.kind, items, c.chosen, c.timedOut))), c.result) << c.kind;
  }
}

// Kinds are tried in the order check boxes, radio buttons, combo box, list box; with none of them
// buttons are used.
TEST(SelectList, TheFirstMatchingKindPicksTheControls) {
  using namespace select_kind;
  EXPECT_EQ(SelectControlsOf(kCheckBoxes | kRadioButtons), SelectControls::CheckBoxes);
  EXPECT_EQ(SelectControlsOf(kRadioButtons | kComboBox), SelectControls::RadioButtons);
  EXPECT_EQ(SelectControlsOf(kComboBox | kListBox), SelectControls::ComboBox);
  EXPECT_EQ(SelectControlsOf(kListBox | kTexts), SelectControls::ListBox);
  EXPECT_EQ(SelectControlsOf(kTexts), SelectControls::Buttons);
}

// ---- POPUPMENU's nesting

std::string Tree(const std::vector<PopupItem>& items) {
  std::string out;
  for (const PopupItem& item : items) {
    out += Utf8(item.text) + "=" + std::to_string(item.number);
    if (!item.children.empty()) out += "(" + Tree(item.children) + ")";
    out += " ";
  }
  return out;
}

// "{" opens a submenu under the previous item and "}" closes one; numbers follow input order. A
// "{" with no item before it, or surplus "}", leaves the menu flat, and a submenu still open at
// the end is closed.
TEST(PopupItems, BracesOpenAndCloseSubmenus) {
  const struct {
    std::vector<std::u16string> texts;
    std::string tree;
  } cases[] = {
      {{u"a", u"{b", u"c}", u"d"}, "a=0(b=1 c=2 ) d=3 "},
      {{u"a", u"{b", u"{c", u"d}}", u"e"}, "a=0(b=1(c=2 d=3 ) ) e=4 "},
      {{u"{a", u"b}"}, "a=0 b=1 "},
      {{u"a", u"{b"}, "a=0(b=1 ) "},
      {{u"a}}}", u"b"}, "a=0 b=1 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Tree(NestPopupItems(c.texts)), c.tree);
}

TEST(PopupItems, NestingStopsAtFifteenLevels) {
  // 20 "{" are asked for; the loop follows each level's last item down and stops at
  // kMaxPopupLevels.
  std::vector<std::u16string> texts{u"top"};
  for (int i = 0; i < 20; ++i) texts.push_back(u"{deeper");
  std::vector<PopupItem> items = NestPopupItems(texts);
  int depth = 0;
  for (const std::vector<PopupItem>* level = &items; !level->empty() && !level->back().children.empty();
       level = &level->back().children)
    ++depth;
  EXPECT_EQ(depth, kMaxPopupLevels);
}

// ---- the built-ins, with dialogs that answer from a script

class ScriptedDialogs final : public DialogUi {
 public:
  // Logs the request, notes whether input was blocked while the box is up, lets onModal drive the
  // wait, then returns messageAnswer.
  std::int32_t ShowMessageBox(const MessageBoxRequest& request, ModalWait& wait) override {
    shown.push_back("msgbox " + Utf8(request.message.text) + " " + std::to_string(request.buttons) + " " +
                    std::to_string(request.focusButton) + (request.at ? " placed" : " centred"));
    blockedWhileShown.push_back(input->InputBlocked());
    if (onModal) onModal(wait);
    return messageAnswer;
  }
  std::optional<std::u16string> ShowInput(const InputRequest& request, ModalWait& wait) override {
    shown.push_back("input " + Utf8(request.message) + " [" + Utf8(request.defaultText) + "]" +
                    (request.password ? " password" : ""));
    blockedWhileShown.push_back(input->InputBlocked());
    if (onModal) onModal(wait);
    return inputAnswer;
  }
  SelectAnswer ShowSelect(const SelectRequest& request, ModalWait& wait) override {
    std::string line = "select " + std::to_string(request.kind) + " " + std::to_string(request.timeoutSeconds) + " " +
                       Utf8(request.message) + ":";
    for (const std::u16string& item : request.items) line += " " + Utf8(item);
    shown.push_back(line);
    blockedWhileShown.push_back(input->InputBlocked());
    if (onModal) onModal(wait);
    return selectAnswer;
  }
  // The first balloon of an owner adds a fake window titled with its text, so GETID and STATUS can
  // find it; later balloons of that owner only log.
  void ShowBalloon(int owner, const BalloonRequest& request) override {
    shown.push_back("balloon " + std::to_string(owner) + " " + Utf8(request.text));
    if (desktop && !balloons.contains(owner)) {
      platform::FakeWindow window;
      window.title = request.text;
      window.className = u"TFfukidsi";
      balloons[owner] = desktop->Add(std::move(window));
    }
  }
  // Only an owner that has a balloon window is recorded as closed.
  void CloseBalloon(int owner) override {
    if (balloons.erase(owner) > 0) closed.push_back(owner);
  }
  // 0 when the owner has no balloon.
  std::uintptr_t BalloonWindow(int owner) const override {
    const auto found = balloons.find(owner);
    return found == balloons.end() ? 0 : found->second;
  }
  // The menu is not run through onModal; onMenu runs as the system's menu loop through
  // wait.RunForeignLoop.
  int ShowPopupMenu(const PopupRequest& request, ModalWait& wait) override {
    shown.push_back("popup " + Tree(request.items));
    if (onMenu) wait.RunForeignLoop(onMenu);
    return popupAnswer;
  }

  std::vector<std::string> shown;
  std::vector<int> closed;
  std::function<void(ModalWait&)> onModal;
  // The system's menu loop: gets the function that serves hand-overs.
  std::function<void(const std::function<void()>&)> onMenu;
  // Set by the fixture to objects whose ownership moves into the engine, so they live as long as
  // the engine.
  platform::RecordingInputDevice* input = nullptr;
  platform::FakeWindowSystem* desktop = nullptr;
  std::map<int, WindowHandle> balloons;
  std::vector<bool> blockedWhileShown;  // per modal dialog
  // Returned by MSGBOX unless a test changes it; 2 is what the thread and stop tests print.
  std::int32_t messageAnswer = 2;
  std::optional<std::u16string> inputAnswer;
  SelectAnswer selectAnswer;
  int popupAnswer = -1;
};

class DialogBuiltinTest : public ::testing::Test {
 protected:
  // The dialogs on a scripted desktop with a recording input device.
  DialogBuiltinTest() {
    // The raw pointers are taken before the unique_ptrs are moved into the engine, after which
    // they are the tests' only way to reach these objects.
    StandardLibrary& library = InstallBuiltinLibrary(engine);
    auto fakeDesktop = std::make_unique<platform::FakeWindowSystem>();
    auto device = std::make_unique<platform::RecordingInputDevice>();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    dialogs->desktop = fakeDesktop.get();
    dialogs->input = device.get();
    InstallAutomation(engine, library, std::move(fakeDesktop));
    InstallInput(engine, library, std::move(device));
    InstallDialogs(engine, library, std::move(scripted));
  }
  using MakeDialogs = std::unique_ptr<DialogUi> (*)(platform::Host&);
  // Dialogs made by a factory from the host, with no automation or input installed; dialogs stays
  // null here.
  explicit DialogBuiltinTest(MakeDialogs make) { InstallDialogs(engine, InstallBuiltinLibrary(engine), make(host)); }

  // An ASSERT failure returns from Play only, so the calling test goes on. host.output keeps
  // growing across calls, and tests that Play several times expect all the lines together.
  void Play(const std::vector<std::string>& source) {
    ASSERT_TRUE(testing::LoadScript(engine, host, source));
    ASSERT_FALSE(engine.RunFailed);
    engine.Run(u"__MAIN__", {});
    engine.EndRun();
  }

  testing::TestHost host;
  TUScript engine{host, Language::English};
  ScriptedDialogs* dialogs = nullptr;
};

TEST_F(DialogBuiltinTest, MsgboxReadsButtonsPositionAndFocus) {
  // BTN_YES + BTN_NO reaches the dialog as 12 and focus BTN_NO as 8, and x, y = 10, 20 place it.
  // Buttons 0 and 128 both arrive as 1, and -1, -1 counts as no position.
  dialogs->messageAnswer = 8;
  Play({"PRINT MSGBOX(\"q\", BTN_YES + BTN_NO, 10, 20, BTN_NO)", "PRINT MSGBOX(\"r\", 0)",
        "PRINT MSGBOX(\"s\", 128, -1, -1)"});
  EXPECT_EQ(dialogs->shown,
            (std::vector<std::string>{"msgbox q 12 8 placed", "msgbox r 1 0 centred", "msgbox s 1 0 centred"}));
  EXPECT_EQ(host.output, (std::vector<std::string>{"8", "8", "8"}));
}

TEST_F(DialogBuiltinTest, InputAnswersTextNumbersAsByteTextAndEmptyOnCancel) {
  // With no preset answer INPUT is cancelled and VARTYPE prints 0. The answer "42" adds as a
  // number (43) with VARTYPE 256, and "abc" comes back as text.
  Play({"X = INPUT(\"name?\", \"def\", TRUE)", "PRINT VARTYPE(X)"});
  dialogs->inputAnswer = u"42";
  Play({"X = INPUT(\"n?\")", "PRINT X + 1", "PRINT VARTYPE(X)"});  // a byte text
  dialogs->inputAnswer = u"abc";
  Play({"PRINT INPUT(\"t?\")"});
  EXPECT_EQ(dialogs->shown[0], "input name? [def] password");
  EXPECT_EQ(host.output, (std::vector<std::string>{"0", "43", "256", "abc"}));
}

TEST_F(DialogBuiltinTest, SlctboxGathersArraysAndAnswersInTheKindsForm) {
  // SLCT_CHK arrives as 2 and SLCT_CHK + SLCT_STR as 66. The array A is spread into items after
  // "a", and 5, 6 are the position. The tab between chosen texts shows in the output as <#TAB>.
  dialogs->selectAnswer = SelectAnswer{{0, 2}, false};
  Play({"DIM A[] = \"b\", \"c\"", "PRINT SLCTBOX(SLCT_CHK, 0, \"m\", \"a\", A)",
        "PRINT SLCTBOX(SLCT_CHK + SLCT_STR, 3, 5, 6, \"m\", \"a\", A)"});
  EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"select 2 0 m: a b c", "select 66 3 m: a b c"}));
  EXPECT_EQ(host.output, (std::vector<std::string>{"5", "a<#TAB>c"}));
}

TEST_F(DialogBuiltinTest, PopupmenuNestsAndHoldsTheInputForItsTime) {
  dialogs->popupAnswer = 2;
  Play({"DIM M[] = \"a\", \"{b\", \"c}\", \"d\"", "PRINT POPUPMENU(M)"});
  EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"popup a=0(b=1 c=2 ) d=3 "}));
  EXPECT_EQ(host.output, (std::vector<std::string>{"2"}));
  // Input is no longer held once the menu has returned.
  EXPECT_FALSE(engine.InputBusy);
}

TEST_F(DialogBuiltinTest, AModalDialogServesTheCallsOfScriptThreads) {
  // The thread PRINTs (a hand-over to the main thread) while the main thread
  // waits in the dialog, then answers it by setting a global.
  dialogs->onModal = [this](ModalWait& wait) {
    for (int round = 0; round < 500; ++round) {
      if (host.output.size() >= 1) return;
      wait.Idle();
    }
  };
  Play({"THREAD T()", "PRINT MSGBOX(\"wait\")", "PROCEDURE T()", "  PRINT \"from the thread\"", "FEND"});
  EXPECT_EQ(host.output, (std::vector<std::string>{"from the thread", "2"}));
}

TEST_F(DialogBuiltinTest, AStopClosesTheDialog) {
  dialogs->onModal = [this](ModalWait& wait) {
    // Raising StopLevel during the dialog makes the wait abandoned, so MSGBOX returns and nothing
    // else is shown.
    engine.StopLevel = 1;
    EXPECT_TRUE(wait.Abandoned());
  };
  Play({"MSGBOX(\"x\")"});
  EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(DialogBuiltinTest, AModalDialogLetsTheUsersInputThroughWhileLocked) {
  (void)engine.Evaluate(u"MSGBOX(\"free\")", engine.GlobalFrame);
  (void)engine.Evaluate(u"LOCKHARD(TRUE)", engine.GlobalFrame);
  ASSERT_TRUE(dialogs->input->InputBlocked());
  for (const char16_t* call : {u"MSGBOX(\"m\")", u"INPUT(\"i\")", u"SLCTBOX(SLCT_CHK, 0, \"s\", \"a\")"}) {
    (void)engine.Evaluate(call, engine.GlobalFrame);
    EXPECT_TRUE(dialogs->input->InputBlocked()) << Utf8(call);
  }
  EXPECT_EQ(dialogs->blockedWhileShown, (std::vector<bool>{false, false, false, false}));
  // A popup menu is not modal: the lock stays.
  dialogs->onMenu = [this](const std::function<void()>&) { EXPECT_TRUE(dialogs->input->InputBlocked()); };
  (void)engine.Evaluate(u"POPUPMENU(\"a\")", engine.GlobalFrame);
  // The end of the run releases the hard lock.
  engine.EndRun();
  EXPECT_FALSE(dialogs->input->InputBlocked());
}

TEST_F(DialogBuiltinTest, APopupMenuServesTheCallsOfScriptThreadsFromItsLoop) {
  // Serves hand-overs between 2 ms sleeps until the thread has printed, at most 500 rounds.
  dialogs->onMenu = [this](const std::function<void()>& serve) {
    for (int round = 0; round < 500 && host.output.empty(); ++round) {
      serve();
      platform::SleepMilliseconds(2);
    }
  };
  dialogs->popupAnswer = 0;
  Play({"THREAD T()", "PRINT POPUPMENU(\"a\")", "PROCEDURE T()", "  PRINT \"from the thread\"", "FEND"});
  EXPECT_EQ(host.output, (std::vector<std::string>{"from the thread", "0"}));
}

TEST_F(DialogBuiltinTest, EachThreadHasItsBalloonAndGetidNamesTheCallersOwn) {
  // The main thread's balloon has owner -1 and the first thread's 0. Main waits until the thread
  // sets DONE to 2, so the thread's line prints first. Each GETID finds the caller's own balloon
  // by its title.
  Play({"PUBLIC DONE = 0", "FUKIDASI(\"main\")", "THREAD T()", "REPEAT", "  SLEEP(0.01)", "UNTIL DONE = 2",
        "PRINT STATUS(GETID(GET_FUKIDASI_WIN), ST_TITLE)", "PROCEDURE T()", "  FUKIDASI(\"thread\")",
        "  PRINT STATUS(GETID(GET_FUKIDASI_WIN), ST_TITLE)", "  DONE = 2", "FEND"});
  EXPECT_EQ(dialogs->shown[0], "balloon -1 main");
  EXPECT_EQ(dialogs->shown[1], "balloon 0 thread");
  EXPECT_EQ(host.output, (std::vector<std::string>{"thread", "main"}));
  // The run's end closes both, and GETID no longer finds them.
  std::sort(dialogs->closed.begin(), dialogs->closed.end());
  EXPECT_EQ(dialogs->closed, (std::vector<int>{-1, 0}));
  EXPECT_EQ(WindowsOf(engine).GetOwnWindow(OwnWindow::Balloon), kNoWindow);
  EXPECT_EQ(WindowsOf(engine).ThreadBalloon(0), kNoWindow);
}

class TextOnlyDialogTest : public DialogBuiltinTest {
 protected:
  // Uses the text-only dialogs, so no scripted dialogs exist for these tests.
  TextOnlyDialogTest() : DialogBuiltinTest(&CreateTextOnlyDialogs) {}
};

TEST_F(TextOnlyDialogTest, WriteTheTextAndAnswerAsCancelled) {
  // Each call writes its text as a host message captioned "kobu" and answers as cancelled: MSGBOX
  // 2, INPUT empty (VARTYPE 0), buttons 0, texts empty (the comparison prints 1), POPUPMENU -1.
  Play({"PRINT MSGBOX(\"hello\", BTN_YES + BTN_NO)", "PRINT VARTYPE(INPUT(\"in?\"))",
        "PRINT SLCTBOX(SLCT_BTN, 0, \"sel?\", \"a\")", "PRINT SLCTBOX(SLCT_BTN + SLCT_STR, 0, \"sel?\", \"a\") = \"\"",
        "PRINT POPUPMENU(\"a\")"});
  EXPECT_EQ(host.output, (std::vector<std::string>{"2", "0", "0", "1", "-1"}));
  ASSERT_EQ(host.messages.size(), 5u);
  EXPECT_EQ(host.messages[0].text, "hello");
  EXPECT_EQ(host.messages[0].caption, "kobu");
  EXPECT_EQ(host.messages[1].text, "in?");
}

}  // namespace
}  // namespace kobu
