#pragma once
// The engine's host in the GUI program: messages are pumped through the main
// window's key handling, PRINT goes to the log window, messages to the user
// are message boxes over the shell's window.

#include <windows.h>

#include <functional>

#include "platform/host.h"

namespace kobu {
class TUScript;
}

namespace kobu::gui {

class LogWindow;

class GuiHost : public platform::Host {
 public:
  // preTranslate: the main window's key handling; true when it consumed the message.
  // reExecute: the window that handles MsgReExecute (the main window).
  void Attach(LogWindow* log, std::function<bool(MSG&)> preTranslate, std::function<HWND()> owner, HWND reExecute) {
    log_ = log;
    preTranslate_ = std::move(preTranslate);
    owner_ = std::move(owner);
    reExecute_ = reExecute;
  }
  void Watch(const TUScript* engine) { engine_ = engine; }

  void ProcessMessages() override;
  void WriteOutput(std::u16string_view text) override;
  void ShowMessage(std::u16string_view text, std::u16string_view caption) override;
  void RequestReExecute(bool runAgain) override;

  // One message of the main loop or of a pump.
  void Dispatch(MSG& message);
  // A run of the application's message loop ended (WM_QUIT seen while pumping).
  bool QuitSeen() const { return quitSeen_; }
  int QuitCode() const { return quitCode_; }

 private:
  LogWindow* log_ = nullptr;
  const TUScript* engine_ = nullptr;
  std::function<bool(MSG&)> preTranslate_;
  std::function<HWND()> owner_;
  HWND reExecute_ = nullptr;
  bool quitSeen_ = false;
  int quitCode_ = 0;
};

}  // namespace kobu::gui
