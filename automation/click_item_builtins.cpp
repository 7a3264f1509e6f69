// CLKITEM and CHKBTN: the entry rules around the item search.

#include <string>

#include "automation/accessible_items.h"
#include "automation/bring_to_front.h"
#include "automation/control_item_state.h"
#include "automation/item_builtins.h"
#include "automation/item_search.h"
#include "automation/window_waits.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::uint32_t kDefaultKinds = 255;
constexpr std::uint32_t kOptionBits = 0x3F00;  // 256..8192: options without a kind
// Kinds whose check-state query answers 1 for "found".
constexpr std::uint32_t kFoundOnlyKinds = kind::kList | kind::kTab | kind::kToolbar;
constexpr std::uint32_t kCheckButtonKinds = kind::kCheckState | kind::kButton | kind::kTree | kind::kListView;
constexpr std::uint32_t kAccessibleCheckKind = kind::kCheckState | kind::kButton;

// Zero or negative gives the default kinds; a word holding only option bits gets them added, so
// 2048 (left click) becomes 2048 + 255 = 2303.
std::uint32_t EffectiveKind(std::int64_t given) {
  if (given <= 0) return kDefaultKinds;
  auto kindWord = static_cast<std::uint32_t>(given);
  if ((kindWord & ~kOptionBits) == 0) kindWord += kDefaultKinds;
  return kindWord;
}

// -1 (not found), or TRUE/FALSE, or in check-state mode the state.
std::int64_t ClickItem(TUScript& engine, std::int64_t id, const std::u16string& name, std::uint32_t kindWord, int check,
                       std::int64_t n) {
  // In check-state mode not-found is -1, so that it differs from a state of 0.
  const bool checkMode = (kindWord & kind::kCheckState) != 0;
  const std::int64_t notFound = checkMode ? -1 : 0;
  if (id <= 0) return notFound;
  const WindowHandle window = WindowsOf(engine).IdToHandle(id);
  if (window == kNoWindow) return notFound;
  // Pending messages are handled and the window gets up to 8000 ms to go idle before its items are
  // read.
  engine.PumpMessages(20);
  WaitWindowIdle(engine, window, 8000);
  platform::ControlItems& items = ControlItemsOf(engine).Items();
  // Buffers taken during the search are released when this function returns, on every path.
  const BufferRelease release(items);
  ItemSearch search(engine, {window, name, kindWord, check, n});
  const ItemOutcome outcome = SearchItem(search);
  if (checkMode) {
    if (!outcome.found) return -1;
    // Lists, tabs and toolbars give no state of their own: there a negative state means found and
    // is answered as 1.
    return (kindWord & kFoundOnlyKinds) && outcome.state < 0 ? 1 : outcome.state;
  }
  if (!outcome.found) return 0;
  engine.PumpMessages(20);
  // After a click the window gets up to 1000 ms to settle before TRUE is returned.
  WaitWindowIdle(engine, window, 1000);
  return 1;
}

}  // namespace

void BuiltinClickItem(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  // Argument 3 (check) is 1 when it is not given.
  const int check = args.ArgCount > 3 ? Int32Argument(args, 3) : 1;
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(ClickItem(
      call.engine, args.Integers[0], args.Texts[1], EffectiveKind(args.Integers[2]), check, args.Integers[4])));
}

void BuiltinCheckButton(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  // The item number is 1 unless argument 2 is given and is at least 1.
  const std::int64_t n = args.ArgCount > 2 && args.Integers[2] >= 1 ? args.Integers[2] : 1;
  // A nonzero argument 3 takes the accessibility path: the window is brought to the front, and the
  // answer text "1" or "2" is the state, other text 0, and not found -1.
  if (args.ArgCount > 3 && args.Integers[3] != 0) {
    const WindowHandle window = args.Integers[0] > 0 ? WindowsOf(engine).IdToHandle(args.Integers[0]) : kNoWindow;
    std::int64_t state = -1;
    if (window != kNoWindow) {
      BringToFront(engine, window);
      std::u16string text = args.Texts[1];
      if (ControlItemsOf(engine).Accessible().Search(engine, window, kAccessibleCheckKind, n, text,
                                                     AccessibleMode::ClickOrRead, 0)) {
        state = text == u"1" ? 1 : text == u"2" ? 2 : 0;
      }
    }
    call.result = ScriptValue::Int32(static_cast<std::int32_t>(state));
    return;
  }
  // Otherwise the message search runs in check-state mode over buttons, trees and list views, with
  // check 0.
  call.result = ScriptValue::Int32(
      static_cast<std::int32_t>(ClickItem(engine, args.Integers[0], args.Texts[1], kCheckButtonKinds, 0, n)));
}

// The accessibility branch of an item search: it activates the window, searches by name, activates
// again after a hit, and in check mode turns the answer text into the state.
ItemOutcome SearchAccessible(ItemSearch& search) {
  search.Activate();
  std::u16string text = search.request.name;
  if (!search.accessible.Search(search.engine, search.request.window, search.request.kind, search.request.n, text,
                                AccessibleMode::ClickOrRead, search.request.check)) {
    return {};
  }
  search.Activate();
  // Outside check mode the state stays -1.
  ItemOutcome outcome{true, -1};
  if (search.CheckMode()) outcome.state = text == u"1" ? 1 : text == u"2" ? 2 : 0;
  return outcome;
}

}  // namespace kobu
