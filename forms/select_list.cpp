/*
 * Splits SLCTBOX's gathered texts into an optional position, a message and the items, and turns
 * the chosen indexes back into the script's result. In bit mode, with neither SLCT_STR nor
 * SLCT_NUM set, both the items taken and the bits summed stop at 31, so the sum fits a signed
 * 32-bit value.
 */
#include "forms/select_list.h"

#include <cmath>

#include "engine/numeric_text.h"

namespace kobu {

namespace {

std::u16string JoinedByTab(const std::vector<std::u16string>& pieces) {
  std::u16string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += u'\t';
    joined += pieces[i];
  }
  return joined;
}

std::int32_t Coordinate(const std::u16string& text) {
  const double value = TextToNumber(text);
  // The negated comparison also maps NaN and values beyond 32 bits to 0.
  if (!(std::fabs(value) < 2147483647.0)) return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

SelectList SplitSelectList(std::vector<std::u16string> entries, std::int32_t kind) {
  SelectList list;
  std::size_t next = 0;
  // For example, 10, 20, Pick, A, B gives position 10,20, message Pick and items A and B; with
  // only the first entry numeric, that entry becomes the message.
  if (entries.size() >= 2 && IsNumericText(entries[0]) && IsNumericText(entries[1])) {
    list.at = ScreenPoint{Coordinate(entries[0]), Coordinate(entries[1])};
    next = 2;
  }
  if (next < entries.size()) list.message = std::move(entries[next++]);
  const bool bits = (kind & (select_kind::kTexts | select_kind::kNumbers)) == 0;
  for (; next < entries.size() && !(bits && list.items.size() >= kMaxBitItems); ++next)
    list.items.push_back(std::move(entries[next]));
  return list;
}

SelectControls SelectControlsOf(std::int32_t kind) {
  using namespace select_kind;
  if (kind & kCheckBoxes) return SelectControls::CheckBoxes;
  if (kind & kRadioButtons) return SelectControls::RadioButtons;
  if (kind & kComboBox) return SelectControls::ComboBox;
  if (kind & kListBox) return SelectControls::ListBox;
  return SelectControls::Buttons;
}

ScriptValue SelectResult(std::int32_t kind, const std::vector<std::u16string>& items, const std::vector<int>& chosen,
                         bool timedOut) {
  if (timedOut) return ScriptValue::Int32(0);
  // When both the text and the number bits are set, the texts win; out-of-range indexes are
  // skipped.
  if (kind & (select_kind::kTexts | select_kind::kNumbers)) {
    std::vector<std::u16string> pieces;
    for (int index : chosen) {
      if (index < 0 || static_cast<std::size_t>(index) >= items.size()) continue;
      if (kind & select_kind::kTexts) {
        pieces.push_back(items[static_cast<std::size_t>(index)]);
      } else {
        const std::string digits = std::to_string(index);
        pieces.emplace_back(digits.begin(), digits.end());
      }
    }
    return ScriptValue::Wide(JoinedByTab(pieces));
  }
  std::int32_t sum = 0;
  for (int index : chosen) {
    // Chosen indexes 0 and 2 give 1 | 4 = 5.
    if (index >= 0 && static_cast<std::size_t>(index) < kMaxBitItems) sum |= std::int32_t{1} << index;
  }
  return ScriptValue::Int32(sum);
}

}  // namespace kobu
