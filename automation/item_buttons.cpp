// CLKITEM on buttons: push buttons, check boxes (two and three states) and
// radio buttons by caption, with the wanted check state.

#include "automation/accessible_items.h"
#include "automation/item_search.h"
#include "automation/window_list.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uint32_t kButtonTypeMask = 0x0F;
// BS_(AUTO)CHECKBOX, BS_(AUTO)3STATE
constexpr std::uint32_t kCheckBoxTypes = (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6);
// BS_(AUTO)RADIOBUTTON
constexpr std::uint32_t kRadioButtonTypes = (1u << 4) | (1u << 9);
// A posted click on a radio button takes effect when the target gets to it;
// the wait for its idle state does not cover that under every system.
constexpr int kRadioPolls = 10;
// A three-state box cycles through three states: two more clicks reach any.
constexpr int kMostExtraClicks = 2;

// .NET windows answer button states only through their accessible objects.
bool IsDotNetProgram(ItemSearch& search) {
  platform::WindowSystem& system = search.system;
  const std::uint32_t process = system.ProcessId(search.request.window);
  for (const WindowHandle top : system.TopLevelWindows()) {
    if (system.ProcessId(top) != process) continue;
    if (UpperCased(system.ClassName(top)).find(u".NET-BROADCASTEVENTWINDOW") != std::u16string::npos) return true;
  }
  return false;
}

bool IsCheckBox(ItemSearch& search, const Control& button) {
  if (button.realClass.find(u"CHECKBOX") != std::u16string::npos ||
      button.realClass.find(u"3STATE") != std::u16string::npos) {
    return true;
  }
  // Standard buttons say it in their style.
  return ((kCheckBoxTypes >> (search.items.Style(button.handle) & kButtonTypeMask)) & 1u) != 0;
}

bool IsRadioButton(ItemSearch& search, const Control& button) {
  if (button.realClass.find(u"RADIO") != std::u16string::npos) return true;
  return ((kRadioButtonTypes >> (search.items.Style(button.handle) & kButtonTypeMask)) & 1u) != 0;
}

int ReadState(ItemSearch& search, WindowHandle button, bool dotNet) {
  if (dotNet) return search.accessible.ButtonState(search.engine, button).value_or(0);
  return static_cast<int>(search.items.Send(button, platform::msg::kButtonGetCheck, 0, 0).value_or(0));
}

void Click(ItemSearch& search, WindowHandle button, bool dotNet) {
  if (!dotNet || !search.accessible.ButtonClick(search.engine, button)) search.PostLeftClick(button);
}

}  // namespace

ItemOutcome SearchButtons(ItemSearch& search) {
  std::int64_t matches = 0;
  for (const Control& button : search.Controls(kind::kButton)) {
    if (!search.Matches(search.system.Text(button.handle), true)) continue;
    ++matches;
    if (search.request.n >= 1 && matches != search.request.n) continue;
    if (!search.CheckMode()) search.Activate();
    const bool dotNet = IsDotNetProgram(search);
    const int state = ReadState(search, button.handle, dotNet);
    if (search.CheckMode()) return {true, search.system.IsEnabled(button.handle) ? state : -1};
    if (search.Has(kind::kMouseMove)) {
      const platform::WindowRect client = search.system.ClientRect(button.handle);
      search.CursorToClient(button.handle, client.Width() / 2, client.Height() / 2);
    }
    if (search.Clicks()) {
      search.PostClick(button.handle, 0, 0);
      return {true, state};
    }
    const int check = search.request.check < 0 || search.request.check > 2 ? 1 : search.request.check;
    if (state == check) {
      search.Focus(button.handle);
      return {true, state};
    }
    Click(search, button.handle, dotNet);
    int now = state;
    if (IsCheckBox(search, button)) {
      for (int extra = 0; extra <= kMostExtraClicks; ++extra) {
        for (int pause = 0; pause < 2; ++pause) search.Pause(20, 20);
        now = ReadState(search, button.handle, dotNet);
        if (now == check || extra == kMostExtraClicks) break;
        // Only a box that can show the third state needs another round.
        if (state != 2 && now != 2 && check != 2) break;
        Click(search, button.handle, dotNet);
      }
    } else if (check == 1 && IsRadioButton(search, button)) {
      // So that a CHKBTN right after reads the new choice (a click never clears one).
      for (int poll = 0; poll < kRadioPolls && now != check; ++poll) {
        search.Pause(20, 20);
        now = ReadState(search, button.handle, dotNet);
      }
    }
    return {true, now};
  }
  return {};
}

}  // namespace kobu
