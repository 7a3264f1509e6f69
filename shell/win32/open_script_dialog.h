#pragma once
// The open-file dialog of the load button: the standard dialog with a repeat
// count field under it ("Number of times:", 1 to 999999999).

#include <windows.h>

#include <optional>
#include <string>

#include "engine/messages.h"

namespace kobu::gui {

struct OpenScriptChoice {
  std::u16string path;
  int repeatCount = 1;
};

// Nothing when the user cancels.
std::optional<OpenScriptChoice> ShowOpenScriptDialog(HWND owner, Language language);

}  // namespace kobu::gui
