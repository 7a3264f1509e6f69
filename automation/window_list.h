#pragma once
// WindowList: the windows a search can see, with their titles and classes
// trimmed and upper-cased, in enumeration order (for top-level windows the
// system's Z order, topmost first). The listable-window filter leaves out the
// system's helper windows and the program's own windows.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/window_id_table.h"

namespace kobu {

struct WindowList {
  std::vector<WindowHandle> handles;
  std::vector<std::u16string> titles;
  std::vector<std::u16string> classes;

  std::size_t size() const { return handles.size(); }
  void Append(WindowHandle window, std::u16string title, std::u16string className);
};

// Upper-cased for comparisons that ignore case; lists hold their texts
// trimmed as well.
std::u16string UpperCased(std::u16string_view text);
std::u16string UpperTrimmed(std::u16string_view text);

// True when the helper-window skip table has a row for this (title, class)
// pair, both upper-cased.
bool InSkipTable(std::u16string_view title, std::u16string_view className);

// The filter: reads the window's title and class and answers whether a
// search may see it.
bool ListableWindow(WindowIdTable& windows, WindowHandle window, std::u16string& title, std::u16string& className);

// A search lists only the windows whose title and class it could take: the
// filter's further questions cost a system call each (a server round trip
// under Wine), and the search's result is the same without the others.
using TitleClassTest = std::function<bool(const std::u16string& title, const std::u16string& className)>;

WindowList ListTopWindows(WindowIdTable& windows, const TitleClassTest& mayMatch = nullptr);
WindowList ListDescendants(WindowIdTable& windows, WindowHandle parent, const TitleClassTest& mayMatch = nullptr);

}  // namespace kobu
