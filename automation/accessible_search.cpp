#include "automation/accessible_search.h"

#include <algorithm>
#include <array>

#include "automation/accessibility_state.h"
#include "automation/bring_to_front.h"
#include "automation/control_enumeration.h"
#include "automation/input_state.h"
#include "automation/real_mouse_click.h"
#include "engine/engine.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::uint32_t kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr std::uint32_t kKeyUp = 0x0101;    // WM_KEYUP
constexpr std::uint32_t kCharMessage = 0x0102;
constexpr std::uintptr_t kSpaceKey = 0x20;
constexpr std::intptr_t kKeyUpFlags = static_cast<std::intptr_t>(0xC0000001U);
// A program that does not take a key within this time is hung; the search goes on.
constexpr unsigned kKeyTimeoutMs = 1000;

bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }

std::u16string UpperClass(WindowIdTable& windows, WindowHandle window) {
  return ToUpperAscii(TrimText(windows.System().RealClassName(window)));
}

// Browser frames keep their page in one control; the search walks that.
std::vector<WindowHandle> Targets(WindowIdTable& windows, WindowHandle window) {
  const std::u16string realClass = UpperClass(windows, window);
  const bool browserFrame =
      realClass == u"IEFRAME" || realClass.starts_with(u"SLEIPNIR") || realClass.starts_with(u"LUNASCAPE");
  if (!browserFrame) return {window};
  const std::vector<Control> pages = ControlsInScreenOrder(
      windows, window, true, [](const Control& control) { return control.realClass == u"INTERNET EXPLORER_SERVER"; });
  if (pages.empty()) return {};
  return {pages.front().handle};
}

int WantedCheck(int check) { return check < 0 || check > 2 ? 1 : check; }

int CheckNumber(const AccessibleHit& hit) { return CheckStateText(hit.role, hit.states)[0] - u'0'; }

// The point a click aims at: the centre, or with a click bit a little inside
// the top-left corner (less inside for small elements).
platform::ScreenPosition AimPoint(const AccessibleRect& box, std::uint32_t kind) {
  if (!Has(kind, acc_kind::kClickBits)) return {box.left + box.width / 2, box.top + box.height / 2};
  const int size = std::min(box.width, box.height);
  const int inset = size > 16 ? 8 : size >= 9 ? 4 : size / 2;
  return {box.left + inset, box.top + inset};
}

bool InsideDesktop(const platform::DesktopBounds& desktop, platform::ScreenPosition point) {
  return point.x >= desktop.left && point.y >= desktop.top && point.x < desktop.left + desktop.width &&
         point.y < desktop.top + desktop.height;
}

// Space to the element's window, as a last resort for elements without a
// default action.
void SendSpace(TUScript& engine, WindowHandle window) {
  platform::InputDevice& device = InputStateOf(engine).Device();
  device.RealTimePriority(true);
  (void)device.SendWithTimeout(window, kKeyDown, kSpaceKey, 0, kKeyTimeoutMs);
  (void)device.SendWithTimeout(window, kKeyUp, kSpaceKey, kKeyUpFlags, kKeyTimeoutMs);
  device.RealTimePriority(false);
}

void ClickHit(TUScript& engine, WindowHandle window, AccessibleHit& hit, std::uint32_t kind, int check) {
  AccessibleElement& element = *hit.element;
  element.Select();
  const platform::ScreenPosition point = AimPoint(hit.location, kind);
  InputState& input = InputStateOf(engine);
  if (Has(kind, acc_kind::kMouseMove | acc_kind::kClickBits)) (void)input.Device().MoveCursor(point.x, point.y);
  if (CheckNumber(hit) == WantedCheck(check)) return;
  engine.Sleep(20);
  engine.PumpMessages(20);
  if (Has(kind, acc_kind::kClickBits) && InsideDesktop(input.Device().VirtualDesktop(), point)) {
    BringToFront(engine, window);
    ClickWithRealMouse(engine, kind, point);
    return;
  }
  if (element.DoDefaultAction()) return;
  if (Has(kind, acc_kind::kSelectableBars)) {
    ClickWithRealMouse(engine, acc_kind::kLeftClick, point);
  } else {
    const WindowHandle receiver = element.Window();
    SendSpace(engine, receiver != kNoWindow ? receiver : window);
  }
}

// Typing into an element that takes no value directly: as characters posted
// to its window once it has the focus (browsers: after a click on it).
void TypeInto(TUScript& engine, WindowIdTable& windows, WindowHandle window, AccessibleHit& hit,
              std::u16string_view text) {
  const WindowHandle receiver = hit.element->Window() != kNoWindow ? hit.element->Window() : window;
  const std::u16string receiverClass = UpperClass(windows, receiver);
  if (receiverClass.starts_with(u"CHROME_WIDGETWIN"))
    ClickWithRealMouse(engine, acc_kind::kLeftClick, AimPoint(hit.location, 0));
  hit.element->Select();
  engine.Sleep(20);
  engine.PumpMessages(20);
  for (const char16_t c : text) windows.System().Post(receiver, kCharMessage, c, 1);
}

void Act(TUScript& engine, WindowIdTable& windows, WindowHandle window, const AccessibleQuery& query,
         AccessibleHit& hit, int check, std::u16string_view text, AccessibleSearchResult& result) {
  switch (query.goal) {
    case AccessibleGoal::CheckState:
      result.text = CheckStateText(hit.role, hit.states);
      return;
    case AccessibleGoal::ReadText:
      result.text = Has(query.kind, acc_kind::kEdit) ? hit.element->Value() : hit.name;
      return;
    case AccessibleGoal::AppendText:
    case AccessibleGoal::ReplaceText: {
      const bool append = query.goal == AccessibleGoal::AppendText;
      const std::u16string value = append ? hit.element->Value() + std::u16string(text) : std::u16string(text);
      // FIXME: typing cannot clear the old text first; a replace into an
      // element that refuses its value appends.
      if (!hit.element->SetValue(value)) TypeInto(engine, windows, window, hit, text);
      return;
    }
    case AccessibleGoal::Click:
      ClickHit(engine, window, hit, query.kind, check);
      return;
    case AccessibleGoal::List:
      return;
  }
}

void SettleAfterHit(TUScript& engine, std::uint32_t kind) {
  engine.Sleep(10);
  engine.PumpMessages(10);
  if (Has(kind, acc_kind::kEdit | acc_kind::kAccessible)) engine.Sleep(20);
}

}  // namespace

AccessibleSearchResult AccSearch(TUScript& engine, WindowHandle window, const AccessibleQuery& query, int check,
                                 std::u16string_view text) {
  AccessibleSearchResult result;
  WindowIdTable& windows = WindowsOf(engine);
  AccessibilityState& state = AccessibilityOf(engine);
  AccessibleContinuation& last = state.continuation;
  const bool resume = Has(query.kind, acc_kind::kContinue) && last.window == window && window != kNoWindow;
  if (!resume) last = {};
  const std::vector<WindowHandle> targets = Targets(windows, window);
  AccessibleWalk walk(query, [&engine] { return engine.StopLevel > 0; });
  for (std::size_t i = resume ? last.target : 0; i < targets.size(); ++i) {
    if (i > 0) engine.PumpMessages(1);
    if (walk.Stopped() || engine.StopLevel > 0) break;
    const ElementPath* after = resume && i == last.target ? &last.path : nullptr;
    std::optional<AccessibleHit> hit = walk.Walk(state.Service().ClientObject(targets[i]), after);
    if (!hit) continue;
    last = {window, i, hit->path, query.kind};
    result.found = true;
    Act(engine, windows, window, query, *hit, check, text, result);
    SettleAfterHit(engine, query.kind);
    break;
  }
  result.matches = walk.MatchesSeen();
  if (query.goal == AccessibleGoal::List) {
    result.listing = walk.Listing();
    result.found = !result.listing.empty();
    last = {};
  }
  return result;
}

AccessibleSearchResult AccSearchControl(TUScript& engine, WindowHandle control, WindowHandle window,
                                        const AccessibleQuery& query, int check) {
  AccessibleSearchResult result;
  AccessibleWalk walk(query, [&engine] { return engine.StopLevel > 0; });
  std::optional<AccessibleHit> hit = walk.Walk(AccessibilityOf(engine).Service().ClientObject(control));
  result.matches = walk.MatchesSeen();
  result.listing = walk.Listing();
  if (!hit) return result;
  result.found = true;
  Act(engine, WindowsOf(engine), window, query, *hit, check, {}, result);
  SettleAfterHit(engine, query.kind);
  return result;
}

int AccButtonState(TUScript& engine, WindowHandle button) {
  std::unique_ptr<AccessibleElement> element = AccessibilityOf(engine).Service().ClientObject(button);
  if (!element) return -1;
  const std::optional<std::int32_t> role = element->Role();
  if (!role) return -1;
  return CheckStateText(*role, element->State())[0] - u'0';
}

bool AccButtonClick(TUScript& engine, WindowHandle button) {
  std::unique_ptr<AccessibleElement> element = AccessibilityOf(engine).Service().ClientObject(button);
  return element && element->DoDefaultAction();
}

}  // namespace kobu
