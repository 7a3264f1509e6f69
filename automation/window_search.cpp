/*
 * Finds windows by title and class through ordered passes over a pre-filtered WindowList.
 * TitleMatcher holds the upper-cased wanted title and tests candidates for equality or
 * containment. It falls back to a half-width folded comparison only when either side has a code
 * unit at or above kFirstFoldable, and it folds the title at most once. FindTopWindow and
 * FindChildWindow list only the windows their tests could accept, then RunPasses returns the first
 * hit in pass order. The other finders handle process IDs, class-only searches, a screen point and
 * substitute titles.
 */
#include "automation/window_search.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "platform/text_map.h"

namespace kobu {

namespace {

// Characters below this are never changed by the half-width fold, so texts
// made of them only need the plain comparison.
constexpr char16_t kFirstFoldable = 0x2000;

bool MayFold(std::u16string_view text) {
  return std::ranges::any_of(text, [](char16_t c) { return c >= kFirstFoldable; });
}

// One title under test: the plain upper-case text and, computed once when a
// plain comparison fails on a text that may fold, its folded form.
class TitleMatcher {
 public:
  // The fold check runs on the upper-cased title, the same text the comparisons use.
  explicit TitleMatcher(std::u16string_view title) : title_(UpperCased(title)), titleMayFold_(MayFold(title_)) {}

  const std::u16string& text() const { return title_; }

  bool Exact(std::u16string_view candidate) {
    if (candidate == title_) return true;
    // When neither side has a foldable character, folding cannot make them equal, so the mapping
    // call is skipped.
    if (!titleMayFold_ && !MayFold(candidate)) return false;
    return HalfWidthFold(candidate) == FoldedTitle();
  }
  // An empty title never matches partially.
  bool Partial(std::u16string_view candidate) {
    if (title_.empty()) return false;
    if (candidate.find(title_) != std::u16string_view::npos) return true;
    if (!titleMayFold_ && !MayFold(candidate)) return false;
    // The substring test is repeated on the folded candidate against the folded title.
    return HalfWidthFold(candidate).find(FoldedTitle()) != std::u16string::npos;
  }

 private:
  // Folds on the first call only and reuses the result for every later candidate.
  const std::u16string& FoldedTitle() {
    if (!folded_) {
      foldedTitle_ = HalfWidthFold(title_);
      folded_ = true;
    }
    return foldedTitle_;
  }

  std::u16string title_;
  bool titleMayFold_;
  std::u16string foldedTitle_;
  bool folded_ = false;
};

enum class Scope { Foreground, Visible, All };
enum class Test { Exact, Partial };

struct Pass {
  Scope scope;
  Test test;
};

// The order matters: an exact title beats a partial one among the visible
// windows, and the foreground window beats the rest of its kind.
constexpr std::array<Pass, 6> kTopPasses = {{{Scope::Foreground, Test::Exact},
                                             {Scope::Visible, Test::Exact},
                                             {Scope::Foreground, Test::Partial},
                                             {Scope::Visible, Test::Partial},
                                             {Scope::All, Test::Exact},
                                             {Scope::All, Test::Partial}}};
// Among child windows any exact title beats every partial one.
constexpr std::array<Pass, 6> kChildPasses = {{{Scope::Foreground, Test::Exact},
                                               {Scope::Visible, Test::Exact},
                                               {Scope::All, Test::Exact},
                                               {Scope::Foreground, Test::Partial},
                                               {Scope::Visible, Test::Partial},
                                               {Scope::All, Test::Partial}}};

// Class names match by prefix: wanted "EDIT" accepts "EDIT" and "EDITX". An empty wanted class
// accepts any class.
bool ClassMatches(std::u16string_view windowClass, std::u16string_view wanted) {
  return wanted.empty() || windowClass.starts_with(wanted);
}

bool HasArea(platform::WindowSystem& system, WindowHandle window) {
  const platform::WindowRect rect = system.Rect(window);
  return rect.Width() > 0 && rect.Height() > 0;
}

// The passes run in array order, and each pass walks the list in order, so the first window of the
// earliest successful pass wins.
template <std::size_t N>
WindowHandle RunPasses(WindowIdTable& windows, const WindowList& list, TitleMatcher& title,
                       std::u16string_view className, const std::array<Pass, N>& passes) {
  platform::WindowSystem& system = windows.System();
  const WindowHandle foreground = system.Foreground();
  // Visibility is asked once per window and only of windows whose title and
  // class match: most windows fail on the title.
  enum : char { kUnknown, kVisible, kHidden };
  std::vector<char> visibility(list.size(), kUnknown);
  for (const Pass& pass : passes) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const WindowHandle window = list.handles[i];
      // A Foreground pass considers only the window that is in the foreground at the start of the
      // search.
      if (pass.scope == Scope::Foreground && window != foreground) continue;
      if (!ClassMatches(list.classes[i], className)) continue;
      const bool hit = pass.test == Test::Exact ? title.Exact(list.titles[i]) : title.Partial(list.titles[i]);
      if (!hit) continue;
      // Foreground and Visible passes skip hidden windows; the All passes accept them.
      if (pass.scope != Scope::All) {
        if (visibility[i] == kUnknown) visibility[i] = system.IsVisible(window) ? kVisible : kHidden;
        if (visibility[i] == kHidden) continue;
      }
      return window;
    }
  }
  return kNoWindow;
}

// Three passes with looser rules: visible with area, any with area, then any window of the
// process. Within a pass, the first window in list order wins.
WindowHandle FindByProcess(WindowIdTable& windows, const WindowList& list, std::uint32_t processId) {
  platform::WindowSystem& system = windows.System();
  using Accept = std::function<bool(WindowHandle)>;
  const std::array<Accept, 3> passes = {
      [&](WindowHandle w) { return system.IsVisible(w) && HasArea(system, w); },
      [&](WindowHandle w) { return HasArea(system, w); },
      [](WindowHandle) { return true; },
  };
  for (const Accept& accept : passes) {
    for (WindowHandle window : list.handles) {
      // ProcessId is called again in each pass, so a window can be asked up to three times.
      if (system.ProcessId(window) == processId && accept(window)) return window;
    }
  }
  return kNoWindow;
}

// Returns the first window of the class in list order. With emptyTitleOnly, titled windows are
// skipped.
WindowHandle FirstOfClass(const WindowList& list, std::u16string_view className, bool emptyTitleOnly) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (emptyTitleOnly && !list.titles[i].empty()) continue;
    if (ClassMatches(list.classes[i], className)) return list.handles[i];
  }
  return kNoWindow;
}

}  // namespace

// When MapText fails, the text comes back unchanged, and folded comparisons reduce to plain ones.
std::u16string HalfWidthFold(std::u16string_view text) {
  std::u16string folded;
  if (!platform::MapText(text, platform::kMapHalfWidth, folded)) return std::u16string(text);
  return folded;
}

WindowHandle FindTopWindow(WindowIdTable& windows, std::u16string_view title, std::u16string_view className,
                           std::uint32_t processId) {
  // A nonzero process ID overrides the title and class entirely.
  if (processId != 0) return FindByProcess(windows, ListTopWindows(windows), processId);
  TitleMatcher matcher(title);
  // Windows of the class with an empty title, or any title for pass 8.
  const bool anyTitleOfClass = !className.empty() && (matcher.text().empty() || matcher.text() == kNoTitleMarker);
  const WindowList list =
      ListTopWindows(windows, [&](const std::u16string& windowTitle, const std::u16string& windowClass) {
        if (!ClassMatches(windowClass, className)) return false;
        return anyTitleOfClass || matcher.Exact(windowTitle) || matcher.Partial(windowTitle);
      });
  if (WindowHandle found = RunPasses(windows, list, matcher, className, kTopPasses)) return found;
  // Without a class there is no class-only fallback.
  if (className.empty()) return kNoWindow;
  // The no-title marker takes the first untitled window of the class; an empty title takes the
  // first window of the class whatever its title.
  if (matcher.text() == kNoTitleMarker) return FirstOfClass(list, className, true);
  if (matcher.text().empty()) return FirstOfClass(list, className, false);
  return kNoWindow;
}

WindowHandle FindChildWindow(WindowIdTable& windows, WindowHandle parent, std::u16string_view title) {
  TitleMatcher matcher(title);
  const WindowList list =
      ListDescendants(windows, parent, [&](const std::u16string& windowTitle, const std::u16string&) {
        return matcher.Exact(windowTitle) || matcher.Partial(windowTitle);
      });
  // Child searches apply no class filter and use kChildPasses, where any exact title beats every
  // partial one.
  return RunPasses(windows, list, matcher, u"", kChildPasses);
}

// Starts from the window under the point and climbs parents until it reaches a listed top-level
// window, a parentless window or a zero-sized parent. It climbs at most 100 steps and returns
// wherever it stopped.
WindowHandle WindowFromCursor(WindowIdTable& windows, platform::ScreenPosition point) {
  platform::WindowSystem& system = windows.System();
  WindowHandle window = system.WindowAt(point);
  if (window == kNoWindow) return kNoWindow;
  const WindowList top = ListTopWindows(windows);
  for (int step = 0; step < 100; ++step) {
    if (std::ranges::find(top.handles, window) != top.handles.end()) break;
    const WindowHandle parent = system.Parent(window);
    if (parent == kNoWindow) break;
    const platform::WindowRect rect = system.Rect(parent);
    if (rect.Width() == 0 || rect.Height() == 0) break;
    window = parent;
  }
  return window;
}

WindowHandle SearchFallback(WindowIdTable& windows, std::u16string_view title, std::u16string_view className,
                            bool browser) {
  // For titles with this editor's marker, everything up to the last backslash is dropped and the
  // search runs again: "C:\DOCS\A.TXT - …" becomes "A.TXT - …".
  if (title.find(u"- 秀丸") != std::u16string_view::npos) {
    // The editor puts the file's path into its title; the script may know
    // only the name.
    std::u16string rest(title);
    for (std::size_t slash = rest.find(u'\\'); slash != std::u16string::npos; slash = rest.find(u'\\')) {
      rest.erase(0, slash + 1);
    }
    return FindTopWindow(windows, rest, className);
  }
  if (browser) {
    // Browser searches retry with just the first of these names that the title contains, under the
    // same class.
    for (std::u16string_view name : {u"MICROSOFT INTERNET EXPLORER", u"WINDOWS INTERNET EXPLORER"}) {
      if (title.find(name) != std::u16string_view::npos) return FindTopWindow(windows, name, className);
    }
    return kNoWindow;
  }
  // One fixed title is mapped to another and searched again, only when the class is empty or that
  // exact class.
  if ((className.empty() || className == u"CABINETWCLASS") && title == u"エクスプローラ") {
    return FindTopWindow(windows, u"マイ コンピュータ", className);
  }
  // For this help class and title, the first window of the class is returned whatever its title.
  if (className == u"MS_WINHELP" && title == u"WINDOWS ヘルプ") {
    return FirstOfClass(ListTopWindows(windows), u"MS_WINHELP", false);
  }
  return kNoWindow;
}

}  // namespace kobu
