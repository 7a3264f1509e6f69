#pragma once
// What the window-aware recorder asks about a point it saw clicked: the
// accessible element there, which of a window's controls (or accessible
// elements) of one kind and name it is, and the watch on an edit-like
// control whose typed text becomes a SENDSTR line at the next click.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "automation/control_enumeration.h"

namespace kobu {

class TUScript;

struct PointItem {
  std::int32_t role = 0;
  std::uint32_t states = 0;
  std::u16string name;  // escaped for a script line
};

// A text as a recorded script line quotes it: cut to 255 characters and
// followed by "...", CR LF and CR as <#CR>, TAB as <#TAB>, '"' as <#DBL>.
std::u16string EscapeRecordedText(std::u16string_view text);

// The element at the screen point. Its name is the value instead for cells,
// combo boxes, lists, texts, spin buttons, static texts with a value, and
// elements without a name; an element still without a name counts only when
// it is a push, radio or check button.
std::optional<PointItem> ItemAtPoint(TUScript& engine, platform::ScreenPosition point);

// The position (from 1) of the control under the point among the window's
// controls that `kind` accepts and whose caption matches name; 0 when the
// control there is not one of them.
std::int64_t ItemOrdinal(TUScript& engine, WindowHandle window, const std::function<bool(const Control&)>& kind,
                         std::u16string_view name, platform::ScreenPosition point);

// The same count over the window's clickable accessible elements.
std::int64_t AccessibleItemOrdinal(TUScript& engine, WindowHandle window, std::u16string_view name,
                                   platform::ScreenPosition point);

// The edit watch: started at a click on an edit-like control (or an editable
// accessible element), asked at the next click whether its text changed.
class EditWatch {
 public:
  enum class Counted { EditControl = 1, AccessibleItem = 2 };
  struct Change {
    std::u16string text;  // escaped
    std::int64_t ordinal = 0;
    Counted counted = Counted::EditControl;
  };

  // True when there is something to watch under the point.
  bool Start(TUScript& engine, WindowHandle window, platform::ScreenPosition point);
  // The changed text, once; nothing when it is unchanged or gone.
  std::optional<Change> Finish(TUScript& engine);

 private:
  std::u16string ReadText(TUScript& engine);

  WindowHandle window_ = kNoWindow;   // the top-level window clicked
  WindowHandle control_ = kNoWindow;  // the edit control, or the element's window
  platform::ScreenPosition point_;
  std::u16string text_;
  std::int64_t ordinal_ = 0;
  Counted counted_ = Counted::EditControl;
  bool active_ = false;
};

}  // namespace kobu
