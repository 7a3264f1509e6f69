#pragma once
// A click with the real mouse at a screen point, as a person makes it: the
// cursor goes there, then the button the kind word asks for goes down and up
// through the input stream (CLK_RIGHTCLK the right button, CLK_DBLCLK two
// left clicks 100 ms apart, anything else one left click).

#include <cstdint>

#include "platform/input.h"

namespace kobu {

class TUScript;

void ClickWithRealMouse(TUScript& engine, std::uint32_t kind, platform::ScreenPosition point);

}  // namespace kobu
