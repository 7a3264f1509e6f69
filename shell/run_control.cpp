/*
 * Maps each global hot key and run state to one action, steps the stop level for repeated stop
 * presses, and reads the first piece of a flag setting, all without a window.
 */
#include "shell/run_control.h"

#include "engine/text_util.h"
#include "shell/hot_keys.h"

namespace kobu {

HotKeyAction HotKeyDispatch(int hotKeyId, RunState state, bool recordEnabled) {
  switch (hotKeyId) {
    case kHotKeyStop:
      return state == RunState::Recording ? HotKeyAction::EndRecording : HotKeyAction::RequestStop;
    case kHotKeyPlay:
      switch (state) {
        case RunState::Running:
          return HotKeyAction::Pause;
        case RunState::Paused:
          return HotKeyAction::Resume;
        case RunState::Recording:
          return HotKeyAction::Ignore;
        case RunState::Idle:
          return HotKeyAction::Play;
      }
      return HotKeyAction::Ignore;
    case kHotKeyRec:
      return recordEnabled && state == RunState::Idle ? HotKeyAction::Record : HotKeyAction::Ignore;
    case kHotKeyTray:
      return state == RunState::Idle ? HotKeyAction::ToggleTray : HotKeyAction::Ignore;
    case kHotKeyLaunchMenu:
      return state == RunState::Idle ? HotKeyAction::LaunchMenu : HotKeyAction::Ignore;
    default:
      return HotKeyAction::Ignore;
  }
}

// Example: level 0 gives 10 without coming to the front, 20 gives 30 with it, 90 gives 100, and 95
// stays at 95.
StopPress StopHotKeyPress(int stopLevel) {
  StopPress press{stopLevel, stopLevel > 10};
  if (stopLevel <= 90) press.stopLevel = stopLevel + 10;
  return press;
}

bool FirstPieceIsOne(std::u16string_view setting) {
  std::u16string rest(setting);
  // The piece is compared exactly, so "01" or "1.0" does not count as one.
  return CutToken(rest, u" ;/") == u"1";
}

}  // namespace kobu
