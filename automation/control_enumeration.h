#pragma once
// The controls of a window in screen order (top to bottom, then left to
// right) and the caption normalisation that item names are compared with.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/window_id_table.h"

namespace kobu {

struct Control {
  WindowHandle handle = kNoWindow;
  std::u16string realClass;  // RealClassName: trimmed, upper case
};

// The descendants of window that a user can see (or that would be seen once
// an invisible window is shown), enabled ones only unless includeDisabled,
// whose real class passes accept; sorted by top * 10000 + left.
std::vector<Control> ControlsInScreenOrder(WindowIdTable& windows, WindowHandle window, bool includeDisabled,
                                           const std::function<bool(const Control&)>& accept);

// The button kind of the control enumeration.
bool IsButtonClass(std::u16string_view realClass);

// A caption as item names compare it: cut at a TAB, trimmed, without a
// trailing colon or ellipsis, an accelerator suffix "(X)" / "(&X)" or "&".
std::u16string NormalizeCaption(std::u16string_view text);

}  // namespace kobu
