#pragma once
// DROPFILE's drag of files as the shell's data object (drag_files.cpp).

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"

namespace kobu::platform::win32 {

Status DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names, ScreenPosition dropPoint);

}  // namespace kobu::platform::win32
