#pragma once
// The decisions of run control that need no window: the run states of the
// stop window, what each global hot key does in each state, and how the stop
// hot key raises the engine's stop level.

#include <string>
#include <string_view>

namespace kobu {

// RunState of the stop window.
enum class RunState { Idle = 0, Recording = 1, Running = 2, Paused = 3 };

enum class HotKeyAction {
  Ignore,
  EndRecording,
  RequestStop,  // raise the stop level (see StopHotKeyPress)
  Pause,
  Resume,
  Play,  // after the keys are released, when play is enabled
  Record,
  ToggleTray,
  LaunchMenu,
};

// What a WM_HOTKEY of the given identifier does in the given state.
// recordEnabled: the record button is enabled.
HotKeyAction HotKeyDispatch(int hotKeyId, RunState state, bool recordEnabled);

struct StopPress {
  int stopLevel;
  bool bringToFront;  // the main window and the stop window come to the front first
};

// The stop hot key during a run: from the second press on (level above 10)
// the windows come to the front; the level rises by 10 up to 100.
StopPress StopHotKeyPress(int stopLevel);

// The first piece of a flag setting, cut at blank, ';' or '/', is "1"
// (StopForm, NotActive).
bool FirstPieceIsOne(std::u16string_view setting);

// The play button starts a run only from idle or recording (a run that goes
// on or is paused ignores it).
inline bool CanStartRun(RunState state) { return static_cast<int>(state) <= 1; }

}  // namespace kobu
