#pragma once
// SLCTBOX's list: where the box goes, its message and items, from the gathered
// argument texts; and its result from the items the user chose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/option_table.h"
#include "engine/value.h"

namespace kobu {

// The SLCT_ kind bits.
namespace select_kind {
inline constexpr std::int32_t kButtons = 1;
inline constexpr std::int32_t kCheckBoxes = 2;
inline constexpr std::int32_t kRadioButtons = 4;
inline constexpr std::int32_t kComboBox = 8;
inline constexpr std::int32_t kListBox = 16;
inline constexpr std::int32_t kTexts = 64;
inline constexpr std::int32_t kNumbers = 128;
}  // namespace select_kind

// Without SLCT_STR or SLCT_NUM the result is a bit per item: 31 fit.
inline constexpr std::size_t kMaxBitItems = 31;

struct SelectList {
  std::optional<ScreenPoint> at;
  std::u16string message;
  std::vector<std::u16string> items;
};

// Two leading numeric entries are the position; the next is the message.
SelectList SplitSelectList(std::vector<std::u16string> entries, std::int32_t kind);

// The controls the box shows for a kind: the first test that holds.
enum class SelectControls { CheckBoxes, RadioButtons, ComboBox, ListBox, Buttons };
SelectControls SelectControlsOf(std::int32_t kind);

// The sum of 2^i, the item texts or the indexes joined by TAB; no choice gives
// 0 or the empty text. A time-out gives 0 whatever the kind.
ScriptValue SelectResult(std::int32_t kind, const std::vector<std::u16string>& items, const std::vector<int>& chosen,
                         bool timedOut);

}  // namespace kobu
