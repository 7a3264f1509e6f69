#pragma once
// The accessibility search of the item built-ins (CLKITEM with CLK_ACC,
// CHKBTN, SENDSTR and GETSTR with their accessibility options, GETITEM with
// ITM_ACCCLK / ITM_ACCTXT): the targets of a window, the walk over each, and
// what is done with the element found.

#include <cstdint>
#include <string>
#include <vector>

#include "automation/accessible_walk.h"
#include "automation/window_id_table.h"

namespace kobu {

class TUScript;

struct AccessibleSearchResult {
  bool found = false;
  // CheckState: "0", "1" or "2"; ReadText: the element's text.
  std::u16string text;
  // List: the names, in walk order.
  std::vector<std::u16string> listing;
  // Matches counted (the count a caller continues across controls).
  std::int64_t matches = 0;
};

// AccSearch: the whole window (for browser frames, their page control).
// check is the wanted check state of a click (0, 1, 2; others count as 1);
// text is the text to append or replace with.
AccessibleSearchResult AccSearch(TUScript& engine, WindowHandle window, const AccessibleQuery& query, int check = 1,
                                 std::u16string_view text = {});

// AccSearchControl: the same walk restricted to one control (the 64-bit
// fall-backs of tab, tree and list-view controls), acting on `window`'s
// behalf. query.n is what is still to be counted in this control.
AccessibleSearchResult AccSearchControl(TUScript& engine, WindowHandle control, WindowHandle window,
                                        const AccessibleQuery& query, int check = 1);

// AccButtonState / AccButtonClick: a button through its own accessibility
// object (.NET buttons answer the check-state message wrongly). The state is
// 0, 1, 2, or -1 when the button has no accessibility object.
int AccButtonState(TUScript& engine, WindowHandle button);
bool AccButtonClick(TUScript& engine, WindowHandle button);

}  // namespace kobu
