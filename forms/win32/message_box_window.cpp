// TFmsgDlg: MSGBOX's box. The message is a label; web and mail addresses in
// it get labels of their own laid over the text, which open the address.

#include <windows.h>
// The shell and common-control headers need <windows.h> first.
#include <shellapi.h>

#include <array>
#include <vector>

#include "forms/win32/dialog_window.h"
#include "forms/win32/dialogs_win32.h"

namespace kobu::forms {

namespace {

using platform::win32::UniqueFont;

constexpr int kMessageLeft = 16;
constexpr int kMessageTop = 12;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 23;
constexpr int kButtonPitch = 80;
constexpr int kButtonBottomGap = 8;
// This is the smallest client size; the message and the button row can only widen or heighten it.
constexpr int kDesignedWidth = 106;
constexpr int kDesignedHeight = 55;
// Link controls take ids 1000 and up, one per entry in links_, which keeps them apart from the
// button values.
constexpr int kFirstLinkId = 1000;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

struct ButtonKind {
  std::int32_t value;  // the BTN_ value, also the control id
  const char16_t* japanese;
  const char16_t* english;
};

// In the order they are shown.
constexpr std::array<ButtonKind, 7> kButtons = {{
    {4, u"はい(&Y)", u"Yes"},
    {8, u"いいえ(&N)", u"No"},
    {1, u"OK", u"OK"},
    {2, u"キャンセル", u"Cancel"},
    {16, u"中止(&A)", u"Abort"},
    {32, u"再試行(&R)", u"Retry"},
    {64, u"無視(&I)", u"Ignore"},
}};

// This is also the answer when the window cannot be created, or when the box closes without a
// button.
constexpr std::int32_t kCancelValue = 2;

class MessageBoxWindow final : public DialogWindow {
 public:
  std::int32_t Show(const MessageBoxRequest& request, ModalWait& wait) {
    font_ = DialogFont(request.look);
    // The links use an underlined copy of the dialog font.
    linkFont_ = [&] {
      LOGFONTW description{};
      GetObjectW(font_.get(), sizeof(description), &description);
      description.lfUnderline = TRUE;
      return UniqueFont(CreateFontIndirectW(&description));
    }();
    if (!Create(L"TFmsgDlg", request.look.title, kDesignedWidth, kDesignedHeight, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT))
      return kCancelValue;
    const PreparedMessage& message = request.message;
    const SIZE text = MeasureText(font_.get(), message.text);
    // The height of one line places each link at its line number.
    const SIZE oneLine = MeasureText(font_.get(), u"X");
    int width = std::max(kDesignedWidth, static_cast<int>(text.cx) + 2 * kMessageLeft);
    // 48 px below the text leave room for the button row.
    const int height = std::max(kDesignedHeight, static_cast<int>(text.cy) + 48);
    int shown = 0;
    for (const ButtonKind& button : kButtons) shown += (request.buttons & button.value) ? 1 : 0;
    // Example with two buttons: the row is 176 px, so a 106 px box widens to 186 with x=16. A 300
    // px box instead centres the row at x=(300-176+20)/2=72.
    const int row = 16 + kButtonPitch * shown;
    int x = 0;
    if (width < row + 10) {
      width = row + 10;
      x = 16;
    } else {
      x = (width - row + 20) / 2;
    }
    SetClientSize(width, height);
    AddControl(L"STATIC", message.text, SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS, kMessageLeft, kMessageTop, text.cx,
               text.cy, -1, font_.get());
    AddLinks(message, oneLine.cy);
    HWND focus = nullptr;
    for (const ButtonKind& button : kButtons) {
      if ((request.buttons & button.value) == 0) continue;
      // Only the first shown button becomes the default, and only when no focusButton is asked
      // for. Otherwise no button is default and Enter presses nothing.
      const bool isDefault = request.focusButton == 0 && defaultButton_ == 0;
      HWND control =
          AddControl(L"BUTTON", request.look.language == Language::Japanese ? button.japanese : button.english,
                     WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x,
                     height - kButtonHeight - kButtonBottomGap, kButtonWidth, kButtonHeight, button.value, font_.get());
      if (isDefault) {
        defaultButton_ = button.value;
        focus = control;
      }
      // The asked-for button gets the focus but not the default style.
      if (request.focusButton == button.value) focus = control;
      shownButtons_ |= button.value;
      x += kButtonPitch;
    }
    focus_ = focus;
    RunModal(wait, request.at);
    return result_;
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Link labels are drawn blue on the face colour; other statics keep the normal colours.
    if (message == WM_CTLCOLORSTATIC && IsLink(reinterpret_cast<HWND>(lParam))) {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, kLinkColor);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    // For WM_SETCURSOR, wParam is the window under the cursor, so the hand cursor appears only
    // over links.
    if (message == WM_SETCURSOR && IsLink(reinterpret_cast<HWND>(wParam))) {
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    }
    return DialogWindow::OnMessage(message, wParam, lParam);
  }

  void OnCommand(int id, int notification, HWND control) override {
    // Clicks on a link open its address through the shell. STN_CLICKED arrives because AddLinks
    // sets SS_NOTIFY.
    if (id >= kFirstLinkId && static_cast<std::size_t>(id - kFirstLinkId) < links_.size()) {
      if (notification == STN_CLICKED)
        ShellExecuteW(Handle(), L"open", Wide(links_[static_cast<std::size_t>(id - kFirstLinkId)]).c_str(), nullptr,
                      nullptr, SW_SHOWNORMAL);
      return;
    }
    // Esc, the close box, or a button that is shown; Enter on no default
    // button must not answer with a button the box does not have.
    if (id == IDCANCEL && control == nullptr) {
      // Only a command with no control, meaning Esc or the close box, gives the cancel value this
      // way.
      result_ = kCancelValue;
      Finish();
    } else if ((id & shownButtons_) != 0 && (id & (id - 1)) == 0) {
      result_ = id;
      Finish();
    }
  }

  int DefaultButton() const override { return defaultButton_; }
  HWND InitialFocus() const override { return focus_; }

 private:
  void AddLinks(const PreparedMessage& message, int lineHeight) {
    for (const MessageLink& link : message.links) {
      // A link starts after the measured width of the text before it on its line.
      const int left = kMessageLeft + (link.lineBefore.empty() ? 0 : MeasureText(font_.get(), link.lineBefore).cx);
      const SIZE size = MeasureText(linkFont_.get(), link.target);
      HWND control = AddControl(L"STATIC", link.target, SS_LEFT | SS_NOPREFIX | SS_NOTIFY, left,
                                kMessageTop + link.line * lineHeight, size.cx - 3, size.cy - 3,
                                kFirstLinkId + static_cast<int>(links_.size()), linkFont_.get());
      // Links are raised above the message label. The label's WS_CLIPSIBLINGS keeps it from
      // painting over them.
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      links_.push_back(link.target);
    }
  }

  bool IsLink(HWND control) const {
    // Controls are recognised as links by their id range alone.
    const int id = GetDlgCtrlID(control);
    return id >= kFirstLinkId && static_cast<std::size_t>(id - kFirstLinkId) < links_.size();
  }

  UniqueFont font_;
  UniqueFont linkFont_;
  std::vector<std::u16string> links_;
  std::int32_t shownButtons_ = 0;
  int defaultButton_ = 0;
  HWND focus_ = nullptr;
  // Stays at the cancel value until a shown button answers.
  std::int32_t result_ = kCancelValue;
};

}  // namespace

std::int32_t ShowMessageBoxWindow(const MessageBoxRequest& request, ModalWait& wait) {
  MessageBoxWindow window;
  return window.Show(request, wait);
}

}  // namespace kobu::forms
