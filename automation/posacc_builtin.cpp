// POSACC: what the accessibility interface says about the element at a point
// of a window (its name, value, role, state or description).

#include <string>

#include "automation/accessibility_state.h"
#include "automation/accessible_builtins.h"
#include "automation/bring_to_front.h"
#include "automation/window_waits.h"
#include "builtins/builtin_args.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// This is the fourth argument with the ACC_BACK bit removed, and it picks the text. Kinds 0, 1, 2
// and any unknown value take the name, or the value when the name is empty. Kind 2 skips the
// accessibility query, and only kinds 0 and 2 may fall back to capturing drawn text.
enum PointKind : std::int64_t {
  kAccOrApi = 0,  // ACC_ACCAPI
  kAccDefault = 1,
  kApiOnly = 2,
  kName = 3,
  kValue = 4,
  kRole = 5,
  kState = 6,
  kDescription = 7,
};
// When this bit is set in the fourth argument, the target window is not brought to the front.
constexpr std::int64_t kBackground = 512;  // ACC_BACK
// The redraw of a point is waited for this long.
constexpr unsigned kCaptureMs = 1000;

// Windows whose drawing says nothing about their items (a shell view, a page).
bool IsExplorerOrBrowser(platform::WindowSystem& system, WindowHandle window) {
  if (window == kNoWindow) return false;
  // Real class names are compared in upper case, so a class name in any case matches.
  const std::u16string realClass = ToUpperAscii(system.RealClassName(window));
  for (const std::u16string_view name :
       {u"CABINETWCLASS", u"EXPLOREWCLASS", u"IEFRAME", u"MOZILLAWINDOWCLASS", u"INTERNET EXPLORER_SERVER"}) {
    if (realClass == name) return true;
  }
  return false;
}

// Menus and tool windows close when another window comes to the front.
bool IsMenuLike(platform::WindowSystem& system, WindowHandle window) {
  const std::u16string realClass = ToUpperAscii(system.RealClassName(window));
  if (realClass == u"DV2CONTROLHOST") return true;
  // Apart from DV2ControlHost, a class only counts as menu-like when the window has no title text.
  if (!system.Text(window).empty()) return false;
  return realClass == u"#32768" || realClass == u"BASEBAR" || realClass.find(u"POPUP") != std::u16string::npos ||
         realClass.find(u"UI TOOL WINDOW") != std::u16string::npos;
}

std::u16string Describe(AccessibilityService& service, AccessibleElement& element, std::int64_t kind) {
  switch (kind) {
    case kName:
      return element.Name();
    case kValue:
      return element.Value();
    case kRole: {
      const std::optional<std::int32_t> role = element.Role();
      return role ? service.RoleText(*role) : std::u16string();
    }
    case kState:
      return service.StateText(element.State());
    case kDescription:
      return element.Description();
    default: {
      std::u16string name = element.Name();
      return name.empty() ? element.Value() : name;
    }
  }
}

}  // namespace

void BuiltinPositionAccessible(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  // The result is preset, so every early return yields an empty string.
  call.result = ScriptValue::Wide(u"");
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  const std::int64_t id = args.Integers[0];
  const std::int64_t kind = args.Integers[3] & ~kBackground;
  WindowHandle window = kNoWindow;
  platform::ScreenPosition point{static_cast<int>(args.Integers[1]), static_cast<int>(args.Integers[2])};
  if (id != 0) {
    // The argument may be a window ID or a raw handle; an unknown one returns the empty result.
    window = windows.IdOrHandleToHandle(id);
    if (window == kNoWindow) return;
    WaitWindowIdle(engine, window, 1000);
    // With a window, the point is relative to its client area; with ID 0, it is already a screen
    // point.
    const platform::WindowRect client = system.ClientRect(window);
    point.x += client.left;
    point.y += client.top;
  }
  // The window under the point is found before any window is moved to the front.
  const WindowHandle elementWindow = system.InnermostWindowAt(point);
  // Menus and tool windows are left alone because bringing another window forward would close
  // them.
  if ((args.Integers[3] & kBackground) == 0 && window != kNoWindow && !IsMenuLike(system, elementWindow)) {
    BringToFront(engine, window);
  }
  AccessibilityService& service = AccessibilityOf(engine).Service();
  std::u16string text;
  if (kind != kApiOnly) {
    if (std::unique_ptr<AccessibleElement> element = service.ElementAt(point)) text = Describe(service, *element, kind);
  }
  // The drawn-text fallback runs only for a given visible window. It is skipped when either that
  // window or the parent of the window under the point is a shell view or browser, since their
  // drawing does not reflect their items.
  if (text.empty() && (kind == kAccOrApi || kind == kApiOnly) && id != 0 && system.IsVisible(window) &&
      !IsExplorerOrBrowser(system, window) && !IsExplorerOrBrowser(system, system.Parent(elementWindow))) {
    // The window gets a chance to process pending messages before its drawing is captured.
    engine.PumpMessages(40);
    text = AccessibilityOf(engine).DrawnText().Capture(elementWindow, point, system.Text(window), kCaptureMs);
  }
  call.result = ScriptValue::Wide(std::move(text));
}

}  // namespace kobu
