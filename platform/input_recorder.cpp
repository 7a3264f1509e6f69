/*
 * Implements the recording input device. Every public method except ScanCodeOf takes mutex_, may
 * append a short line to log_, and updates a small model of keys, buttons, cursor and clipboard.
 * Key state lives in arrays of 256 entries: injected and physical presses are kept apart and both
 * count as down for AsyncKeyState, while the pressed-since flag is set only on an up-to-down
 * change and cleared by the next read. The Set methods let tests play held keys, lock keys, a
 * failing input block or a busy clipboard, and TakeLog hands the lines over and empties the log.
 */
#include "platform/input_recorder.h"

#include <utility>

#include "platform/codepage.h"

namespace kobu::platform {

namespace {

// Keys outside 0 to 255 have no slot in the state arrays and read as up.
bool InRange(int virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

const char* ActionName(MouseAction action) {
  switch (action) {
    case MouseAction::LeftDown:
      return "left-down";
    case MouseAction::LeftUp:
      return "left-up";
    case MouseAction::RightDown:
      return "right-down";
    case MouseAction::RightUp:
      return "right-up";
    case MouseAction::MiddleDown:
      return "middle-down";
    case MouseAction::MiddleUp:
      return "middle-up";
    case MouseAction::Wheel:
      return "wheel";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

// The button key (1 left, 2 right, 4 middle) and whether the action presses it.
std::pair<int, bool> ButtonOf(MouseAction action) {
  switch (action) {
    case MouseAction::LeftDown:
      return {1, true};
    case MouseAction::LeftUp:
      return {1, false};
    case MouseAction::RightDown:
      return {2, true};
    case MouseAction::RightUp:
      return {2, false};
    case MouseAction::MiddleDown:
      return {4, true};
    case MouseAction::MiddleUp:
      return {4, false};
    case MouseAction::Wheel:
      break;
  }
  // The wheel presses no button, so button 0 tells InjectMouse to leave the key state alone.
  return {0, false};
}

}  // namespace

// Takes no lock: every caller already holds mutex_.
void RecordingInputDevice::Log(std::string line) { log_.push_back(std::move(line)); }

// Needs no lock since it reads no state; key 200 gives scan code 72.
std::uint16_t RecordingInputDevice::ScanCodeOf(std::uint16_t virtualKey) {
  return static_cast<std::uint16_t>(virtualKey % 128);
}

Status RecordingInputDevice::InjectKey(std::uint16_t virtualKey, std::uint16_t scanCode, bool extended, bool up) {
  std::lock_guard lock(mutex_);
  Log("key " + std::to_string(virtualKey) + (extended ? " ext" : "") + (up ? " up" : " down"));
  if (InRange(virtualKey)) {
    // A repeated down without an up in between does not set pressed-since again, so a held key
    // reports it once.
    if (!up && !injectedDown_[virtualKey]) pressedSince_[virtualKey] = true;
    injectedDown_[virtualKey] = !up;
  }
  return {};
}

std::uint16_t RecordingInputDevice::AsyncKeyState(int virtualKey) {
  std::lock_guard lock(mutex_);
  if (!InRange(virtualKey)) return 0;
  std::uint16_t state = 0;
  if (injectedDown_[virtualKey] || physicalDown_[virtualKey]) state |= kKeyDownBit;
  // The read clears the flag: two reads after one press give the bit only on the first.
  if (std::exchange(pressedSince_[virtualKey], false)) state |= kKeyPressedSinceBit;
  return state;
}

std::uint16_t RecordingInputDevice::ThreadKeyState(int virtualKey) {
  std::lock_guard lock(mutex_);
  if (!InRange(virtualKey)) return 0;
  std::uint16_t state = 0;
  if (threadDown_[virtualKey]) state |= kKeyDownBit;
  if (toggled_[virtualKey]) state |= kKeyToggledBit;
  return state;
}

void RecordingInputDevice::ClearThreadKeyState(int virtualKey) {
  std::lock_guard lock(mutex_);
  if (InRange(virtualKey)) threadDown_[virtualKey] = false;
  // Logged even for an out-of-range key, whose state is not touched.
  Log("thread key " + std::to_string(virtualKey) + " cleared");
}

bool RecordingInputDevice::InputMethodOpen() {
  std::lock_guard lock(mutex_);
  return inputMethodOpen_;
}

Status RecordingInputDevice::InjectMouse(MouseAction action, std::int32_t wheelDelta) {
  std::lock_guard lock(mutex_);
  std::string line = std::string("mouse ") + ActionName(action);
  if (action == MouseAction::Wheel) line += " " + std::to_string(wheelDelta);
  Log(std::move(line));
  // Mouse buttons share the key arrays as keys 1, 2 and 4, so AsyncKeyState(1) sees an injected
  // left-down.
  if (const auto [button, down] = ButtonOf(action); button != 0) {
    if (down && !injectedDown_[button]) pressedSince_[button] = true;
    injectedDown_[button] = down;
  }
  return {};
}

ScreenPosition RecordingInputDevice::Cursor() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

Status RecordingInputDevice::MoveCursor(int x, int y) {
  std::lock_guard lock(mutex_);
  Log("cursor " + std::to_string(x) + " " + std::to_string(y));
  cursor_ = {x, y};
  return {};
}

DesktopBounds RecordingInputDevice::VirtualDesktop() {
  std::lock_guard lock(mutex_);
  return desktop_;
}

bool RecordingInputDevice::ButtonsSwapped() {
  std::lock_guard lock(mutex_);
  return swapped_;
}

Status RecordingInputDevice::BlockUserInput(bool block) {
  std::lock_guard lock(mutex_);
  Log(block ? "block 1" : "block 0");
  // Wine's answer: ERROR_CALL_NOT_IMPLEMENTED.
  if (blockFails_) return KOBU_FAILURE("BlockInput", 120);
  // blocked_ changes only when the block succeeds; with blockFails_ set it keeps its earlier
  // value.
  blocked_ = block;
  return {};
}

void RecordingInputDevice::RealTimePriority(bool on) {
  std::lock_guard lock(mutex_);
  Log(on ? "priority realtime" : "priority normal");
}

Status RecordingInputDevice::SetClipboardText(std::u16string_view text) {
  std::lock_guard lock(mutex_);
  // Each failing attempt uses up one busy count: after SetClipboardBusy(2) the first two opens
  // fail and the third succeeds.
  if (clipboardBusy_ > 0) {
    --clipboardBusy_;
    return KOBU_FAILURE("OpenClipboard", 5);
  }
  Log("clipboard set " + WideToUtf8(text));
  clipboard_ = text;
  return {};
}

Result<std::u16string> RecordingInputDevice::ClipboardText() {
  std::lock_guard lock(mutex_);
  // Reads and writes share one busy counter, so a failed read also counts against a later write.
  if (clipboardBusy_ > 0) {
    --clipboardBusy_;
    return KOBU_FAILURE("OpenClipboard", 5);
  }
  return clipboard_;
}

std::uintptr_t RecordingInputDevice::FocusedControl(std::uintptr_t window) {
  std::lock_guard lock(mutex_);
  // With no control set by the tests, the window itself is the focused control.
  return focusedControl_ != 0 ? focusedControl_ : window;
}

// Only logs; focusedControl_ is not changed.
void RecordingInputDevice::FocusControl(std::uintptr_t window, std::uintptr_t control) {
  std::lock_guard lock(mutex_);
  Log("focus " + std::to_string(window) + " " + std::to_string(control));
}

// Only logs; the control's text is not kept, and the call always succeeds.
Status RecordingInputDevice::SendText(std::uintptr_t control, std::u16string_view text, unsigned timeoutMs) {
  std::lock_guard lock(mutex_);
  Log("settext " + std::to_string(control) + " " + WideToUtf8(text));
  return {};
}

// Only logs, and every message answers 0.
Result<std::intptr_t> RecordingInputDevice::SendWithTimeout(std::uintptr_t window, std::uint32_t message,
                                                            std::uintptr_t wParam, std::intptr_t lParam,
                                                            unsigned timeoutMs) {
  std::lock_guard lock(mutex_);
  Log("send " + std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(wParam) + " " +
      std::to_string(lParam));
  return std::intptr_t{0};
}

Status RecordingInputDevice::DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names,
                                       ScreenPosition dropPoint) {
  std::lock_guard lock(mutex_);
  std::string line = "drag " + WideToUtf8(folder) + " ";
  // Names are joined by '|': folder "d" with "a" and "b" dropped at (5, 6) logs "drag d a|b 5 6".
  for (std::size_t i = 0; i < names.size(); ++i) line += (i > 0 ? "|" : "") + WideToUtf8(names[i]);
  Log(line + " " + std::to_string(dropPoint.x) + " " + std::to_string(dropPoint.y));
  // The drop leaves the cursor at dropPoint, as Cursor then reports.
  cursor_ = dropPoint;
  return {};
}

void RecordingInputDevice::SetFocusedControl(std::uintptr_t control) {
  std::lock_guard lock(mutex_);
  focusedControl_ = control;
}

std::vector<std::string> RecordingInputDevice::TakeLog() {
  std::lock_guard lock(mutex_);
  // Hands the lines over and leaves an empty log, so each test reads only what came after its
  // previous take.
  return std::exchange(log_, {});
}

void RecordingInputDevice::SetPhysicallyDown(int virtualKey, bool down) {
  std::lock_guard lock(mutex_);
  if (!InRange(virtualKey)) return;
  // Like InjectKey, pressed-since is set only when the key was not already held physically.
  if (down && !physicalDown_[virtualKey]) pressedSince_[virtualKey] = true;
  physicalDown_[virtualKey] = down;
}

void RecordingInputDevice::SetToggled(int virtualKey, bool on) {
  std::lock_guard lock(mutex_);
  if (InRange(virtualKey)) toggled_[virtualKey] = on;
}

void RecordingInputDevice::SetThreadKeyDown(int virtualKey, bool down) {
  std::lock_guard lock(mutex_);
  if (InRange(virtualKey)) threadDown_[virtualKey] = down;
}

void RecordingInputDevice::SetDesktop(DesktopBounds bounds) {
  std::lock_guard lock(mutex_);
  desktop_ = bounds;
}

void RecordingInputDevice::SetButtonsSwapped(bool swapped) {
  std::lock_guard lock(mutex_);
  swapped_ = swapped;
}

void RecordingInputDevice::SetInputMethodOpen(bool open) {
  std::lock_guard lock(mutex_);
  inputMethodOpen_ = open;
}

void RecordingInputDevice::SetBlockFails(bool fails) {
  std::lock_guard lock(mutex_);
  blockFails_ = fails;
}

void RecordingInputDevice::SetClipboardBusy(int attempts) {
  std::lock_guard lock(mutex_);
  clipboardBusy_ = attempts;
}

bool RecordingInputDevice::InputBlocked() {
  std::lock_guard lock(mutex_);
  return blocked_;
}

std::u16string RecordingInputDevice::Clipboard() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

}  // namespace kobu::platform
