/*
 * Checks the shell's hot-key and run-control rules without real keys or windows. It covers the
 * index tables behind a hot-key choice, the parsing of the setting text, the bounded wait for a
 * combination's release, the action of each hot key in each run state, and the stop level raised
 * by repeated presses. It also covers the instance decision from existing mutexes and the relaunch
 * state's round trip through setting text. Polling and sleeping go through the two callbacks of a
 * KeyStateAccess, so the wait test can count both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shell/hot_keys.h"
#include "shell/instance_rule.h"
#include "shell/relaunch_state.h"
#include "shell/run_control.h"

namespace kobu {
namespace {

std::string U(std::u16string_view text) { return platform::WideToUtf8(text); }

TEST(ShellHotKeys, TablesHoldTheRegisteredCodes) {
  ASSERT_EQ(HotKeyKeys().size(), 55u);
  ASSERT_EQ(HotKeyModifiers().size(), 6u);
  struct Case {
    HotKeyChoice choice;
    std::uint32_t modifiers;
    std::uint32_t key;
  };
  // A choice is {keyIndex, modifierIndex}. In these rows, modifier index 1 gives Win, 3 gives
  // Shift+Ctrl and 4 gives Shift+Alt, and key index 54 is the last of the 55 keys.
  const Case cases[] = {
      {kPlayHotKeyDefault, kModAlt, 0x70},            // Alt+F1
      {kStopHotKeyDefault, kModAlt, 0x71},            // Alt+F2
      {kTrayHotKeyDefault, kModCtrl | kModAlt, 'W'},  // Ctrl+Alt+W
      {kLaunchMenuHotKeyDefault, kModCtrl, 'W'},     {{0, 1}, kModWin, 0x20},
      {{12, 3}, kModShift | kModCtrl, 0x25},  // Shift+Ctrl+Left
      {{54, 4}, kModShift | kModAlt, '0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotKeyModifierBits(c.choice), c.modifiers) << c.choice.keyIndex;
    EXPECT_EQ(HotKeyVirtualKey(c.choice), c.key) << c.choice.keyIndex;
  }
}

TEST(ShellHotKeys, SettingTextRules) {
  struct Case {
    std::u16string value;
    bool ok;
    int key;
    int modifier;
  };
  const HotKeyChoice defaults = kStopHotKeyDefault;  // 2, 2
  // The parts may be split by a comma or by spaces, and may be padded. An empty or missing part
  // takes the default's value, so "7," gives 7,2. A key index past 54, a modifier index past 5, a
  // sign, a decimal or a letter makes the whole setting fail.
  const Case cases[] = {
      {u"3,5", true, 3, 5},   {u"3 5", true, 3, 5},   {u" 4 , 0 ", true, 4, 0}, {u"", true, 2, 2},
      {u"7", true, 7, 2},     {u"7,", true, 7, 2},    {u",1", true, 2, 1},      {u"54,5", true, 54, 5},
      {u"A,2", false, 0, 0},  {u"70,2", false, 0, 0}, {u"55,0", false, 0, 0},   {u"1,6", false, 0, 0},
      {u"-1,2", false, 0, 0}, {u"1,x", false, 0, 0},  {u"1.5,2", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<HotKeyChoice> choice = ParseHotKeySetting(c.value, defaults);
    ASSERT_EQ(choice.has_value(), c.ok) << U(c.value);
    if (!choice) continue;
    EXPECT_EQ(choice->keyIndex, c.key) << U(c.value);
    EXPECT_EQ(choice->modifierIndex, c.modifier) << U(c.value);
  }
}

TEST(ShellHotKeys, ReleaseWaitIsBoundedAndWatchesTheCombination) {
  std::vector<std::uint32_t> asked;
  unsigned slept = 0;
  int heldPolls = 3;
  KeyStateAccess keys;
  // Records every key polled; only Ctrl reads as down, until 50 ms sleeps have counted heldPolls
  // to zero.
  keys.isDown = [&](std::uint32_t key) {
    asked.push_back(key);
    return key == 0x11 && heldPolls > 0;  // Ctrl stays down for three polls
  };
  keys.sleep = [&](unsigned ms) {
    slept += ms;
    if (ms == 50) --heldPolls;
  };
  // Trace: the first 50 ms sleep leaves 2 held polls. Two polls then find Ctrl down and sleep 50
  // ms each, and the third poll finds every key up, giving 150 ms.
  WaitHotKeyRelease(u"14,5", kTrayHotKeyDefault, keys);  // Ctrl+Alt+W
  EXPECT_EQ(slept, 50u * 3);
  EXPECT_NE(std::find(asked.begin(), asked.end(), 'W'), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), 0x12u), asked.end());  // Alt
  EXPECT_EQ(std::find(asked.begin(), asked.end(), 0x10u), asked.end());  // not Shift

  // A key that never comes up: 50 ms, then at most 61 polls.
  slept = 0;
  keys.isDown = [](std::uint32_t) { return true; };
  keys.sleep = [&](unsigned ms) { slept += ms; };
  // Unparsable setting text still leads to the full bounded wait.
  WaitHotKeyRelease(u"garbage", kPlayHotKeyDefault, keys);
  EXPECT_EQ(slept, 50u * 62);
}

TEST(ShellRunControl, HotKeysByRunState) {
  using A = HotKeyAction;
  using S = RunState;
  struct Case {
    int id;
    S state;
    bool recordEnabled;
    A action;
  };
  // Stop ends a run or a pause, or ends recording. Play starts, pauses and resumes, but is ignored
  // while recording. Rec acts only when idle and when recording is enabled. Tray and LaunchMenu
  // act only when idle, and unknown ids are ignored.
  const Case cases[] = {
      {kHotKeyStop, S::Running, true, A::RequestStop},
      {kHotKeyStop, S::Paused, true, A::RequestStop},
      {kHotKeyStop, S::Recording, true, A::EndRecording},
      {kHotKeyPlay, S::Idle, true, A::Play},
      {kHotKeyPlay, S::Running, true, A::Pause},
      {kHotKeyPlay, S::Paused, true, A::Resume},
      {kHotKeyPlay, S::Recording, true, A::Ignore},
      {kHotKeyRec, S::Idle, true, A::Record},
      {kHotKeyRec, S::Idle, false, A::Ignore},
      {kHotKeyRec, S::Running, true, A::Ignore},
      {kHotKeyTray, S::Idle, true, A::ToggleTray},
      {kHotKeyTray, S::Paused, true, A::Ignore},
      {kHotKeyLaunchMenu, S::Idle, true, A::LaunchMenu},
      {kHotKeyLaunchMenu, S::Running, true, A::Ignore},
      {1234, S::Idle, true, A::Ignore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotKeyDispatch(c.id, c.state, c.recordEnabled), c.action) << c.id << " " << static_cast<int>(c.state);
  }
  EXPECT_FALSE(CanStartRun(S::Paused));
  EXPECT_FALSE(CanStartRun(S::Running));
  EXPECT_TRUE(CanStartRun(S::Idle));
}

TEST(ShellRunControl, StopPressesRaiseTheLevelAndBringWindowsForward) {
  struct Case {
    int before;
    int after;
    bool front;
  };
  // Each press adds 10 as long as the level stays at most 100, so 90 goes to 100 but 95 stays 95.
  // In these rows, windows come forward from a level of 20 before the press.
  const Case cases[] = {{0, 10, false},  {1, 11, false}, {10, 20, false}, {20, 30, true},
                        {90, 100, true}, {95, 95, true}, {100, 100, true}};
  for (const Case& c : cases) {
    const StopPress press = StopHotKeyPress(c.before);
    EXPECT_EQ(press.stopLevel, c.after) << c.before;
    EXPECT_EQ(press.bringToFront, c.front) << c.before;
  }
  // True only when the first piece, ended by ';' or a space, is exactly "1".
  EXPECT_TRUE(FirstPieceIsOne(u"1;hidden"));
  EXPECT_TRUE(FirstPieceIsOne(u"1 /x"));
  EXPECT_FALSE(FirstPieceIsOne(u"10"));
  EXPECT_FALSE(FirstPieceIsOne(u""));
}

TEST(ShellInstanceRule, MutexesByModeAndSetting) {
  using A = InstanceAction;
  struct Case {
    int mode;
    int notMultiplex;
    bool aExists;
    bool bExists;
    A action;
    bool announce;
  };
  // In mode 2, a setting of 0 always starts, and 3 starts even with both mutexes taken. In mode 2,
  // a setting of 1 acts like mode 0 with 0: it allows one instance through mutex A. A setting of 2
  // allows a second instance through mutex B. Negative settings refuse without announcing, and
  // positive ones announce.
  const Case cases[] = {
      {0, 0, false, false, A::CreateA, false}, {0, 0, true, false, A::Refuse, true},
      {0, -1, true, false, A::Refuse, false},  {2, 0, true, true, A::Start, false},
      {2, 1, false, false, A::CreateA, false}, {2, 1, true, false, A::Refuse, true},
      {2, -1, true, false, A::Refuse, false},  {2, 2, false, false, A::CreateA, false},
      {2, 2, true, false, A::CreateB, false},  {2, 2, true, true, A::Refuse, true},
      {2, -2, true, true, A::Refuse, false},   {2, 3, true, true, A::Start, false},
  };
  for (const Case& c : cases) {
    const InstanceDecision decision = DecideInstance(c.mode, c.notMultiplex, c.aExists, c.bExists);
    EXPECT_EQ(decision.action, c.action) << c.mode << " " << c.notMultiplex;
    EXPECT_EQ(decision.announce, c.announce) << c.mode << " " << c.notMultiplex;
  }
  // Takes the leading whole number, or 0 when the text starts with none.
  EXPECT_EQ(NotMultiplexValue(u"-1"), -1);
  EXPECT_EQ(NotMultiplexValue(u"2,x"), 2);
  EXPECT_EQ(NotMultiplexValue(u"yes"), 0);
}

TEST(ShellRelaunchState, RoundTripsThroughTheSettingText) {
  RelaunchState state;
  state.runAgain = true;
  state.logLeft = -20;
  state.logTop = 30;
  state.logWidth = 400;
  state.logHeight = 300;
  state.logCaption = u"ログ, 1";
  state.ScriptSpec = u"C:\\a b\\c.KBS x,y -R2";
  const std::u16string text = FormatRelaunchState(state);
  // Fields are joined by commas. The caption's comma becomes a space so that the caption stays one
  // field. The script spec, the last field, keeps its commas.
  EXPECT_EQ(U(text), U(u"1,-20,30,400,300,ログ  1,C:\\a b\\c.KBS x,y -R2"));
  const std::optional<RelaunchState> back = ParseRelaunchState(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->runAgain);
  EXPECT_EQ(back->logLeft, -20);
  EXPECT_EQ(back->logHeight, 300);
  EXPECT_EQ(U(back->logCaption), U(u"ログ  1"));
  EXPECT_EQ(U(back->ScriptSpec), U(state.ScriptSpec));
  EXPECT_FALSE(ParseRelaunchState(u""));
  // Non-empty text still parses; fields that cannot be read keep their defaults.
  const std::optional<RelaunchState> damaged = ParseRelaunchState(u"x,y");
  ASSERT_TRUE(damaged);
  EXPECT_FALSE(damaged->runAgain);
  EXPECT_TRUE(damaged->ScriptSpec.empty());

  // Each entry is preceded by a comma, and parsing skips the empty pieces this and doubled commas
  // leave.
  EXPECT_EQ(U(FormatQueuedEntries({u"3", u"7"})), ",3,7");
  const std::vector<std::u16string> entries = ParseQueuedEntries(u",3,,7,");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(U(entries[1]), "7");
}

}  // namespace
}  // namespace kobu
