// TFSectBox: SLCTBOX's box. The kind picks the controls (check boxes, radio
// buttons, a combo box, a list box or one button per item); a time-out runs
// down a progress bar along the bottom.

#include <windows.h>
// The shell and common-control headers need <windows.h> first.
#include <commctrl.h>

#include <cmath>
#include <vector>

#include "forms/select_list.h"
#include "forms/win32/dialog_window.h"
#include "forms/win32/dialogs_win32.h"

namespace kobu::forms {

namespace {

// Starting size handed to Create. Layout later sets the real client size through SetClientSize, so
// these values are only the first size.
constexpr int kDesignedWidth = 219;
constexpr int kDesignedHeight = 167;
constexpr int kLeft = 10;
constexpr int kMessageTop = 6;
constexpr int kBelowMessage = 15;
constexpr int kItemHeight = 24;
// Each item's top is kItemPitch below the previous one, and each item is kItemHeight tall, which
// leaves a 3-pixel gap. For example, the third item sits at top + 54.
constexpr int kItemPitch = 27;
constexpr int kMinItemWidth = 160;
constexpr int kOkWidth = 137;
constexpr int kOkHeight = 25;
constexpr int kProgressHeight = 6;
constexpr int kMinListHeight = 100;
// Item i of the button kinds gets the id kFirstItemId + i, and OnCommand subtracts this base to
// recover i. The combo and list boxes use the base id alone.
constexpr int kFirstItemId = 100;
constexpr UINT_PTR kTimer = 1;
// Each tick takes this many milliseconds off remaining_. A 3-second time-out therefore empties the
// bar in 3000 / 200 = 15 ticks.
constexpr UINT kTickMilliseconds = 200;

class SelectBoxWindow final : public DialogWindow {
 public:
  SelectAnswer Show(const SelectRequest& request, ModalWait& wait) {
    // font_ and controls_ must be set before Create and Layout, because Layout measures text with
    // font_ and switches on controls_. If Create fails, the caller gets a default SelectAnswer.
    font_ = DialogFont(request.look);
    controls_ = SelectControlsOf(request.kind);
    if (!Create(L"TFSectBox", request.look.title, kDesignedWidth, kDesignedHeight, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT))
      return {};
    Layout(request);
    if (request.timeoutSeconds > 0) {
      // The progress range is the time-out in milliseconds and the bar starts full. The timer runs
      // only for a positive time-out.
      remaining_ = request.timeoutSeconds * 1000;
      SendMessageW(progress_, PBM_SETRANGE32, 0, remaining_);
      SendMessageW(progress_, PBM_SETPOS, remaining_, 0);
      SetTimer(Handle(), kTimer, kTickMilliseconds, nullptr);
    }
    RunModal(wait, request.at);
    KillTimer(Handle(), kTimer);
    return answer_;
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kTimer) {
      remaining_ -= static_cast<int>(kTickMilliseconds);
      // The position is clamped at zero so the bar never gets a negative position on the last
      // tick.
      SendMessageW(progress_, PBM_SETPOS, std::max(remaining_, 0), 0);
      if (remaining_ <= 0) {
        // Only this path puts true in the answer's second field; OK and item clicks put false
        // there.
        answer_ = SelectAnswer{{}, true};
        Finish();
      }
      return 0;
    }
    return DialogWindow::OnMessage(message, wParam, lParam);
  }

  // Cancel answers the default SelectAnswer and OK answers what Chosen reads. In the Buttons kind,
  // a BN_CLICKED from an item id answers that item's index directly. The range check ignores any
  // other id.
  void OnCommand(int id, int notification, HWND) override {
    if (id == IDCANCEL) {
      answer_ = {};
      Finish();
    } else if (id == IDOK) {
      answer_ = SelectAnswer{Chosen(), false};
      Finish();
    } else if (controls_ == SelectControls::Buttons && id >= kFirstItemId &&
               static_cast<std::size_t>(id - kFirstItemId) < items_.size() && notification == BN_CLICKED) {
      answer_ = SelectAnswer{{id - kFirstItemId}, false};
      Finish();
    }
  }
  // The Buttons kind creates no OK button, so it reports 0.
  int DefaultButton() const override { return ok_ ? IDOK : 0; }

 private:
  // The item width is the widest item text plus "WW", with a minimum of 160. The window is the
  // wider of that width plus 20 and the message plus both margins; for example, a 300-pixel
  // message gives a width of 320.
  void Layout(const SelectRequest& request) {
    const SIZE message = MeasureText(font_.get(), request.message);
    int itemWidth = kMinItemWidth;
    for (const std::u16string& item : request.items)
      itemWidth = std::max(itemWidth, static_cast<int>(MeasureText(font_.get(), item + u"WW").cx));
    int width = std::max(itemWidth + 20, static_cast<int>(message.cx) + 2 * kLeft);
    AddControl(L"STATIC", request.message, SS_LEFT | SS_NOPREFIX, kLeft, kMessageTop, message.cx, message.cy, -1,
               font_.get());
    // m is the bottom of the message, and the controls start kBelowMessage below it.
    const int m = kMessageTop + message.cy;
    const int n = static_cast<int>(request.items.size());
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int top = m + kBelowMessage;
    int height = 0;
    int okTop = -1;
    switch (controls_) {
      case SelectControls::Buttons:
      case SelectControls::CheckBoxes:
      case SelectControls::RadioButtons: {
        const bool buttons = controls_ == SelectControls::Buttons;
        // With 3 check boxes the height is m + 81 + 58 and OK sits at m + 101. The Buttons kind
        // adds only 32 and leaves okTop at -1, so no OK is made. The height is capped at 90% of
        // the screen, and OK is pulled up to stay above the progress bar.
        height = m + kItemPitch * n + (buttons ? 32 : 58);
        if (!buttons) okTop = m + kItemPitch * n + 20;
        height = std::min(height, static_cast<int>(std::lround(screenHeight * 0.9)));
        okTop = std::min(okTop, height - kOkHeight - kProgressHeight - 2);
        const DWORD style = buttons                                   ? BS_PUSHBUTTON
                            : controls_ == SelectControls::CheckBoxes ? BS_AUTOCHECKBOX
                                                                      : BS_AUTORADIOBUTTON;
        for (int i = 0; i < n; ++i) {
          // Every check box and push button starts its own group, but only the first radio button
          // does. The auto radio buttons therefore form one group in which checking one unchecks
          // the others.
          const DWORD group = (i == 0 || controls_ != SelectControls::RadioButtons) ? WS_GROUP : 0;
          items_.push_back(AddControl(L"BUTTON", request.items[static_cast<std::size_t>(i)], WS_TABSTOP | group | style,
                                      kLeft, top + kItemPitch * i, itemWidth, kItemHeight, kFirstItemId + i,
                                      font_.get()));
        }
        break;
      }
      case SelectControls::ComboBox: {
        width = std::max(width, itemWidth + 20 + 10);
        // For a drop-down list combo, the given height sets the extent of the drop-down, here ten
        // rows.
        HWND combo = AddControl(L"COMBOBOX", u"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kLeft, top,
                                itemWidth + 10, kItemHeight * 10, kFirstItemId, font_.get());
        for (const std::u16string& item : request.items)
          SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        items_.push_back(combo);
        // The height is one combo row, a 27-pixel gap where OK goes, and 36 more for OK and the
        // progress bar.
        height = m + kItemHeight + 27 + 36;
        okTop = m + kItemHeight + 27;
        break;
      }
      case SelectControls::ListBox: {
        width = std::max(width, itemWidth + 20 + 10);
        TEXTMETRICW metrics{};
        {
          HDC screen = GetDC(nullptr);
          HGDIOBJ previous = SelectObject(screen, font_.get());
          GetTextMetricsW(screen, &metrics);
          SelectObject(screen, previous);
          ReleaseDC(nullptr, screen);
        }
        // The list is one line taller than its items, but no shorter than 100 and no taller than
        // half the screen (itself at least 100). For example, 16-pixel lines and 9 items give 160.
        const int listHeight = std::clamp(static_cast<int>(metrics.tmHeight) * (n + 1), kMinListHeight,
                                          std::max(kMinListHeight, screenHeight / 2));
        HWND list =
            AddControl(L"LISTBOX", u"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                       kLeft, top, itemWidth + 10, listHeight, kFirstItemId, font_.get());
        for (const std::u16string& item : request.items)
          SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        items_.push_back(list);
        height = m + listHeight + 27 + 36;
        okTop = m + listHeight + 27;
        break;
      }
    }
    // The size is set before OK and the progress bar are added, because both are placed from the
    // final width and height.
    SetClientSize(width, height);
    if (okTop >= 0)
      ok_ = AddControl(L"BUTTON", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, (width - kOkWidth) / 2, okTop, kOkWidth,
                       kOkHeight, IDOK, font_.get());
    progress_ = AddControl(PROGRESS_CLASSW, u"", 0, 0, height - kProgressHeight, width, kProgressHeight, -1, nullptr);
    if (request.timeoutSeconds <= 0) ShowWindow(progress_, SW_HIDE);
    // The list box kind keeps just one handle in items_, so Chosen needs the row count from here.
    itemCount_ = n;
  }

  // Check boxes and radio buttons give the index of each checked control. The combo gives its
  // selection unless it is negative (no selection), and the list gives every selected row. The
  // Buttons kind gives nothing here, because a click answers at once.
  std::vector<int> Chosen() const {
    std::vector<int> chosen;
    switch (controls_) {
      case SelectControls::CheckBoxes:
      case SelectControls::RadioButtons:
        for (std::size_t i = 0; i < items_.size(); ++i) {
          if (SendMessageW(items_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) chosen.push_back(static_cast<int>(i));
        }
        break;
      case SelectControls::ComboBox:
        if (const LRESULT index = SendMessageW(items_[0], CB_GETCURSEL, 0, 0); index >= 0)
          chosen.push_back(static_cast<int>(index));
        break;
      case SelectControls::ListBox:
        for (int i = 0; i < itemCount_; ++i) {
          if (SendMessageW(items_[0], LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) chosen.push_back(i);
        }
        break;
      case SelectControls::Buttons:
        break;
    }
    return chosen;
  }

  platform::win32::UniqueFont font_;
  SelectControls controls_ = SelectControls::Buttons;
  // Holds one handle per item for the button kinds, or the single combo or list box.
  std::vector<HWND> items_;
  int itemCount_ = 0;
  HWND ok_ = nullptr;
  HWND progress_ = nullptr;
  // Milliseconds left until the time-out.
  int remaining_ = 0;
  SelectAnswer answer_;
};

}  // namespace

SelectAnswer ShowSelectBoxWindow(const SelectRequest& request, ModalWait& wait, bool& selectOpen) {
  // The flag stays true for the whole modal showing, and the caller's balloons read it through
  // their reference.
  selectOpen = true;
  SelectBoxWindow window;
  SelectAnswer answer = window.Show(request, wait);
  selectOpen = false;
  return answer;
}

}  // namespace kobu::forms
