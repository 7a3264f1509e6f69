#pragma once
// An input device without a display: it keeps a small model of the keyboard,
// the cursor and the clipboard, and writes every call into a log of short
// lines, so that tests can say exactly which events a built-in sent:
//   "key 17 down", "key 13 ext up"   (virtual key; the scan code of a key is
//                                     its virtual key modulo 128)
//   "mouse left-down", "mouse wheel 240", "cursor 10 20"
//   "block 1", "block 0", "priority realtime", "priority normal"
//   "clipboard set <text>", "focus <window> <control>", "settext <control> <text>",
//   "send <window> <message> <wParam> <lParam>", "drag <folder> <name>|<name> <x> <y>"
// The native build uses it as its input device; the unit tests of both builds
// set its state to play the situations they need.

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input.h"

namespace kobu::platform {

class RecordingInputDevice final : public InputDevice {
 public:
  std::uint16_t ScanCodeOf(std::uint16_t virtualKey) override;
  Status InjectKey(std::uint16_t virtualKey, std::uint16_t scanCode, bool extended, bool up) override;
  std::uint16_t AsyncKeyState(int virtualKey) override;
  std::uint16_t ThreadKeyState(int virtualKey) override;
  void ClearThreadKeyState(int virtualKey) override;
  bool InputMethodOpen() override;

  Status InjectMouse(MouseAction action, std::int32_t wheelDelta) override;
  ScreenPosition Cursor() override;
  Status MoveCursor(int x, int y) override;
  DesktopBounds VirtualDesktop() override;
  bool ButtonsSwapped() override;

  Status BlockUserInput(bool block) override;
  void RealTimePriority(bool on) override;

  Status SetClipboardText(std::u16string_view text) override;
  Result<std::u16string> ClipboardText() override;

  std::uintptr_t FocusedControl(std::uintptr_t window) override;
  void FocusControl(std::uintptr_t window, std::uintptr_t control) override;
  Status SendText(std::uintptr_t control, std::u16string_view text, unsigned timeoutMs) override;
  Result<std::intptr_t> SendWithTimeout(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam, unsigned timeoutMs) override;
  Status DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names,
                   ScreenPosition dropPoint) override;

  // ---- what the tests read and set (all under one lock: script threads may call)
  std::vector<std::string> TakeLog();
  // The key or button is held by the user (physically down).
  void SetPhysicallyDown(int virtualKey, bool down);
  void SetToggled(int virtualKey, bool on);
  void SetThreadKeyDown(int virtualKey, bool down);
  void SetDesktop(DesktopBounds bounds);
  void SetButtonsSwapped(bool swapped);
  void SetInputMethodOpen(bool open);
  // Blocking the user's input fails, as under Wine.
  void SetBlockFails(bool fails);
  // The next `attempts` clipboard opens fail (another program holds it).
  void SetClipboardBusy(int attempts);
  bool InputBlocked();
  // FocusedControl answers this control (0: the window itself).
  void SetFocusedControl(std::uintptr_t control);
  std::u16string Clipboard();

 private:
  void Log(std::string line);

  std::mutex mutex_;
  std::vector<std::string> log_;
  std::array<bool, 256> injectedDown_{};
  std::array<bool, 256> physicalDown_{};
  std::array<bool, 256> pressedSince_{};
  std::array<bool, 256> toggled_{};
  std::array<bool, 256> threadDown_{};
  ScreenPosition cursor_{};
  DesktopBounds desktop_{0, 0, 1024, 768};
  bool swapped_ = false;
  bool inputMethodOpen_ = false;
  bool blockFails_ = false;
  bool blocked_ = false;
  int clipboardBusy_ = 0;
  std::u16string clipboard_;
  std::uintptr_t focusedControl_ = 0;
};

}  // namespace kobu::platform
