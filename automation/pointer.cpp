/*
 * Maps script points onto the virtual desktop for MMV and BTN, and packs coordinates and held keys
 * into the words of posted mouse messages. Points stay 64-bit until they are checked, so large
 * arguments cannot wrap.
 */
#include "automation/pointer.h"

#include <algorithm>

#include "builtins/builtin_args.h"

namespace kobu {

namespace {

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(value, high));
}

bool Inside(std::int64_t value, std::int64_t low, std::int64_t size) { return value >= low && value < low + size; }

}  // namespace

platform::ScreenPosition ClampToDesktop(Point64 point, const platform::DesktopBounds& desktop) {
  // This is the last column: left 0 and width 1920 give 1919.
  const std::int64_t right = static_cast<std::int64_t>(desktop.left) + desktop.width - 1;
  const std::int64_t bottom = static_cast<std::int64_t>(desktop.top) + desktop.height - 1;
  // The max keeps the range from being inverted when the width or height is zero.
  return {static_cast<int>(Clamp(point.x, desktop.left, std::max<std::int64_t>(right, desktop.left))),
          static_cast<int>(Clamp(point.y, desktop.top, std::max<std::int64_t>(bottom, desktop.top)))};
}

std::optional<platform::ScreenPosition> ButtonPoint(Point64 point, const platform::DesktopBounds& desktop) {
  // With left 0 and width 1920, x = 1920 becomes 1919; x = 1921 stays outside and yields nullopt.
  if (point.x == static_cast<std::int64_t>(desktop.left) + desktop.width) --point.x;
  if (point.y == static_cast<std::int64_t>(desktop.top) + desktop.height) --point.y;
  if (!Inside(point.x, desktop.left, desktop.width) || !Inside(point.y, desktop.top, desktop.height)) {
    return std::nullopt;
  }
  return platform::ScreenPosition{static_cast<int>(point.x), static_cast<int>(point.y)};
}

std::uint32_t PackPoint(std::int64_t x, std::int64_t y) {
  // Negative points, such as those on a monitor left of the primary one, cannot be packed and
  // raise the range error.
  if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) throw BuiltinFailure(MsgId::BuiltinRangeError);
  // For example, x = 100 and y = 200 pack to 0x00C80064.
  return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
}

std::uint32_t MouseKeyState(const DirectHeld& held) {
  std::uint32_t state = 0;
  // These are the standard key-state bits: left 1, right 2, shift 4, ctrl 8, middle 16.
  if (held.left) state |= 1;
  if (held.right) state |= 2;
  if (held.shift) state |= 4;
  if (held.ctrl) state |= 8;
  if (held.middle) state |= 16;
  return state;
}

}  // namespace kobu
