// TFInpBox: INPUT's box: the message, an edit box with the default text, OK
// and Cancel. Files dropped on the edit box put their paths into it.

#include <windows.h>
// The shell and common-control headers need <windows.h> first.
#include <commctrl.h>
#include <shellapi.h>

#include "forms/win32/dialog_window.h"
#include "forms/win32/dialogs_win32.h"

namespace kobu::forms {

namespace {

// These are the client size and layout as designed; the box only grows from them to fit the
// message.
constexpr int kDesignedWidth = 307;
constexpr int kDesignedHeight = 75;
constexpr int kMargin = 6;
constexpr int kEditWidth = 297;
constexpr int kEditHeight = 21;
constexpr int kButtonWidth = 81;
constexpr int kButtonHeight = 27;
constexpr int kButtonRightGap = 16;
constexpr int kButtonGap = 6;
constexpr int kBelowEdit = 8;
constexpr int kEditId = 100;
constexpr UINT_PTR kDropSubclass = 1;

class InputBoxWindow final : public DialogWindow {
 public:
  std::optional<std::u16string> Show(const InputRequest& request, ModalWait& wait) {
    font_ = DialogFont(request.look);
    if (!Create(L"TFInpBox", request.look.title, kDesignedWidth, kDesignedHeight, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT))
      return std::nullopt;
    const SIZE text = MeasureText(font_.get(), request.message);
    // The width grows with the message. Example: a message 400 px wide gives a client width of
    // 418.
    const int width = std::max(kDesignedWidth, static_cast<int>(text.cx) + 18);
    const int editWidth = std::max(kEditWidth, static_cast<int>(text.cx));
    // Example with a message height of 15: editTop is 25, buttonTop is 54, and the height is
    // max(75, 87) = 87.
    const int editTop = kMargin + text.cy + 4;
    const int buttonTop = editTop + kEditHeight + kBelowEdit;
    const int height = std::max(kDesignedHeight, buttonTop + kButtonHeight + kMargin);
    SetClientSize(width, height);
    AddControl(L"STATIC", request.message, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, text.cx, text.cy, -1, font_.get());
    edit_ = AddControl(L"EDIT", request.defaultText, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin - 1, editTop,
                       editWidth, kEditHeight, kEditId, font_.get());
    // In password mode, typed characters show as '*'.
    if (request.password) SendMessageW(edit_, EM_SETPASSWORDCHAR, L'*', 0);
    // The default text is selected, so typing replaces it.
    SendMessageW(edit_, EM_SETSEL, 0, -1);
    DragAcceptFiles(edit_, TRUE);
    // this travels as the subclass data and is read back in EditProcedure.
    SetWindowSubclass(edit_, &InputBoxWindow::EditProcedure, kDropSubclass, reinterpret_cast<DWORD_PTR>(this));
    // The buttons are right-aligned: Cancel sits 16 px from the right edge, and OK sits 6 px to
    // the left of Cancel.
    const int cancelLeft = width - kButtonRightGap - kButtonWidth;
    AddControl(L"BUTTON", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, cancelLeft - kButtonGap - kButtonWidth, buttonTop,
               kButtonWidth, kButtonHeight, IDOK, font_.get());
    AddControl(L"BUTTON", request.look.language == Language::Japanese ? u"キャンセル" : u"Cancel",
               WS_TABSTOP | BS_PUSHBUTTON, cancelLeft, buttonTop, kButtonWidth, kButtonHeight, IDCANCEL, font_.get());
    RunModal(wait, request.at);
    // The subclass is removed before this object, whose address it holds, goes away.
    RemoveWindowSubclass(edit_, &InputBoxWindow::EditProcedure, kDropSubclass);
    return answer_;
  }

 protected:
  void OnCommand(int id, int, HWND) override {
    if (id == IDOK) {
      // The edit text is read at OK time; Cancel or an abandoned wait leaves answer_ empty.
      answer_ = WindowText(edit_);
      Finish();
    } else if (id == IDCANCEL) {
      answer_.reset();
      Finish();
    }
  }
  int DefaultButton() const override { return IDOK; }
  HWND InitialFocus() const override { return edit_; }

 private:
  // The first drop adds the paths to the text; later drops replace it.
  void Dropped(HDROP drop) {
    std::u16string paths;
    // Passing index 0xFFFFFFFF asks only for the number of files dropped.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      // length excludes the terminator, so one extra element is allocated and then trimmed away.
      std::wstring path(length + 1, L'\0');
      DragQueryFileW(drop, i, path.data(), length + 1);
      path.resize(length);
      // Several paths are joined with single spaces.
      if (!paths.empty()) paths += u' ';
      paths.append(path.begin(), path.end());
    }
    DragFinish(drop);
    // On the first drop the paths are appended straight after the existing text, with no
    // separator.
    const std::u16string text = dropped_ ? paths : WindowText(edit_) + paths;
    dropped_ = true;
    SetWindowTextW(edit_, Wide(text).c_str());
  }

  static LRESULT CALLBACK EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    if (message == WM_DROPFILES) {
      reinterpret_cast<InputBoxWindow*>(data)->Dropped(reinterpret_cast<HDROP>(wParam));
      // Only drops are taken here; every other message goes on to the edit control's own
      // procedure.
      return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  platform::win32::UniqueFont font_;
  HWND edit_ = nullptr;
  bool dropped_ = false;
  std::optional<std::u16string> answer_;
};

}  // namespace

std::optional<std::u16string> ShowInputBoxWindow(const InputRequest& request, ModalWait& wait) {
  InputBoxWindow window;
  return window.Show(request, wait);
}

}  // namespace kobu::forms
