#pragma once
// Mouse coordinates: where MMV and BTN put the cursor on the virtual desktop,
// and how points and button states are packed into posted mouse messages.

#include <cstdint>
#include <optional>

#include "platform/input.h"

namespace kobu {

struct Point64 {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// MMV: a point off the desktop goes to its nearest edge column or row.
platform::ScreenPosition ClampToDesktop(Point64 point, const platform::DesktopBounds& desktop);

// BTN: the column and row just past the right and bottom edges still click on
// the last ones; a point beyond that is no click at all (nullopt).
std::optional<platform::ScreenPosition> ButtonPoint(Point64 point, const platform::DesktopBounds& desktop);

// lParam of a posted mouse message: x in the low 16 bits, y in the high.
// Each must lie in 0..65535; anything else is the range-check error.
std::uint32_t PackPoint(std::int64_t x, std::int64_t y);

// The key-state word (wParam) of a posted mouse message from the buttons and
// keys the script holds in direct mode.
struct DirectHeld {
  bool left = false;
  bool right = false;
  bool middle = false;
  bool shift = false;
  bool ctrl = false;
};
std::uint32_t MouseKeyState(const DirectHeld& held);

}  // namespace kobu
