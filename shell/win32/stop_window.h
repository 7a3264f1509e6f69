#pragma once
// TFTeisi: the small always-on-top window with one STOP button that floats
// while a script runs (and while the recorder records). Its button and its
// close box ask the run to stop.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/unique_handle.h"
#include "shell/run_control.h"

namespace kobu::gui {

class StopWindow {
 public:
  struct Callbacks {
    std::function<void()> stop;  // the STOP button or closing the window
  };

  bool Create(HINSTANCE instance, bool englishFont, Callbacks callbacks);
  HWND handle() const { return window_.get(); }

  RunState State() const { return state_; }
  void SetState(RunState state) { state_ = state; }
  bool ShownOnce() const { return shownOnce_; }
  bool HiddenInRuns = false;  // SET/StopForm

  // Shows the window for a state with its caption at the given place.
  // keepInFront starts the timer that pulls it to the front every second.
  void ShowFor(RunState state, std::u16string_view caption, POINT place, bool keepInFront);
  // Back to idle: hidden, timer off.
  void HideIdle();
  // Far above the screen while a screen image is captured, so that the
  // capture never holds it; back to where it was afterwards.
  void MoveAside();
  void MoveBack();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  platform::win32::UniqueWindow window_;
  HWND button_ = nullptr;
  platform::win32::UniqueFont font_;
  Callbacks callbacks_;
  RunState state_ = RunState::Idle;
  bool shownOnce_ = false;
  std::optional<int> asideFromTop_;  // the top it had before MoveAside
};

}  // namespace kobu::gui
