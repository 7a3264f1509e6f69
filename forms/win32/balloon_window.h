#pragma once
// TFfukidsi: FUKIDASI's balloon, a borderless top-most window shaped as a
// speech balloon with a pointer to one side. It does not take the focus.

#include <windows.h>

#include <optional>

#include "forms/dialog_ui.h"
#include "platform/win32/unique_handle.h"

namespace kobu::forms {

class BalloonWindow {
 public:
  // stayBehind: a selection box is open; the balloon does not push itself in front.
  explicit BalloonWindow(const bool& stayBehind) : stayBehind_(stayBehind) {}
  ~BalloonWindow();
  BalloonWindow(const BalloonWindow&) = delete;
  BalloonWindow& operator=(const BalloonWindow&) = delete;

  // Shows the text as asked; an empty text hides the balloon.
  void Show(const BalloonRequest& request);
  HWND Handle() const { return window_.get(); }

 private:
  bool Create();
  void Rebuild();
  void Paint();
  void KeepOnTop() const;
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const bool& stayBehind_;
  platform::win32::UniqueWindow window_;
  platform::win32::UniqueFont font_;
  std::optional<BalloonRequest> last_;
  std::vector<POINT> outline_;
  POINT label_{};
  SIZE labelSize_{};
};

}  // namespace kobu::forms
