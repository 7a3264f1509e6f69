// Without a display the screen is a fixed 1024 x 768 true-colour desktop with
// the cursor at its origin, so that scripts and tests see stable values.

#include "platform/screen.h"

namespace kobu::platform {

int DesktopWidth() { return 1024; }
int DesktopHeight() { return 768; }
int ScreenColorDepth() { return 32; }
ScreenPosition CursorPosition() { return {}; }

}  // namespace kobu::platform
