// GETSTR: the text of the clipboard, of an edit or static control (the n-th,
// or the one with the keyboard focus), of a status-bar part, or of an
// accessible edit or static element.

#include <string>

#include "automation/accessible_items.h"
#include "automation/bring_to_front.h"
#include "automation/clipboard.h"
#include "automation/control_item_state.h"
#include "automation/control_kinds.h"
#include "automation/input_state.h"
#include "automation/item_builtins.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// The third argument picks the source; any value outside these leaves the empty result.
enum StringKind : std::int64_t { kEdit = 0, kStatic = 1, kStatus = 2, kAccessibleEdit = 3, kAccessibleStatic = 4 };
// A whole control text is read up to this length.
constexpr std::size_t kWholeTextChars = 1u << 24;

// An n of 0 or less takes the control the input device reports as focused in the window; otherwise
// the n-th edit control (static for kStatic), counted from 1, and empty when n passes the count.
// With moveCursor the cursor goes to the control's centre before the read.
std::u16string ControlText(TUScript& engine, WindowHandle window, std::int64_t n, StringKind which, bool moveCursor) {
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  platform::ControlItems& items = ControlItemsOf(engine).Items();
  platform::InputDevice& device = InputStateOf(engine).Device();
  WindowHandle control = kNoWindow;
  if (n <= 0) {
    control = static_cast<WindowHandle>(device.FocusedControl(window));
  } else {
    const std::vector<Control> controls =
        EnumControls(windows, items, window, which == kStatic ? kind::kStatic : kind::kEdit);
    if (static_cast<std::size_t>(n) <= controls.size()) control = controls[static_cast<std::size_t>(n - 1)].handle;
  }
  if (control == kNoWindow) return {};
  if (moveCursor) {
    const platform::WindowRect rect = system.Rect(control);
    (void)device.MoveCursor(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  }
  return items.WholeText(control, kWholeTextChars);
}

std::u16string StatusPart(TUScript& engine, WindowHandle window, std::int64_t n) {
  platform::ControlItems& items = ControlItemsOf(engine).Items();
  // Parts are counted across all status bars in order; with bars of 3 and 2 parts, n = 4 passes
  // the first bar and reads part 0 of the second. An n of 0 or less reads the first part.
  std::int64_t remaining = n <= 0 ? 1 : n;
  for (const Control& bar : EnumControls(WindowsOf(engine), items, window, kind::kStatusBar)) {
    const std::int64_t parts = items.Send(bar.handle, platform::msg::kStatusGetParts, 0, 0).value_or(0);
    if (remaining <= parts) return items.StatusText(bar.handle, static_cast<int>(remaining - 1));
    remaining -= parts;
  }
  return {};
}

std::u16string AccessibleText(TUScript& engine, WindowHandle window, std::int64_t n, StringKind which) {
  // Only n = 0 brings the window to the front first.
  if (n == 0) BringToFront(engine, window);
  std::u16string text;
  const std::uint32_t kindWord = which == kAccessibleEdit ? kind::kEdit : kind::kStatic;
  if (!ControlItemsOf(engine).Accessible().Search(engine, window, kindWord, n, text, AccessibleMode::ClickOrRead, 0)) {
    return {};
  }
  return text;
}

}  // namespace

void BuiltinGetString(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  // Empty stays the answer for an unknown window or kind.
  call.result = ScriptValue::Wide(u"");
  // A window ID of 0 reads the clipboard, empty when it has no text.
  if (args.Integers[0] == 0) {
    call.result = ScriptValue::Wide(GetClipboardText(engine, InputStateOf(engine)).value_or(u""));
    return;
  }
  const WindowHandle window = WindowsOf(engine).IdToHandle(args.Integers[0]);
  if (window == kNoWindow) return;
  const BufferRelease release(ControlItemsOf(engine).Items());
  const std::int64_t n = args.Integers[1];
  const auto which = static_cast<StringKind>(args.Integers[2]);
  switch (which) {
    case kStatic:
      // A static request with n = 0 reads the window's own text rather than a child's; an edit
      // request with n = 0 goes to the focused control.
      if (n == 0) {
        call.result = ScriptValue::Wide(ControlItemsOf(engine).Items().WholeText(window, kWholeTextChars));
        return;
      }
      [[fallthrough]];
    case kEdit:
      call.result = ScriptValue::Wide(ControlText(engine, window, n, which, args.Integers[3] != 0));
      return;
    case kStatus:
      call.result = ScriptValue::Wide(StatusPart(engine, window, n));
      return;
    case kAccessibleEdit:
    case kAccessibleStatic:
      call.result = ScriptValue::Wide(AccessibleText(engine, window, n, which));
      return;
    default:
      return;
  }
}

}  // namespace kobu
