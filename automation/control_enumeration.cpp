/*
 * Walks a window's descendants once and keeps those a user could see and use. It orders them by
 * the key top * 10000 + left, so rows come before columns, and the stable sort keeps enumeration
 * order for equal keys. It also holds the button class test and the caption normalisation that
 * item names are compared through.
 */
#include "automation/control_enumeration.h"

#include <algorithm>

#include "automation/window_list.h"
#include "engine/text_util.h"

namespace kobu {

std::vector<Control> ControlsInScreenOrder(WindowIdTable& windows, WindowHandle window, bool includeDisabled,
                                           const std::function<bool(const Control&)>& accept) {
  platform::WindowSystem& system = windows.System();
  const bool windowShown = system.IsVisible(window);
  struct Keyed {
    std::int64_t key;
    Control control;
  };
  std::vector<Keyed> found;
  for (WindowHandle child : system.Descendants(window)) {
    // While the window itself is hidden, a child with the visible style still counts, so a window
    // not yet shown can be enumerated.
    const bool seen = system.IsVisible(child) || (!windowShown && system.HasVisibleStyle(child));
    if (!seen || (!includeDisabled && !system.IsEnabled(child))) continue;
    Control control{child, UpperTrimmed(system.RealClassName(child))};
    if (control.realClass.empty() || !accept(control)) continue;
    const platform::WindowRect rect = system.Rect(child);
    // Top 40, left 15 gives 400015; a left of 10000 or more would sort as if it were one row
    // lower.
    found.push_back({static_cast<std::int64_t>(rect.top) * 10000 + rect.left, std::move(control)});
  }
  std::ranges::stable_sort(found, {}, &Keyed::key);
  std::vector<Control> controls;
  controls.reserve(found.size());
  for (Keyed& keyed : found) controls.push_back(std::move(keyed.control));
  return controls;
}

bool IsButtonClass(std::u16string_view realClass) {
  return std::ranges::any_of(
      std::initializer_list<std::u16string_view>{u"BUTTON", u"BTN", u"CHECKBOX", u"3STATE"},
      [&](std::u16string_view part) { return realClass.find(part) != std::u16string_view::npos; });
}

std::u16string NormalizeCaption(std::u16string_view text) {
  std::u16string caption(TrimText(text.substr(0, text.find(u'\t'))));
  // Two characters or fewer are a whole name ("OK", "&1").
  if (caption.size() <= 2) return caption;
  // Trailing colons, dots and spaces are dropped, so "Save As..." and "Save As" compare equal.
  while (!caption.empty() && (caption.back() == u':' || caption.back() == u'.' || caption.back() == u' ')) {
    caption.pop_back();
  }
  const std::size_t size = caption.size();
  // Cuts an accelerator suffix: "Open(&O)" (size 8, '(' at 4, '&' at 5) and "Open(O)" (size 7, '('
  // at 4) both become "Open".
  if (size > 3 && caption.back() == u')') {
    if (size >= 4 && caption[size - 4] == u'(' && caption[size - 3] == u'&') {
      caption.resize(size - 4);
    } else if (caption[size - 3] == u'(') {
      caption.resize(size - 3);
    }
  }
  // Ampersands are erased only after the suffix cut, which needs the '&' to recognise "(&X)".
  std::erase(caption, u'&');
  return std::u16string(TrimText(caption));
}

}  // namespace kobu
