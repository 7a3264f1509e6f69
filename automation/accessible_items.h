#pragma once
// What the control-item built-ins (CLKITEM, CHKBTN, GETITEM, GETSTR,
// GETSLCTLST) ask of the accessibility layer. The control-item layer calls
// these and nothing else of it; the accessibility layer plugs its
// implementation in with UseAccessibleItems (control_item_state.h). The
// default answers "not found" everywhere, so the built-ins work (without
// their accessibility branches) where no accessibility layer is installed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/window_id_table.h"

namespace kobu {

class TUScript;

// How a search uses its text: click or read it, or write the text into an
// edit-like element (appended to, or replacing, what is there).
enum class AccessibleMode { ClickOrRead = 0, Append = 1, Replace = 2 };

// One search restricted to one control (tab, tree or list view of a 64-bit
// program): whether it hit, the check state it read (CHK_ kinds) and how
// many matches it passed, so that the caller counts n across controls.
struct AccessibleControlHit {
  bool found = false;
  int state = -1;
  std::int64_t matchesSeen = 0;
};

class AccessibleItems {
 public:
  virtual ~AccessibleItems() = default;

  // The search over the window's accessible elements with the kind word
  // (CLK_/ITM_/STR_ bits). text: in, the name wanted (or the text to write);
  // out, the element's text, or "0"/"1"/"2" for a check-state query.
  virtual bool Search(TUScript& engine, WindowHandle window, std::uint32_t kind, std::int64_t n, std::u16string& text,
                      AccessibleMode mode, int check) {
    return false;
  }
  // The same search inside one control; n counts on from alreadySeen.
  virtual AccessibleControlHit SearchControl(TUScript& engine, WindowHandle control, std::uint32_t kind,
                                             WindowHandle window, std::int64_t n, std::int64_t alreadySeen,
                                             const std::u16string& name, int check) {
    return {};
  }
  // The check state (0, 1, 2) of a button through its accessible object.
  virtual std::optional<int> ButtonState(TUScript& engine, WindowHandle button) { return std::nullopt; }
  // The button's default action; false when it has none.
  virtual bool ButtonClick(TUScript& engine, WindowHandle button) { return false; }
  // GETITEM's listing: the normalised names of the accepted elements.
  virtual std::vector<std::u16string> List(TUScript& engine, WindowHandle window, std::uint32_t kind) { return {}; }
};

}  // namespace kobu
