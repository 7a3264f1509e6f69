#pragma once
// What the script dialogs' windows share: a top-level window of a class of
// its own (scripts and the recorder find the dialogs by class name), its
// controls in the dialog font, placement on the screen, and the modal loop
// that keeps the engine serving script threads while the user decides.

#include <windows.h>

#include <optional>
#include <string>

#include "forms/dialog_ui.h"
#include "platform/win32/unique_handle.h"

namespace kobu::forms {

// The dialog font: the given name and size, else the form's own (Japanese
// UI font, or Times New Roman in the English interface).
platform::win32::UniqueFont DialogFont(const DialogLook& look);
platform::win32::UniqueFont FontOf(const std::u16string& name, int points, bool underline = false);

// Width and height of text drawn in a font (several lines, no prefixes).
SIZE MeasureText(HFONT font, std::u16string_view text);

std::wstring Wide(std::u16string_view text);
std::u16string WindowText(HWND window);

class DialogWindow {
 public:
  DialogWindow() = default;
  virtual ~DialogWindow() = default;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND Handle() const { return handle_; }

 protected:
  // Creates the hidden top-level window with the given client size.
  bool Create(const wchar_t* className, const std::u16string& title, int clientWidth, int clientHeight, DWORD style,
              DWORD extendedStyle);
  void SetClientSize(int width, int height);
  HWND AddControl(const wchar_t* controlClass, std::u16string_view text, DWORD style, int x, int y, int width,
                  int height, int id, HFONT font);
  // Shows the window top-most, centred on the screen or at the given point
  // (kept on the desktop), and runs its loop until Finish or a stop.
  void RunModal(ModalWait& wait, const std::optional<ScreenPoint>& at);
  void Finish() { finished_ = true; }
  bool Finished() const { return finished_; }

  // The window's messages; unhandled ones go to DefWindowProc.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A command from a control, or IDCANCEL for Esc and the close box.
  virtual void OnCommand(int id, int notification, HWND control) {}
  // The button Enter presses (0: none).
  virtual int DefaultButton() const { return 0; }
  // The control that has the focus when the window shows (nullptr: the first).
  virtual HWND InitialFocus() const { return nullptr; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;  // known from WM_NCCREATE on, before window_ owns it
  platform::win32::UniqueWindow window_;
  bool finished_ = false;
};

// Places a window of the given size at a point kept on the desktop, or in
// the middle of the primary monitor's work area.
POINT PlaceOnDesktop(const std::optional<ScreenPoint>& at, SIZE size);

}  // namespace kobu::forms
