#include "automation/item_search.h"

#include <array>

#include "automation/bring_to_front.h"
#include "automation/control_item_state.h"
#include "automation/pointer.h"
#include "automation/window_waits.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::intptr_t kKeyUpBits = static_cast<std::intptr_t>(0xC0000000u);
constexpr int kVirtualUp = 0x26;
constexpr int kVirtualDown = 0x28;

// The real-time priority of the process for one burst of posted or sent
// messages, so that nothing of ours runs between them.
class RealTimeBurst {
 public:
  explicit RealTimeBurst(platform::InputDevice& device) : device_(device) { device_.RealTimePriority(true); }
  ~RealTimeBurst() { device_.RealTimePriority(false); }
  RealTimeBurst(const RealTimeBurst&) = delete;
  RealTimeBurst& operator=(const RealTimeBurst&) = delete;

 private:
  platform::InputDevice& device_;
};

// The search steps in their fixed order; the first success ends it.
struct KindStep {
  std::uint32_t bit;
  ItemOutcome (*search)(ItemSearch&);
};
constexpr std::array<KindStep, 8> kSteps = {{
    {kind::kButton, SearchButtons},
    {kind::kList, SearchLists},
    {kind::kTab, SearchTabs},
    {kind::kMenu, SearchMenus},
    {kind::kTree, SearchTrees},
    {kind::kListView, SearchListViews},
    {kind::kToolbar, SearchToolbars},
    {kind::kAccessible, SearchAccessible},
}};

}  // namespace

ItemSearch::ItemSearch(TUScript& engine, ItemRequest request)
    : engine(engine),
      windows(WindowsOf(engine)),
      system(windows.System()),
      items(ControlItemsOf(engine).Items()),
      accessible(ControlItemsOf(engine).Accessible()),
      input(InputStateOf(engine)),
      request(std::move(request)),
      wanted(WantedName(this->request.name, (this->request.kind & kind::kShort) != 0)) {}

bool ItemSearch::Target64() const { return system.IsProcess64Bit(system.ProcessId(request.window)); }

std::vector<Control> ItemSearch::Controls(std::uint32_t mask) const {
  return EnumControls(windows, items, request.window, mask | (request.kind & kind::kCheckState));
}

void ItemSearch::Activate() {
  if (!Has(kind::kBack)) BringToFront(engine, request.window);
}

void ItemSearch::Focus(WindowHandle control) {
  if (!Has(kind::kBack)) input.Device().FocusControl(request.window, control);
}

void ItemSearch::PostClick(WindowHandle control, int x, int y) {
  const std::uint32_t point = PackPoint(std::max(0, x), std::max(0, y));
  const bool right = Has(kind::kRightClick);
  const std::uint32_t down = right ? platform::msg::kRightDown : platform::msg::kLeftDown;
  const std::uint32_t up = right ? platform::msg::kRightUp : platform::msg::kLeftUp;
  const std::uintptr_t held = right ? 2 : 1;  // MK_RBUTTON / MK_LBUTTON
  RealTimeBurst burst(input.Device());
  const auto upOnce = [&] {
    system.Post(control, up, 0, point);
    // A right button's up is posted twice: some programs lose the first.
    if (right) system.Post(control, up, 0, point);
  };
  system.Post(control, down, held, point);
  upOnce();
  if (Has(kind::kDoubleClick)) {
    system.Post(control, platform::msg::kLeftDoubleClick, 1, point);
    system.Post(control, platform::msg::kLeftUp, 0, point);
  }
}

void ItemSearch::PostLeftClick(WindowHandle control) {
  RealTimeBurst burst(input.Device());
  system.Post(control, platform::msg::kLeftDown, 1, 0);
  system.Post(control, platform::msg::kLeftUp, 0, 0);
}

void ItemSearch::CursorToClient(WindowHandle control, int x, int y) {
  const platform::WindowRect client = system.ClientRect(control);
  (void)input.Device().MoveCursor(client.left + x, client.top + y);
}

void ItemSearch::SendKey(WindowHandle control, int virtualKey) {
  Focus(control);
  {
    RealTimeBurst burst(input.Device());
    (void)items.Send(control, platform::msg::kKeyDown, static_cast<std::uintptr_t>(virtualKey), 0, 1000);
    (void)items.Send(control, platform::msg::kKeyUp, static_cast<std::uintptr_t>(virtualKey), kKeyUpBits, 1000);
  }
  // A null message waits until the keys have been handled.
  (void)items.Send(control, platform::msg::kNull, 0, 0, 1000);
  (void)items.Send(request.window, platform::msg::kNull, 0, 0, 1000);
}

void ItemSearch::Nudge(WindowHandle control, bool downFirst) {
  Activate();
  WaitIdle(1000);
  items.LockDrawing(request.window, true);
  SendKey(control, downFirst ? kVirtualDown : kVirtualUp);
  SendKey(control, downFirst ? kVirtualUp : kVirtualDown);
  items.LockDrawing(request.window, false);
  engine.PumpMessages(20);
  WaitIdle(1000);
}

void ItemSearch::Pause(unsigned milliseconds, int rounds) { SleepAndPump(engine, milliseconds, rounds); }

void ItemSearch::WaitIdle(unsigned milliseconds) { WaitWindowIdle(engine, request.window, milliseconds); }

ItemOutcome SearchItem(ItemSearch& search) {
  platform::WindowSystem& system = search.system;
  const WindowHandle window = search.request.window;
  // A minimised or hidden target leaves the foreground where it was.
  const WindowHandle previous =
      system.IsMinimized(window) || !system.HasVisibleStyle(window) ? system.Foreground() : kNoWindow;
  ItemOutcome outcome;
  for (const KindStep& step : kSteps) {
    if (!search.Has(step.bit)) continue;
    outcome = step.search(search);
    if (outcome.found || search.engine.StopLevel > 0) break;
  }
  if (previous != kNoWindow) system.ForceForeground(previous);
  return outcome;
}

}  // namespace kobu
