#pragma once
// One item search of CLKITEM (and of CHKBTN, which is CLKITEM in check-state
// mode): what was asked, and the actions every kind of control shares
// (activate, focus, posted clicks, cursor moves, sent keys, the nudge that
// makes a control report its own selection change).

#include <cstdint>
#include <string>
#include <vector>

#include "automation/control_kinds.h"
#include "automation/input_state.h"
#include "automation/window_id_table.h"
#include "platform/control_items.h"

namespace kobu {

class TUScript;
class AccessibleItems;

struct ItemRequest {
  WindowHandle window = kNoWindow;
  std::u16string name;     // as the script gave it
  std::uint32_t kind = 0;  // the whole kind word
  int check = 1;
  std::int64_t n = 0;
};

// What a kind's search found: found, and the check state it read (-1 none).
struct ItemOutcome {
  bool found = false;
  int state = -1;
};

class ItemSearch {
 public:
  ItemSearch(TUScript& engine, ItemRequest request);

  TUScript& engine;
  WindowIdTable& windows;
  platform::WindowSystem& system;
  platform::ControlItems& items;
  AccessibleItems& accessible;
  InputState& input;
  const ItemRequest request;
  const std::u16string wanted;  // upper case, trimmed unless partial

  bool Has(std::uint32_t bits) const { return (request.kind & bits) != 0; }
  bool CheckMode() const { return Has(kind::kCheckState); }
  bool Partial() const { return Has(kind::kShort); }
  bool Clicks() const { return Has(kind::kClickBits); }
  bool Matches(std::u16string_view text, bool normalise) const {
    return CaptionMatches(text, wanted, Partial(), normalise);
  }
  bool Target64() const;

  std::vector<Control> Controls(std::uint32_t mask) const;

  // Unless CLK_BACK: the window to the front / the control focused.
  void Activate();
  void Focus(WindowHandle control);
  // Posted mouse messages at a client point of the control (the click bits
  // of the kind word pick the button and double click).
  void PostClick(WindowHandle control, int x, int y);
  // The plain left click (down and up) at the control's client origin.
  void PostLeftClick(WindowHandle control);
  void CursorToClient(WindowHandle control, int x, int y);
  // Key down and up sent to the control (abort if hung after a second each).
  void SendKey(WindowHandle control, int virtualKey);
  // Arrow keys away and back, so the control reports its selection itself;
  // downFirst for an entry at the top.
  void Nudge(WindowHandle control, bool downFirst);
  void Pause(unsigned milliseconds, int rounds);
  void WaitIdle(unsigned milliseconds);
};

// A menu or tree path: the name split at "\" (a leading one ignored), the
// parts trimmed, at most 33 of them.
std::vector<std::u16string> ItemPath(std::u16string_view name);

// CLKITEM's search over the kinds in their fixed order.
ItemOutcome SearchItem(ItemSearch& search);

// Each kind's search (item_buttons.cpp, item_lists.cpp, ...).
ItemOutcome SearchButtons(ItemSearch& search);
ItemOutcome SearchLists(ItemSearch& search);
ItemOutcome SearchTabs(ItemSearch& search);
ItemOutcome SearchMenus(ItemSearch& search);
ItemOutcome SearchTrees(ItemSearch& search);
ItemOutcome SearchListViews(ItemSearch& search);
ItemOutcome SearchToolbars(ItemSearch& search);
ItemOutcome SearchAccessible(ItemSearch& search);
// The toolbar step's last resort when no button matched: a top-level item of
// the menu bar by its text, clicked with the real mouse.
ItemOutcome ClickMenuBarItem(ItemSearch& search);

}  // namespace kobu
