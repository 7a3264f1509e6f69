#pragma once
// The Win32 windows of the script dialogs, one file each.

#include <cstdint>
#include <optional>
#include <string>

#include "forms/dialog_ui.h"

namespace kobu::forms {

std::int32_t ShowMessageBoxWindow(const MessageBoxRequest& request, ModalWait& wait);
std::optional<std::u16string> ShowInputBoxWindow(const InputRequest& request, ModalWait& wait);
// selectOpen is set while the box is shown (the balloon stays behind it).
SelectAnswer ShowSelectBoxWindow(const SelectRequest& request, ModalWait& wait, bool& selectOpen);
int ShowPopupMenuAt(const PopupRequest& request, ModalWait& wait);

}  // namespace kobu::forms
