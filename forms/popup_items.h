#pragma once
// POPUPMENU's item tree from the flat list a script passes: "{" before an
// item opens a submenu under the item before it, "}" after one closes a level.

#include <string>
#include <vector>

#include "forms/dialog_ui.h"

namespace kobu {

inline constexpr int kMaxPopupLevels = 15;

std::vector<PopupItem> NestPopupItems(const std::vector<std::u16string>& texts);

}  // namespace kobu
