#pragma once
// The keyboard, the mouse, the clipboard and the user-input lock as the input
// built-ins drive them: one injected event per call, no pacing of its own
// (pacing is the script's). The Win32 device does the real calls; the
// recording device (input_recorder.h) stands in for it in native builds and
// in tests, and remembers every call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"

namespace kobu::platform {

// One mouse event without movement (the cursor is placed before).
enum class MouseAction { LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, Wheel };

// The virtual desktop: all monitors together, in screen coordinates.
struct DesktopBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Bits of AsyncKeyState and ThreadKeyState.
inline constexpr std::uint16_t kKeyDownBit = 0x8000;
inline constexpr std::uint16_t kKeyPressedSinceBit = 0x0001;  // AsyncKeyState
inline constexpr std::uint16_t kKeyToggledBit = 0x0001;       // ThreadKeyState

class InputDevice {
 public:
  virtual ~InputDevice() = default;

  // ---- keyboard
  // The system's scan code for a virtual key (0 when it has none).
  virtual std::uint16_t ScanCodeOf(std::uint16_t virtualKey) = 0;
  // One key-down or key-up into the system's input stream.
  virtual Status InjectKey(std::uint16_t virtualKey, std::uint16_t scanCode, bool extended, bool up) = 0;
  // The key as the whole system sees it: kKeyDownBit while it is down,
  // kKeyPressedSinceBit when it went down since the previous read (the read
  // clears that bit). Mouse buttons are keys 1, 2 and 4.
  virtual std::uint16_t AsyncKeyState(int virtualKey) = 0;
  // The key as the calling thread's input state has it: kKeyDownBit while
  // down, kKeyToggledBit for a lock key that is on.
  virtual std::uint16_t ThreadKeyState(int virtualKey) = 0;
  // Marks the key as up in the calling thread's input state.
  virtual void ClearThreadKeyState(int virtualKey) = 0;
  // The input method of the foreground window is open (Japanese input on).
  virtual bool InputMethodOpen() = 0;

  // ---- mouse
  virtual Status InjectMouse(MouseAction action, std::int32_t wheelDelta) = 0;
  virtual ScreenPosition Cursor() = 0;
  virtual Status MoveCursor(int x, int y) = 0;
  virtual DesktopBounds VirtualDesktop() = 0;
  // The user swapped the left and right buttons in the system settings.
  virtual bool ButtonsSwapped() = 0;

  // ---- the user's input
  // Blocks (or unblocks) keyboard and mouse input from the user; injected
  // input still passes.
  virtual Status BlockUserInput(bool block) = 0;
  // Real-time priority for the process while held keys are released, so that
  // they are not read back as pressed in between.
  virtual void RealTimePriority(bool on) = 0;

  // ---- clipboard: one attempt each; callers retry while another program
  // holds it open.
  virtual Status SetClipboardText(std::u16string_view text) = 0;
  virtual Result<std::u16string> ClipboardText() = 0;

  // ---- windows that receive input (handles as plain numbers, 0 for none)
  // The control with the keyboard focus once the window is the foreground
  // window (through the input of the window's thread when it is another's).
  virtual std::uintptr_t FocusedControl(std::uintptr_t window) = 0;
  // Sets the window to the foreground and the keyboard focus to the control.
  virtual void FocusControl(std::uintptr_t window, std::uintptr_t control) = 0;
  // Replaces the control's text, waiting at most timeoutMs for a program
  // that may hang.
  virtual Status SendText(std::uintptr_t control, std::u16string_view text, unsigned timeoutMs) = 0;
  // A message without pointers, sent and waited for at most timeoutMs.
  virtual Result<std::intptr_t> SendWithTimeout(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                                std::intptr_t lParam, unsigned timeoutMs) = 0;
  // Drags the named files of the folder as the shell's own data object and
  // drops them at once at dropPoint (the cursor is left there).
  virtual Status DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names,
                           ScreenPosition dropPoint) = 0;
};

// The device of this build: the real one on Windows, a recording one without
// a display.
std::unique_ptr<InputDevice> CreateInputDevice();

}  // namespace kobu::platform
