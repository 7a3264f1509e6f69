#include "automation/keys.h"

#include <algorithm>
#include <array>

namespace kobu {

namespace {

struct ExtendedKey {
  int code;
  std::uint16_t sentAs;
};

// Codes that the system only knows as the plain key plus the extended flag.
constexpr std::array kSentAsPlainKey = {
    ExtendedKey{161, 16},           // right SHIFT
    ExtendedKey{163, 17},           // right CTRL
    ExtendedKey{165, 18},           // right ALT
    ExtendedKey{kKeypadEnter, 13},  // keypad Enter
};

// Keys of the extended block: page up/down, end, home, arrows, insert,
// delete, and the keypad divide key.
bool IsExtendedBlockKey(int code) { return (code >= 33 && code <= 40) || code == 45 || code == 46 || code == 111; }

struct ModifierRow {
  int code;
  Modifier modifier;
};

constexpr std::array kModifiers = {
    ModifierRow{16, Modifier::Shift}, ModifierRow{160, Modifier::Shift}, ModifierRow{161, Modifier::Shift},
    ModifierRow{17, Modifier::Ctrl},  ModifierRow{162, Modifier::Ctrl},  ModifierRow{163, Modifier::Ctrl},
    ModifierRow{18, Modifier::Alt},   ModifierRow{164, Modifier::Alt},   ModifierRow{165, Modifier::Alt},
};

}  // namespace

KeyStroke KeyStrokeFor(int code) {
  for (const ExtendedKey& key : kSentAsPlainKey) {
    if (key.code == code) return {key.sentAs, true};
  }
  return {static_cast<std::uint16_t>(code), IsExtendedBlockKey(code)};
}

std::uint32_t KeyMessageLParam(std::uint16_t scanCode, bool extended, bool up) {
  std::uint32_t lParam = 1 | (static_cast<std::uint32_t>(scanCode & 0xFF) << 16);
  if (extended) lParam |= 1u << 24;
  if (up) lParam |= (1u << 30) | (1u << 31);
  return lParam;
}

Modifier ModifierOf(int code) {
  for (const ModifierRow& row : kModifiers) {
    if (row.code == code) return row.modifier;
  }
  return Modifier::None;
}

bool IsNavigationKey(int code) { return code >= 33 && code <= 40; }

bool IsKeptDownInShortcut(int code) { return ModifierOf(code) != Modifier::None || code == 91 || code == 92; }

bool IsAltKey(int code) { return ModifierOf(code) == Modifier::Alt; }

int KeyStateCode(int code, bool buttonsSwapped) {
  if (code == kKeypadEnter) return 13;
  if (buttonsSwapped && code == 1) return 2;
  if (buttonsSwapped && code == 2) return 1;
  return code;
}

std::int64_t KeyDelayMilliseconds(std::int64_t delay) { return std::max<std::int64_t>(delay, 2); }

}  // namespace kobu
