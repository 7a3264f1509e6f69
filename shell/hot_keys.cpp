/*
 * Turns a stored hot-key setting into a key and a modifier taken from two fixed tables, and waits
 * until such a combination is released. ParseHotKeySetting reads the two indexes and
 * HotKeyVirtualKey and HotKeyModifierBits look them up. WaitHotKeyRelease uses all three to build
 * the set of keys it polls through the caller's KeyStateAccess.
 */
#include "shell/hot_keys.h"

#include <array>
#include <vector>

#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// Settings store positions in this table, so the order of its entries decides what a stored
// setting means; for example, index 4 names F4 and index 14 names W.
constexpr std::array<HotKeyKey, 55> kKeys{{
    {u"SPACE", 32}, {u"F1", 112}, {u"F2", 113}, {u"F3", 114}, {u"F4", 115}, {u"F9", 120}, {u"F10", 121}, {u"F11", 122},
    {u"F12", 123},  {u"↑", 38},   {u"↓", 40},   {u"→", 39},   {u"←", 37},   {u"Q", 'Q'},  {u"W", 'W'},   {u"E", 'E'},
    {u"R", 'R'},    {u"A", 'A'},  {u"S", 'S'},  {u"D", 'D'},  {u"F", 'F'},  {u"End", 35}, {u"Home", 36}, {u"F5", 116},
    {u"F6", 117},   {u"F7", 118}, {u"F8", 119}, {u"T", 'T'},  {u"Y", 'Y'},  {u"U", 'U'},  {u"I", 'I'},   {u"O", 'O'},
    {u"P", 'P'},    {u"G", 'G'},  {u"H", 'H'},  {u"J", 'J'},  {u"K", 'K'},  {u"L", 'L'},  {u"Z", 'Z'},   {u"X", 'X'},
    {u"C", 'C'},    {u"V", 'V'},  {u"B", 'B'},  {u"N", 'N'},  {u"M", 'M'},  {u"1", '1'},  {u"2", '2'},   {u"3", '3'},
    {u"4", '4'},    {u"5", '5'},  {u"6", '6'},  {u"7", '7'},  {u"8", '8'},  {u"9", '9'},  {u"0", '0'},
}};

constexpr std::array<HotKeyModifier, 6> kModifiers{{
    {u"CTRL", kModCtrl},
    {u"WIN", kModWin},
    {u"ALT", kModAlt},
    {u"SHIFT+CTRL", kModShift | kModCtrl},
    {u"SHIFT+ALT", kModShift | kModAlt},
    {u"CTRL+ALT", kModCtrl | kModAlt},
}};

// Virtual keys of the modifiers, for the release wait.
constexpr std::uint32_t kVkShift = 0x10;
constexpr std::uint32_t kVkControl = 0x11;
constexpr std::uint32_t kVkMenu = 0x12;
constexpr std::uint32_t kVkLeftWin = 0x5B;
constexpr std::uint32_t kVkRightWin = 0x5C;

// An empty piece takes the fallback; any other piece must be an integer from 0 to size - 1, so
// with 55 keys "55" or "-1" gives nothing.
std::optional<int> ReadIndex(std::u16string_view piece, int fallback, std::size_t size) {
  piece = TrimText(piece);
  if (piece.empty()) return fallback;
  std::int64_t value = 0;
  if (!ParseIntegerLiteral(piece, value) || value < 0 || value >= static_cast<std::int64_t>(size)) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::span<const HotKeyKey> HotKeyKeys() { return kKeys; }
std::span<const HotKeyModifier> HotKeyModifiers() { return kModifiers; }

std::optional<HotKeyChoice> ParseHotKeySetting(std::u16string_view value, HotKeyChoice defaults) {
  std::u16string rest(TrimText(value));
  const std::u16string keyPiece = CutToken(rest, u", ");
  // "4 , 0": blanks around the comma are not an empty piece.
  const std::u16string modifierPiece = CutToken(rest, u", ", true);
  // Example: "4 , 0" gives key 4 and modifier 0, which is F4 with CTRL; any text after the
  // modifier piece is never read.
  const std::optional<int> key = ReadIndex(keyPiece, defaults.keyIndex, kKeys.size());
  const std::optional<int> modifier = ReadIndex(modifierPiece, defaults.modifierIndex, kModifiers.size());
  if (!key || !modifier) return std::nullopt;
  return HotKeyChoice{*key, *modifier};
}

// at() throws std::out_of_range for an index outside a table, so a choice should come from
// ParseHotKeySetting or the defaults.
std::uint32_t HotKeyModifierBits(const HotKeyChoice& choice) { return kModifiers.at(choice.modifierIndex).bits; }
std::uint32_t HotKeyVirtualKey(const HotKeyChoice& choice) { return kKeys.at(choice.keyIndex).virtualKey; }

void WaitHotKeyRelease(std::u16string_view setting, HotKeyChoice defaults, const KeyStateAccess& keys) {
  const HotKeyChoice choice = ParseHotKeySetting(setting, defaults).value_or(defaults);
  const std::uint32_t bits = HotKeyModifierBits(choice);
  std::vector<std::uint32_t> watched{HotKeyVirtualKey(choice)};
  if (bits & kModCtrl) watched.push_back(kVkControl);
  // Win has a left and a right virtual key, and both are watched because either one may be held.
  if (bits & kModWin) {
    watched.push_back(kVkLeftWin);
    watched.push_back(kVkRightWin);
  }
  if (bits & kModAlt) watched.push_back(kVkMenu);
  if (bits & kModShift) watched.push_back(kVkShift);
  const auto anyDown = [&] {
    for (std::uint32_t key : watched) {
      if (keys.isDown(key)) return true;
    }
    return false;
  };
  // The first sleep comes before any poll; if keys stay down, the loop gives up after 61 more
  // sleeps, so the wait lasts from 50 to 3100 ms.
  keys.sleep(50);
  for (int round = 0; round < 61 && anyDown(); ++round) keys.sleep(50);
}

}  // namespace kobu
