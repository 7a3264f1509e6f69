// The rules of input emulation that need no operating system: key codes, the
// held-inputs bookkeeping, coordinates, and the release at the end of a run.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "automation/clipboard.h"
#include "automation/held_inputs.h"
#include "automation/input_state.h"
#include "automation/keys.h"
#include "automation/pointer.h"
#include "builtins/builtin_args.h"
#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "platform/codepage.h"
#include "platform/input_recorder.h"
#include "script_loading.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;

// The extended flag is not one range: 41 and 44 lie between extended 40 and 45 yet are sent plain.
// Left-hand 160 and 164 go out unchanged, while right-hand 161, 163 and 165 become the generic 16,
// 17 and 18 with the flag set.
TEST(KeyCodesTest, SentKeyAndExtendedFlag) {
  const struct {
    int code;
    int sent;
    bool extended;
  } cases[] = {
      {161, 16, true},   {163, 17, true},   {165, 18, true},   {901, 13, true},  // right-hand keys, keypad Enter
      {160, 160, false}, {164, 164, false}, {13, 13, false},   {65, 65, false},   {33, 33, true},
      {40, 40, true},    {45, 45, true},    {46, 46, true},    {111, 111, true},  {32, 32, false},
      {41, 41, false},   {44, 44, false},   {110, 110, false}, {112, 112, false},
  };
  // Each expectation streams the script code, so a failure names the case.
  for (const auto& c : cases) {
    const KeyStroke stroke = KeyStrokeFor(c.code);
    EXPECT_EQ(stroke.virtualKey, c.sent) << c.code;
    EXPECT_EQ(stroke.extended, c.extended) << c.code;
  }
}

// The low word is the repeat count 1 and bits 16 to 23 hold the scan code. Bit 24 marks extended
// and the top two bits are added for the release, so 0x1C extended released gives 0xC11C0001.
TEST(KeyCodesTest, KeyMessageLParam) {
  EXPECT_EQ(KeyMessageLParam(0x1D, false, false), 0x001D0001u);
  EXPECT_EQ(KeyMessageLParam(0x1C, true, false), 0x011C0001u);
  EXPECT_EQ(KeyMessageLParam(0x1C, true, true), 0xC11C0001u);
  // Only eight bits of scan code fit.
  EXPECT_EQ(KeyMessageLParam(0x1FF, false, false), 0x00FF0001u);
}

// Every code from 0 to 999 is checked against the exact sets. Kept down in shortcuts: 16 to 18,
// 160 to 165, 91 and 92. Alt: 18, 164 and 165. Navigation: 33 to 40.
TEST(KeyCodesTest, KeyGroups) {
  for (int code = 0; code < 1000; ++code) {
    const bool modifier = (code >= 16 && code <= 18) || (code >= 160 && code <= 165);
    EXPECT_EQ(IsKeptDownInShortcut(code), modifier || code == 91 || code == 92) << code;
    EXPECT_EQ(IsAltKey(code), code == 18 || code == 164 || code == 165) << code;
    EXPECT_EQ(IsNavigationKey(code), code >= 33 && code <= 40) << code;
  }
  // Right-hand codes map to the same modifier as the generic ones. 91 is kept down in shortcuts
  // but is no modifier.
  EXPECT_EQ(ModifierOf(161), Modifier::Shift);
  EXPECT_EQ(ModifierOf(162), Modifier::Ctrl);
  EXPECT_EQ(ModifierOf(18), Modifier::Alt);
  EXPECT_EQ(ModifierOf(91), Modifier::None);
}

// 901 reads as 13, the same key KeyStrokeFor sends. With the second argument true, 1 and 2 swap
// while 4 is left as is. Delays at or below 2 ms, including 0 and negatives, become 2.
TEST(KeyCodesTest, KeyStateCodeAndDelay) {
  EXPECT_EQ(KeyStateCode(901, false), 13);
  EXPECT_EQ(KeyStateCode(1, false), 1);
  EXPECT_EQ(KeyStateCode(1, true), 2);
  EXPECT_EQ(KeyStateCode(2, true), 1);
  EXPECT_EQ(KeyStateCode(4, true), 4);
  EXPECT_EQ(KeyDelayMilliseconds(0), 2);
  EXPECT_EQ(KeyDelayMilliseconds(-50), 2);
  EXPECT_EQ(KeyDelayMilliseconds(2), 2);
  EXPECT_EQ(KeyDelayMilliseconds(30), 30);
}

// A gap below the request is subtracted (50 - 30 = 20). Once the gap passes the request by less
// than 10 ms (55, 59) the result is 1, not 0. From 60 on it is 0, and a zero request stays 0.
TEST(CompensatedDelayTest, GapIsTakenOffTheWait) {
  // MMV, BTN and ACW: 50 ms asked, 30 / 55 / 70 ms already gone.
  EXPECT_EQ(CompensatedMilliseconds(50, 30), 20);
  EXPECT_EQ(CompensatedMilliseconds(50, 55), 1);
  EXPECT_EQ(CompensatedMilliseconds(50, 59), 1);
  EXPECT_EQ(CompensatedMilliseconds(50, 60), 0);
  EXPECT_EQ(CompensatedMilliseconds(50, 70), 0);
  EXPECT_EQ(CompensatedMilliseconds(0, 999), 0);
}

// Duplicates are ignored and order of insertion is kept. The same key with target 4660 is a
// separate entry, and Remove matches whole text only, so removing KBD16 leaves KBD16,4660.
TEST(HeldInputsTest, EntriesAreAddedOnceAndRemoved) {
  HeldInputs held;
  held.Add(HeldInputs::KeyEntry(16, 0));
  held.Add(HeldInputs::KeyEntry(16, 0));
  held.Add(HeldInputs::ButtonEntry(MouseButton::Left, 0));
  held.Add(HeldInputs::KeyEntry(16, 4660));
  EXPECT_EQ(held.Entries(), (std::vector<std::u16string>{u"KBD16", u"LEFTDOWN", u"KBD16,4660"}));
  held.Remove(u"KBD16");
  held.Remove(u"RIGHTDOWN");  // never pressed: nothing happens
  EXPECT_EQ(held.Entries(), (std::vector<std::u16string>{u"LEFTDOWN", u"KBD16,4660"}));
}

// Parse reads back what KeyEntry and ButtonEntry write, including the optional ",target" suffix
// and negative key codes. The button is compared only for button entries.
TEST(HeldInputsTest, EntriesReadBack) {
  const struct {
    std::u16string entry;
    bool isButton;
    MouseButton button;
    int key;
    std::uintptr_t target;
  } cases[] = {
      {u"KBD13", false, MouseButton::Left, 13, 0},      {u"KBD901,65538", false, MouseButton::Left, 901, 65538},
      {u"LEFTDOWN", true, MouseButton::Left, 0, 0},     {u"RIGHTDOWN,12", true, MouseButton::Right, 0, 12},
      {u"MIDDLEDOWN", true, MouseButton::Middle, 0, 0}, {u"KBD-5", false, MouseButton::Left, -5, 0},
  };
  for (const auto& c : cases) {
    const HeldInputs::Release release = HeldInputs::Parse(c.entry);
    EXPECT_EQ(release.isButton, c.isButton) << platform::WideToUtf8(c.entry);
    if (c.isButton) {
      EXPECT_EQ(release.button, c.button) << platform::WideToUtf8(c.entry);
    }
    EXPECT_EQ(release.keyCode, c.key) << platform::WideToUtf8(c.entry);
    EXPECT_EQ(release.target, c.target) << platform::WideToUtf8(c.entry);
  }
  EXPECT_EQ(HeldInputs::KeyEntry(-5, 0), u"KBD-5");
  EXPECT_EQ(HeldInputs::ButtonEntry(MouseButton::Middle, 7), u"MIDDLEDOWN,7");
}

TEST(PointerTest, ClampAndButtonPointAtTheDesktopEdges) {
  // The cases treat these as left, top, width and height: columns -100 to 1279, rows 0 to 1023.
  const platform::DesktopBounds desktop{-100, 0, 1380, 1024};  // a monitor left of the primary one
  const struct {
    Point64 point;
    int clampedX, clampedY;
    bool clicks;
    int clickX, clickY;
  } cases[] = {
      {{10, 20}, 10, 20, true, 10, 20},
      {{1280, 1024}, 1279, 1023, true, 1279, 1023},  // one past the edge: the last column and row
      {{1281, 5}, 1279, 5, false, 0, 0},             // beyond: MMV clamps, BTN does nothing
      {{-101, 5}, -100, 5, false, 0, 0},
      {{-100, -1}, -100, 0, false, 0, 0},
      {{5000000000LL, 5}, 1279, 5, false, 0, 0},
  };
  // A point one past the far edge snaps to the last pixel for both functions. Points further out,
  // or before the near edge, are clamped by ClampToDesktop, while ButtonPoint returns nothing.
  // 5000000000 exceeds 32 bits and still clamps to 1279.
  for (const auto& c : cases) {
    const platform::ScreenPosition clamped = ClampToDesktop(c.point, desktop);
    EXPECT_EQ(clamped.x, c.clampedX) << c.point.x;
    EXPECT_EQ(clamped.y, c.clampedY) << c.point.y;
    const auto click = ButtonPoint(c.point, desktop);
    ASSERT_EQ(click.has_value(), c.clicks) << c.point.x << "," << c.point.y;
    if (click) {
      EXPECT_EQ(click->x, c.clickX);
      EXPECT_EQ(click->y, c.clickY);
    }
  }
}

// x fills the low 16 bits and y the high ones: 10,20 gives 0x0014000A. 29999 is 0x752F, so
// 29999,29999 gives 0x752F752F = 1966044463.
TEST(PointerTest, PackPointAndItsRange) {
  EXPECT_EQ(PackPoint(0, 0), 0u);
  EXPECT_EQ(PackPoint(10, 20), 0x0014000Au);
  EXPECT_EQ(PackPoint(65535, 65535), 0xFFFFFFFFu);
  EXPECT_EQ(PackPoint(29999, 29999), 1966044463u);
  const Point64 outside[] = {{-1, 0}, {0, -1}, {65536, 0}, {0, 65536}, {1LL << 40, 0}};
  // Any coordinate outside 0 to 65535 must throw BuiltinFailure with the range error. ADD_FAILURE
  // catches the case where nothing throws.
  for (const Point64& point : outside) {
    try {
      (void)PackPoint(point.x, point.y);
      ADD_FAILURE() << point.x << "," << point.y << " packed";
    } catch (const BuiltinFailure& failure) {
      EXPECT_EQ(failure.id(), MsgId::BuiltinRangeError);
    }
  }
}

// One bit per flag: left 1, right 2, shift 4, ctrl 8, middle 16. The positional initializer at 387
// sets all five, giving 31.
TEST(PointerTest, MouseKeyStateWord) {
  EXPECT_EQ(MouseKeyState({}), 0u);
  EXPECT_EQ(MouseKeyState({.left = true}), 1u);
  EXPECT_EQ(MouseKeyState({.right = true}), 2u);
  EXPECT_EQ(MouseKeyState({.shift = true}), 4u);
  EXPECT_EQ(MouseKeyState({.ctrl = true}), 8u);
  EXPECT_EQ(MouseKeyState({.middle = true}), 16u);
  EXPECT_EQ(MouseKeyState({true, true, true, true, true}), 31u);
}

// The end of a run releases what the script left pressed and lifts the lock.
class RunEndReleaseTest : public ::testing::Test {
 protected:
  // The engine takes ownership of the device through InputState. recorder and state are raw
  // pointers that stay valid as long as engine does, and InputStateOf can only be called after
  // AttachExtension.
  RunEndReleaseTest() {
    InstallBuiltinLibrary(engine);
    auto device = std::make_unique<platform::RecordingInputDevice>();
    recorder = device.get();
    engine.AttachExtension(std::make_unique<InputState>(std::move(device)));
    state = &InputStateOf(engine);
  }

  // Releasing held input and lifting the lock happen in EndRun, which is why every Play ends with
  // it.
  void Play(const std::vector<std::string>& source) {
    ASSERT_TRUE(testing::LoadScript(engine, host, source));
    engine.Run(u"__MAIN__", {});
    engine.EndRun();
  }

  testing::TestHost host;
  // Declared after host, so host is already constructed when the engine is built with a reference
  // to it.
  TUScript engine{host, Language::English};
  platform::RecordingInputDevice* recorder = nullptr;
  InputState* state = nullptr;
};

TEST_F(RunEndReleaseTest, HeldKeysAndButtonsAreReleasedInOrder) {
  state->Held.Add(HeldInputs::KeyEntry(16, 0));
  state->Held.Add(HeldInputs::ButtonEntry(MouseButton::Right, 0));
  state->Held.Add(HeldInputs::KeyEntry(161, 0));
  Play({"PRINT 1"});
  // Release follows the order of addition, not its reverse. The entry 161 comes up as key 16 with
  // the extended flag.
  EXPECT_EQ(recorder->TakeLog(), (Strings{"key 16 up", "mouse right-up", "key 16 ext up"}));
  EXPECT_TRUE(state->Held.Empty());
}

TEST_F(RunEndReleaseTest, ReleasedAlsoWhenTheRunEndsByAnError) {
  state->Held.Add(HeldInputs::KeyEntry(65, 0));
  // The second line fails on an undefined name, so the PRINT never runs. EndRun still releases the
  // held key.
  Play({"X = 1", "X = UNDEFINED_NAME + 1", "PRINT 2"});
  EXPECT_TRUE(engine.RunFailed);
  EXPECT_EQ(recorder->TakeLog(), (Strings{"key 65 up"}));
}

// Lifting the lock logs exactly one "block 0". The second Play starts unlocked and logs nothing.
TEST_F(RunEndReleaseTest, TheInputLockIsLifted) {
  state->InputLocked = true;
  Play({"PRINT 1"});
  EXPECT_FALSE(state->InputLocked);
  EXPECT_FALSE(recorder->InputBlocked());
  EXPECT_EQ(recorder->TakeLog(), (Strings{"block 0"}));
  // Nothing to lift: nothing is touched.
  Play({"PRINT 1"});
  EXPECT_EQ(recorder->TakeLog(), Strings{});
}

TEST_F(RunEndReleaseTest, ClipboardRetriesWhileAnotherProgramHoldsIt) {
  // 255 busy attempts still leave the clipboard reachable. The text with non-ASCII characters is
  // stored and read back unchanged.
  recorder->SetClipboardBusy(255);
  EXPECT_TRUE(SetClipboardText(engine, *state, u"text \u65E5\u672C"));
  EXPECT_EQ(recorder->Clipboard(), u"text \u65E5\u672C");
  recorder->SetClipboardBusy(3);
  EXPECT_EQ(GetClipboardText(engine, *state), std::optional<std::u16string>(u"text \u65E5\u672C"));
  // After 256 failed attempts it gives up without an error and changes nothing.
  recorder->SetClipboardBusy(256);
  EXPECT_FALSE(SetClipboardText(engine, *state, u"other"));
  EXPECT_EQ(recorder->Clipboard(), u"text \u65E5\u672C");
  recorder->SetClipboardBusy(256);
  EXPECT_EQ(GetClipboardText(engine, *state), std::nullopt);
  EXPECT_FALSE(engine.RunFailed);
}

}  // namespace
}  // namespace kobu
