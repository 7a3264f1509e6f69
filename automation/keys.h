#pragma once
// Key codes as scripts write them and as the system receives them. Scripts
// use the system's virtual-key codes plus a few of their own: the right-hand
// SHIFT, CTRL and ALT codes and 901 for the Enter key of the numeric keypad
// travel as the plain key with the extended-key flag.

#include <cstdint>

namespace kobu {

inline constexpr int kKeypadEnter = 901;  // VK_RRETURN, VK_RENTER

// What one key code becomes on the way to the system.
struct KeyStroke {
  std::uint16_t virtualKey = 0;
  bool extended = false;
};
KeyStroke KeyStrokeFor(int code);

// lParam of a posted key message: repeat count 1, the scan code in bits
// 16..23, the extended flag in bit 24; a key-up also carries the previous-state
// and transition bits (30 and 31).
std::uint32_t KeyMessageLParam(std::uint16_t scanCode, bool extended, bool up);

// The modifier a key code belongs to (left, right or either-hand code).
enum class Modifier { None, Shift, Ctrl, Alt };
Modifier ModifierOf(int code);

// Page up, page down, end, home and the arrows: with the KbdNumLock setting,
// NumLock is switched off around them so that they do not type digits.
bool IsNavigationKey(int code);
// SCKEY keeps these down while the keys after them are clicked.
bool IsKeptDownInShortcut(int code);
bool IsAltKey(int code);

// The key GETKEYSTATE reads for a code: keypad Enter is read as Enter, and
// with swapped mouse buttons the left and right button codes trade places.
int KeyStateCode(int code, bool buttonsSwapped);

// KBD waits this long before it acts, however small its delay argument.
std::int64_t KeyDelayMilliseconds(std::int64_t delay);

}  // namespace kobu
