// The input built-ins on the scripted desktop with the recording input
// device: which events and messages they send, and what they leave held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/input_library.h"
#include "automation/input_state.h"
#include "platform/codepage.h"
#include "platform/input_recorder.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// Fixture giving each test a fresh scripted desktop with one top-level window whose rectangle
// starts at 100,50, plus the recording input device. TakeLog returns only the entries made since
// its previous call, as the consecutive checks in the first test show.
class InputBuiltinTest : public ::testing::Test {
 protected:
  InputBuiltinTest() {
    input = t.input;
    // The window's left-top corner 100,50 is the origin for relative coordinates after MOUSEORG,
    // so BTN at 10,20 lands on 110,70.
    window = t.Top(u"Target", u"TargetClass", {.rect = {100, 50, 400, 350}});
  }
  // The result is dropped, so failures show up only as host messages, which Error reads.
  void Run(std::u16string_view text) { (void)t.engine.Evaluate(text, t.engine.GlobalFrame); }
  // Returns the text of the most recent host message, or an empty string when there is none.
  std::string Error() const { return t.host.messages.empty() ? "" : t.host.messages.back().text; }
  // Scripts name windows by this numeric id, not by handle, in MOUSEORG, SCKEY and SENDSTR.
  std::string Id() { return std::to_string(t.windows().HandleToId(window)); }

  testing::WindowTestDesktop t;
  platform::RecordingInputDevice* input = nullptr;
  WindowHandle window = kNoWindow;
};

// Code 161 goes out as key 16 with the extended flag, but the held list records the code the
// script gave (KBD161). The matching UP removes that entry, and a KBD call without a direction
// presses and releases.
TEST_F(InputBuiltinTest, KeysSystemWideAndHeldUntilReleased) {
  Run(u"KBD(161, DOWN)");
  EXPECT_EQ(input->TakeLog(), Strings{"key 16 ext down"});
  EXPECT_EQ(InputStateOf(t.engine).Held.Entries(), std::vector<std::u16string>{u"KBD161"});
  Run(u"KBD(161, UP)");
  Run(u"KBD(VK_RENTER)");
  EXPECT_EQ(input->TakeLog(), (Strings{"key 16 ext up", "key 13 ext down", "key 13 ext up"}));
  EXPECT_TRUE(InputStateOf(t.engine).Held.Empty());
  EXPECT_TRUE(t.engine.ActionSinceSearch);
}

TEST_F(InputBuiltinTest, DirectModePostsKeyMessagesToTheWindow) {
  // The second argument 2 selects the mode in which KBD posts messages to the window. The action
  // list is cleared so that only the posts from KBD are compared.
  Run(u"MOUSEORG(" + platform::Utf8ToWide(Id()) + u", 2)");
  t.desktop->actions.clear();
  Run(u"KBD(VK_A)");
  const std::string handle = std::to_string(window);
  // Repeat count 1 and the scan code; the release adds the previous-state and
  // transition bits.
  const std::string up = std::to_string(static_cast<std::intptr_t>(0xC0410001u));
  // 4259841 is 0x00410001, the press. The release value differs from it only in the top two bits.
  EXPECT_EQ(t.desktop->actions, (Strings{"post " + handle + " 256 65 4259841", "post " + handle + " 257 65 " + up}));
  EXPECT_EQ(input->TakeLog(), Strings{});  // the real keyboard is not touched
  // In this mode a coordinate of 70000 is refused with a range check error instead of being
  // clamped as at 165.
  Run(u"MMV(70000, 1)");
  EXPECT_EQ(Error().rfind("Range check error", 0), 0u) << Error();
}

TEST_F(InputBuiltinTest, ButtonsRelativeToTheWindowAndAtTheDesktopEdge) {
  Run(u"MOUSEORG(" + platform::Utf8ToWide(Id()) + u")");
  Run(u"BTN(LEFT, CLICK, 10, 20)");
  EXPECT_EQ(input->TakeLog(), (Strings{"cursor 110 70", "mouse left-down", "mouse left-up"}));
  // With the origin back at the desktop, the test desktop behaves as 1024 by 768: 1024,768 lands
  // on 1023,767.
  Run(u"MOUSEORG(0)");
  Run(u"BTN(RIGHT, DOWN, 1024, 768)");  // one past the edge: the last pixel
  Run(u"BTN(LEFT, CLICK, 1025, 5)");    // beyond: nothing at all
  // The LEFT CLICK at 1025 left no entry at all, not even a cursor move.
  EXPECT_EQ(input->TakeLog(), (Strings{"cursor 1023 767", "mouse right-down"}));
  EXPECT_EQ(InputStateOf(t.engine).Held.Entries(), std::vector<std::u16string>{u"RIGHTDOWN"});
  // MMV clamps instead of skipping: 5000 becomes 1023, -5 becomes 0. The right button stays held.
  Run(u"MMV(5000, -5)");
  EXPECT_EQ(input->TakeLog(), Strings{"cursor 1023 0"});
}

TEST_F(InputBuiltinTest, ShortcutOnAMinimisedWindowRestoresItOffScreenAndBack) {
  t.desktop->Get(window).minimized = true;
  t.desktop->actions.clear();
  Run(u"SCKEY(" + platform::Utf8ToWide(Id()) + u", VK_CTRL, A)");
  // Input is blocked around the whole shortcut, and priority is raised only briefly. The modifier
  // goes down before A and comes up after it.
  EXPECT_EQ(input->TakeLog(), (Strings{"block 1", "priority realtime", "priority normal", "key 17 down", "key 65 down",
                                       "key 65 up", "key 17 up", "block 0"}));
  const std::string handle = std::to_string(window);
  std::string shown;
  // Show and place actions are joined in order into one string, so the restore followed directly
  // by the off-screen placement can be matched as a single substring.
  for (const std::string& action : t.desktop->actions) {
    if (action.rfind("show", 0) == 0 || action.rfind("place", 0) == 0) shown += action + ";";
  }
  EXPECT_NE(shown.find("show " + handle + " restore;place " + handle + " 999999 999999"), std::string::npos) << shown;
  EXPECT_NE(shown.find("show " + handle + " minimize;"), std::string::npos) << shown;
  EXPECT_TRUE(InputStateOf(t.engine).Held.Empty());
}

TEST_F(InputBuiltinTest, GetKeyStateReadsTogglesAndHeldKeys) {
  // The toggled state of key 20 is what TGL_CAPSLOCK reads. NUMLOCK was never toggled and reads 0.
  input->SetToggled(20, true);
  EXPECT_EQ(ValueToText(t.engine.Evaluate(u"GETKEYSTATE(TGL_CAPSLOCK)", t.engine.GlobalFrame)), u"1");
  EXPECT_EQ(ValueToText(t.engine.Evaluate(u"GETKEYSTATE(TGL_NUMLOCK)", t.engine.GlobalFrame)), u"0");
  input->SetPhysicallyDown(16, true);
  EXPECT_EQ(ValueToText(t.engine.Evaluate(u"GETKEYSTATE(VK_SHIFT)", t.engine.GlobalFrame)), u"1");
  input->SetPhysicallyDown(16, false);
  EXPECT_EQ(ValueToText(t.engine.Evaluate(u"GETKEYSTATE(VK_SHIFT)", t.engine.GlobalFrame)), u"0");
}

TEST_F(InputBuiltinTest, SendStringToTheClipboardAndIntoTheNthEdit) {
  Run(u"SENDSTR(0, \"clip\")");
  EXPECT_EQ(input->Clipboard(), u"clip");
  const WindowHandle edit = t.Child(window, u"", u"Edit", {.rect = {110, 60, 200, 80}});
  // The log has not been taken since the SENDSTR at 196, so its first entry still comes from that
  // call. The 1 picks the first Edit child, which receives the text by settext.
  Run(u"SENDSTR(" + platform::Utf8ToWide(Id()) + u", \"new\", 1, TRUE)");
  const Strings log = input->TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "clipboard set clip");
  EXPECT_NE(std::find(log.begin(), log.end(), "settext " + std::to_string(edit) + " new"), log.end());
}

}  // namespace
}  // namespace kobu
