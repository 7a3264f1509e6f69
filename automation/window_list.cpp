/*
 * Builds filtered window lists from the system's top-level or descendant enumeration. ListOf reads
 * each window's title and class once, upper-cased and trimmed, and lets an optional caller test
 * reject it before the costlier filter runs. The filter asks about visibility, parent, owner, size
 * and enabled state, then checks the skip table, the program's own windows and the always-skipped
 * classes. An exception anywhere in the filter drops the window. Append pushes to all three
 * WindowList vectors together, so index i describes the same window in each.
 */
#include "automation/window_list.h"

#include <algorithm>
#include <array>

#include "engine/text_util.h"

namespace kobu {

namespace {

// A row matches only when the title and the class both equal it exactly.
struct SkipRow {
  std::u16string_view title;
  std::u16string_view className;
};

// Invisible helper windows of the system and of common software that no
// script means. Whole-string comparisons: the row with "0X########" matches
// only that literal class text.
constexpr std::array<SkipRow, 27> kSkipTable = {{
    {u"SYSFADER", u"SYSFADER"},
    {u"NETDDE AGENT", u"NDDEAGNT"},
    {u"ACTIVEMOVIE WINDOW", u"VIDEORENDERER"},
    {u"CRTCCLIENT", u"CRTCCLIENT"},
    {u"CRTCIMSERVICE", u"CRTCIMSERVICE"},
    {u"DDE SERVER WINDOW", u"OLEDDEWNDCLASS"},
    {u"MCI COMMAND HANDLING WINDOW", u"#43"},
    {u"DBK", u"BCWDBKSYNCHWND"},
    {u"CONNECTIONS TRAY", u"CONNECTIONS TRAY"},
    {u"MS_WEBCHECKMONITOR", u"MS_WEBCHECKMONITOR"},
    {u"DIEMWIN", u"DIEMWIN"},
    {u"CCAPP", u"CCAPPWINDOW"},
    {u"NISUM WINDOW", u"NISUMWINDOWCLASSNAME"},
    {u"", u"WORKERW"},
    {u"", u"SYSSHADOW"},
    {u"DDE SERVER WINDOW", u"OLEDDEWNDCLASS 0X########"},
    {u"AGENTCHARACTERPROXYRETURNCLASS", u"AGENTCHARACTERPROXYRETURNCLASS"},
    {u"MARSHALINGWINDOW", u"AGENTCHARACTERSENDWINDOWCLASS"},
    {u"MARSHALINGWINDOW", u"AGENTNOTIFYSINKPROXYWINDOWCLASS"},
    {u"AGENTRETURNCLASS", u"AGENTRETURNCLASS"},
    {u"MARSHALINGWINDOW", u"MAINAGENTSENDWINDOWCLASS"},
    {u"AGENT AUDIO MANAGER WINDOW", u"AUDIOMGRWNDCLASS"},
    {u"PROPERTY SHEET PARENT WINDOW", u"NONTOPMOSTAGENTWINDOWPARENT"},
    {u"AGENTCONTROLHIDDENWINDOW", u"AGENTNOTIFYSINKWINDOW"},
    {u"GDI+ WINDOW", u"GDI+ HOOK WINDOW CLASS"},
    {u"", u"ATL:59558308"},
    {u"", u"ATL:008D66D8"},
}};

// Tool tips and hint windows: never what a script looks for, visible or not.
constexpr std::array<std::u16string_view, 2> kAlwaysSkippedClasses = {u"THINTWINDOW", u"TOOLTIPS_CLASS32"};

// The filter's questions after title and class.
bool Listed(WindowIdTable& windows, WindowHandle window, const std::u16string& title, const std::u16string& className) {
  platform::WindowSystem& system = windows.System();
  const bool visible = system.IsVisible(window);
  // Untitled windows face extra tests: hidden child windows, the two named classes and zero-sized
  // windows are dropped. A visible untitled top window sized 0×300 is left out.
  if (title.empty()) {
    if (!visible && system.Parent(window) != kNoWindow) return false;
    if (className == u"SYSSHADOW" || className == u"MS_WINNOTE") return false;
    const platform::WindowRect rect = system.Rect(window);
    if (rect.Width() == 0 || rect.Height() == 0) return false;
  }
  if (windows.IsOwnWindow(window)) return false;
  // A hidden window stays only if it is enabled, is not an owned window without a child, and
  // matches no skip row or the fixed title.
  if (!visible) {
    if (!system.IsEnabled(window)) return false;
    if (system.Owner(window) != kNoWindow && !system.HasChildWindow(window)) return false;
    if (InSkipTable(title, className)) return false;
    if (title == u"MSP PNP NOTIFICATION WINDOW") return false;
  }
  // This class check applies to visible and hidden windows alike.
  return std::ranges::find(kAlwaysSkippedClasses, className) == kAlwaysSkippedClasses.end();
}

bool ListedSafely(WindowIdTable& windows, WindowHandle window, const std::u16string& title,
                  const std::u16string& className) {
  // A window that closes while it is read is simply not listed.
  try {
    return Listed(windows, window, title, className);
  } catch (const std::exception&) {
    return false;
  }
}

WindowList ListOf(WindowIdTable& windows, const std::vector<WindowHandle>& found, const TitleClassTest& mayMatch) {
  platform::WindowSystem& system = windows.System();
  WindowList list;
  for (WindowHandle window : found) {
    std::u16string title = UpperTrimmed(system.Text(window));
    std::u16string className = UpperTrimmed(system.ClassName(window));
    // The caller's test runs before the filter, so a rejected window costs no further system
    // calls.
    if (mayMatch && !mayMatch(title, className)) continue;
    if (ListedSafely(windows, window, title, className)) list.Append(window, std::move(title), std::move(className));
  }
  return list;
}

}  // namespace

void WindowList::Append(WindowHandle window, std::u16string title, std::u16string className) {
  handles.push_back(window);
  titles.push_back(std::move(title));
  classes.push_back(std::move(className));
}

std::u16string UpperCased(std::u16string_view text) {
  std::u16string result(text);
  // Folding works per UTF-16 code unit, so the result has the same length as the input.
  for (char16_t& c : result) c = FoldCase(c);
  return result;
}

// Trims first, then folds case.
std::u16string UpperTrimmed(std::u16string_view text) { return UpperCased(TrimText(text)); }

bool InSkipTable(std::u16string_view title, std::u16string_view className) {
  return std::ranges::any_of(kSkipTable,
                             [&](const SkipRow& row) { return row.title == title && row.className == className; });
}

// Title and class are written to the out parameters even when the window is not listable.
bool ListableWindow(WindowIdTable& windows, WindowHandle window, std::u16string& title, std::u16string& className) {
  title = UpperTrimmed(windows.System().Text(window));
  className = UpperTrimmed(windows.System().ClassName(window));
  return ListedSafely(windows, window, title, className);
}

WindowList ListTopWindows(WindowIdTable& windows, const TitleClassTest& mayMatch) {
  return ListOf(windows, windows.System().TopLevelWindows(), mayMatch);
}

WindowList ListDescendants(WindowIdTable& windows, WindowHandle parent, const TitleClassTest& mayMatch) {
  return ListOf(windows, windows.System().Descendants(parent), mayMatch);
}

}  // namespace kobu
