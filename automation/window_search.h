#pragma once
// Finding a window by title and class: the search passes over a WindowList,
// the full-width/half-width fold, the window under the cursor and the
// retries with altered titles that GETID makes for a few known programs.

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/window_list.h"

namespace kobu {

// The title a script passes as Null: only windows without a title match it.
inline constexpr std::u16string_view kNoTitleMarker = u"_DF_NONE_TITLE_";

// The text with full-width characters mapped to half width under the system
// default locale, so that both spellings of a title compare equal.
std::u16string HalfWidthFold(std::u16string_view text);

// The top-level window whose title matches `title` (upper-cased here) and
// whose class begins with `className` (upper case from the caller), or none.
// With a process id only that process's windows count.
WindowHandle FindTopWindow(WindowIdTable& windows, std::u16string_view title, std::u16string_view className,
                           std::uint32_t processId = 0);
// The same passes over the descendants of parent, by title only.
WindowHandle FindChildWindow(WindowIdTable& windows, WindowHandle parent, std::u16string_view title);

// The window at the point, stepped up through its parents until it is a
// listable top-level window.
WindowHandle WindowFromCursor(WindowIdTable& windows, platform::ScreenPosition point);

// GETID's retries with altered titles (editor titles with a path, browser
// and explorer titles); none when no case applies. browser: the script line
// is the recorder's ACW(GETID(..., "IEFRAME")) form.
WindowHandle SearchFallback(WindowIdTable& windows, std::u16string_view title, std::u16string_view className,
                            bool browser);

}  // namespace kobu
