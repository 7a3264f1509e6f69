/*
 * Supplies a drawn-text capture whose every Capture call answers an empty string, so no drawn text
 * is ever read.
 */
#include "platform/drawn_text.h"

namespace kobu::platform {

namespace {

class NoDrawnText final : public DrawnTextCapture {
 public:
  std::u16string Capture(WindowHandle, ScreenPosition, std::u16string_view, unsigned) override { return {}; }
};

}  // namespace

std::unique_ptr<DrawnTextCapture> CreateDrawnTextCapture() { return std::make_unique<NoDrawnText>(); }

}  // namespace kobu::platform
