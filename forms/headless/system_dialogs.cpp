#include "forms/dialog_ui.h"

namespace kobu {

// No windows exist in the native build.
std::unique_ptr<DialogUi> CreateSystemDialogs(platform::Host& host) { return CreateTextOnlyDialogs(host); }

}  // namespace kobu
