#pragma once
// The log window: PRINT output of the running script, one line per PRINT,
// bounded to the log line limit. It shows itself at the first line.

#include <windows.h>

#include <deque>
#include <string>
#include <string_view>

#include "platform/win32/unique_handle.h"

namespace kobu::gui {

class LogWindow {
 public:
  bool Create(HINSTANCE instance, std::u16string_view caption);
  HWND handle() const { return window_.get(); }

  // Appends a line and shows the window (placed beside `anchor` the first time).
  void Append(std::u16string_view line, std::size_t lineLimit, HWND anchor);
  void SetLines(const std::deque<std::u16string>& lines);
  const std::deque<std::u16string>& Lines() const { return lines_; }
  void ScrollToEnd();
  void SetFont(std::u16string_view name, int pointSize);
  // A restored place: the window will not move itself beside the main window.
  void PlaceAt(int left, int top, int width, int height);
  bool Visible() const { return window_ && IsWindowVisible(window_.get()); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Rebuild();

  platform::win32::UniqueWindow window_;
  HWND edit_ = nullptr;
  platform::win32::UniqueFont font_;
  std::deque<std::u16string> lines_;
  bool placed_ = false;
};

}  // namespace kobu::gui
