#include "shell/win32/gui_host.h"

#include <string>

#include "engine/engine.h"
#include "shell/win32/log_window.h"
#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

void GuiHost::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // A pump inside a run must not swallow the end of the program: the main
      // loop sees it again once the run is over.
      quitSeen_ = true;
      quitCode_ = static_cast<int>(message.wParam);
      continue;
    }
    Dispatch(message);
  }
}

void GuiHost::Dispatch(MSG& message) {
  if (preTranslate_ && preTranslate_(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void GuiHost::WriteOutput(std::u16string_view text) {
  if (!log_) return;
  const std::size_t limit = engine_ ? static_cast<std::size_t>(engine_->LogLineLimit()) : 200;
  log_->Append(text, limit, owner_ ? owner_() : nullptr);
}

void GuiHost::ShowMessage(std::u16string_view text, std::u16string_view caption) {
  // The box breaks lines at CR; the edit of a message box wants CR LF.
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    shown += text[i];
    if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) shown += u'\n';
  }
  const std::u16string title(caption);
  MessageBoxW(owner_ ? owner_() : nullptr, W(shown), W(title),
              MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

void GuiHost::RequestReExecute(bool runAgain) {
  if (reExecute_) PostMessageW(reExecute_, MsgReExecute, runAgain ? 1 : 0, 0);
}

}  // namespace kobu::gui
