#pragma once
// OPTION items: the flags and keyed settings a script fixes for its whole run.
// The values are only recorded here; the log, the dialogs and the stop window
// read them when they need them.

#include <cstdint>
#include <string>
#include <string_view>

namespace kobu {

struct ScriptOptions;

struct FontOption {
  std::u16string name;
  std::int32_t size = 0;
};

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Applies the comma-separated items of one OPTION statement (the text after the
// keyword). Answers false at the first item that is unknown or whose value is
// unusable; the items before it stay applied.
[[nodiscard]] bool ApplyOptionList(std::u16string_view list, ScriptOptions& options);

// Where OPTION POSITION puts the log window once the stop window stands at
// `stop`: same left edge, directly above the stop window, or directly below it
// when there is no room above; then pulled back onto the desktop.
ScreenPoint PlaceLogWindow(ScreenPoint stop, std::int32_t stopHeight, std::int32_t logHeight, ScreenRect desktop);

}  // namespace kobu
