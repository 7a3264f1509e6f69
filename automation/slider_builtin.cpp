// SETSLIDER: the position of a track bar, a scroll-bar control or a window's
// own scroll bar, set (so that the control's own keyboard handling reports
// it) or read with GET_SLIDER.

#include <cstdlib>

#include "automation/control_item_state.h"
#include "automation/item_builtins.h"
#include "automation/item_search.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::int64_t kGetSlider = -10000000;
constexpr std::int32_t kNoSlider = -999999;
constexpr std::uintptr_t kThumbPosition = 4;  // SB_THUMBPOSITION
constexpr int kVirtualLeft = 0x25;
constexpr int kVirtualRight = 0x27;
// More presses than any slider has positions are not made.
constexpr std::int64_t kMostPresses = 100000;

bool IsTrackBar(const Control& slider) { return slider.realClass.find(u"TRACKBAR") != std::u16string::npos; }

int ControlPosition(platform::ControlItems& items, const Control& slider) {
  if (IsTrackBar(slider)) {
    return static_cast<int>(items.Send(slider.handle, platform::msg::kTrackGetPos, 0, 0).value_or(0));
  }
  return items.ScrollPosition(slider.handle, platform::ScrollBar::Control).value_or(0);
}

std::int32_t WindowBar(ItemSearch& search, const Control& slider, std::int64_t value) {
  const bool vertical = slider.realClass == kVerticalBar;
  const platform::ScrollBar bar = vertical ? platform::ScrollBar::Vertical : platform::ScrollBar::Horizontal;
  if (value == kGetSlider) return search.items.ScrollPosition(slider.handle, bar).value_or(0);
  search.Activate();
  const auto position = static_cast<int>(value);
  search.items.SetScrollPosition(slider.handle, bar, position);
  const std::uintptr_t wParam = kThumbPosition | (static_cast<std::uintptr_t>(position & 0xFFFF) << 16);
  (void)search.items.Send(slider.handle, vertical ? platform::msg::kVScroll : platform::msg::kHScroll, wParam, 0);
  return 1;
}

std::int32_t SliderControl(ItemSearch& search, const Control& slider, std::int64_t value) {
  platform::ControlItems& items = search.items;
  if (value == kGetSlider) return ControlPosition(items, slider);
  search.Activate();
  const auto wanted = static_cast<int>(value);
  if (IsTrackBar(slider)) {
    (void)items.Send(slider.handle, platform::msg::kTrackSetPos, 1, wanted);
  } else {
    (void)items.Send(slider.handle, platform::msg::kScrollBarSetPos, static_cast<std::uintptr_t>(wanted), 1);
  }
  search.SendKey(slider.handle, kVirtualLeft);
  search.SendKey(slider.handle, kVirtualRight);
  search.engine.PumpMessages(4);
  search.Focus(slider.handle);
  const int start = ControlPosition(items, slider);
  const std::int64_t presses = std::min<std::int64_t>(std::llabs(static_cast<long long>(wanted) - start), kMostPresses);
  for (std::int64_t press = 0; press < presses; ++press) {
    const int now = ControlPosition(items, slider);
    if (now == wanted || search.engine.StopLevel > 0) break;
    search.SendKey(slider.handle, now < wanted ? kVirtualRight : kVirtualLeft);
  }
  return 1;
}

}  // namespace

void BuiltinSetSlider(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  call.result = ScriptValue::Int32(0);
  const WindowHandle window = args.Integers[0] > 0 ? WindowsOf(engine).IdToHandle(args.Integers[0]) : kNoWindow;
  if (window == kNoWindow) return;
  const BufferRelease release(ControlItemsOf(engine).Items());
  const bool background = args.ArgCount <= 3 || args.Integers[3] == 0;
  ItemSearch search(engine, {window, u"", kind::kSlider | (background ? kind::kBack : 0u), 0, 0});
  const std::vector<Control> sliders = search.Controls(kind::kSlider);
  const std::int64_t n = args.Integers[2] < 1 ? 1 : args.Integers[2];
  if (n > static_cast<std::int64_t>(sliders.size())) {
    call.result = ScriptValue::Int32(kNoSlider);
    return;
  }
  const Control& slider = sliders[static_cast<std::size_t>(n - 1)];
  const std::int64_t value = args.Integers[1];
  const bool windowBar = slider.realClass == kHorizontalBar || slider.realClass == kVerticalBar;
  call.result = ScriptValue::Int32(windowBar ? WindowBar(search, slider, value) : SliderControl(search, slider, value));
}

}  // namespace kobu
