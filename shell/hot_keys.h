#pragma once
// The shell's global hot keys: the tables of keys and modifiers that the
// settings index into, the reading of a hot-key setting ("key,modifier") and
// the wait until the keys of a combination are released.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kobu {

struct HotKeyKey {
  std::u16string_view name;  // as the options and launch-menu dialogs list it
  std::uint32_t virtualKey;
};

struct HotKeyModifier {
  std::u16string_view name;
  std::uint32_t bits;  // Alt 1, Ctrl 2, Shift 4, Win 8 (the RegisterHotKey flags)
};

inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModCtrl = 2;
inline constexpr std::uint32_t kModShift = 4;
inline constexpr std::uint32_t kModWin = 8;

std::span<const HotKeyKey> HotKeyKeys();            // 55 entries
std::span<const HotKeyModifier> HotKeyModifiers();  // 6 entries

// Identifiers of the hot keys registered on the main window.
inline constexpr int kHotKeyStop = 9874;
inline constexpr int kHotKeyPlay = 9875;
inline constexpr int kHotKeyRec = 9876;
inline constexpr int kHotKeyTray = 9877;
inline constexpr int kHotKeyLaunchMenu = 9878;

struct HotKeyChoice {
  int keyIndex;
  int modifierIndex;
};

// Default (key, modifier) of each setting.
inline constexpr HotKeyChoice kPlayHotKeyDefault{1, 2};
inline constexpr HotKeyChoice kStopHotKeyDefault{2, 2};
inline constexpr HotKeyChoice kRecHotKeyDefault{3, 2};
inline constexpr HotKeyChoice kTrayHotKeyDefault{14, 5};
inline constexpr HotKeyChoice kLaunchMenuHotKeyDefault{14, 0};

// Reads a hot-key setting: the key piece, then the modifier piece, cut at ','
// or blank. An empty piece takes the default's piece; a piece that is not an
// integer, or an index outside the tables, gives nothing.
std::optional<HotKeyChoice> ParseHotKeySetting(std::u16string_view value, HotKeyChoice defaults);

// The modifier bits and key code of a choice (indexes within the tables).
std::uint32_t HotKeyModifierBits(const HotKeyChoice& choice);
std::uint32_t HotKeyVirtualKey(const HotKeyChoice& choice);

// WaitHotKeyRelease: waits 50 ms, then polls every 50 ms, at most 61 times,
// until the key and every modifier of the combination are up. isDown tells
// whether a virtual key is held; sleep waits (and keeps messages flowing).
// A setting that does not parse waits for the defaults' keys.
struct KeyStateAccess {
  std::function<bool(std::uint32_t virtualKey)> isDown;
  std::function<void(unsigned milliseconds)> sleep;
};
void WaitHotKeyRelease(std::u16string_view setting, HotKeyChoice defaults, const KeyStateAccess& keys);

}  // namespace kobu
