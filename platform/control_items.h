#pragma once
// The items inside other programs' controls: the messages that ask a control
// about its items and change its selection, and the reads and writes that
// need a structure inside the control's process (the cross-process buffer).
// The Win32 build sends real messages and lays the structures out for the
// target's bitness; the native build and the tests use a scripted model of a
// few controls (FakeControlItems).
//
// Handles are plain numbers as in window_system.h. A control that is gone or
// does not answer in time gives nothing: an empty optional, an empty text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kobu::platform {

// Message numbers of the standard controls that carry no pointer; the
// automation layer sends them with Send.
namespace msg {
inline constexpr std::uint32_t kNull = 0x0000;
inline constexpr std::uint32_t kGetTextLength = 0x000E;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kCommand = 0x0111;
inline constexpr std::uint32_t kInitMenu = 0x0116;
inline constexpr std::uint32_t kInitMenuPopup = 0x0117;
inline constexpr std::uint32_t kHScroll = 0x0114;
inline constexpr std::uint32_t kVScroll = 0x0115;
inline constexpr std::uint32_t kLeftDown = 0x0201;
inline constexpr std::uint32_t kLeftUp = 0x0202;
inline constexpr std::uint32_t kLeftDoubleClick = 0x0203;
inline constexpr std::uint32_t kRightDown = 0x0204;
inline constexpr std::uint32_t kRightUp = 0x0205;
inline constexpr std::uint32_t kButtonGetCheck = 0x00F0;
inline constexpr std::uint32_t kScrollBarGetPos = 0x00E1;
inline constexpr std::uint32_t kScrollBarSetPos = 0x00E0;
inline constexpr std::uint32_t kListGetSel = 0x0187;
inline constexpr std::uint32_t kListSetSel = 0x0185;
inline constexpr std::uint32_t kListGetCurSel = 0x0188;
inline constexpr std::uint32_t kListSetCurSel = 0x0186;
inline constexpr std::uint32_t kListGetCount = 0x018B;
inline constexpr std::uint32_t kListGetTopIndex = 0x018E;
inline constexpr std::uint32_t kListSetTopIndex = 0x0197;
inline constexpr std::uint32_t kListGetItemHeight = 0x01A1;
inline constexpr std::uint32_t kListSetCaretIndex = 0x019E;
inline constexpr std::uint32_t kListGetSelCount = 0x0190;
inline constexpr std::uint32_t kComboGetCount = 0x0146;
inline constexpr std::uint32_t kComboGetCurSel = 0x0147;
inline constexpr std::uint32_t kComboSetCurSel = 0x014E;
inline constexpr std::uint32_t kComboShowDropDown = 0x014F;
inline constexpr std::uint32_t kTabGetItemCount = 0x1304;
inline constexpr std::uint32_t kTabGetCurSel = 0x130B;
inline constexpr std::uint32_t kTabSetCurSel = 0x130C;
inline constexpr std::uint32_t kTabSetCurFocus = 0x1330;
inline constexpr std::uint32_t kTreeExpand = 0x1102;
inline constexpr std::uint32_t kTreeGetNextItem = 0x110A;
inline constexpr std::uint32_t kTreeSelectItem = 0x110B;
inline constexpr std::uint32_t kTreeEnsureVisible = 0x1114;
inline constexpr std::uint32_t kListViewGetItemCount = 0x1004;
inline constexpr std::uint32_t kListViewGetItemState = 0x102C;
inline constexpr std::uint32_t kListViewGetNextItem = 0x100C;
inline constexpr std::uint32_t kListViewEnsureVisible = 0x1013;
inline constexpr std::uint32_t kToolbarButtonCount = 0x0418;
inline constexpr std::uint32_t kToolbarSetHotItem = 0x0448;
inline constexpr std::uint32_t kToolbarSetState = 0x0411;
inline constexpr std::uint32_t kToolbarGetState = 0x0412;
inline constexpr std::uint32_t kToolbarHideButton = 0x0404;
inline constexpr std::uint32_t kStatusGetParts = 0x0406;
inline constexpr std::uint32_t kTrackGetPos = 0x0400;
inline constexpr std::uint32_t kTrackSetPos = 0x0405;
}  // namespace msg

// Tree-view item relations for kTreeGetNextItem.
enum class TreeRelation : std::uint32_t { Root = 0, Next = 1, Parent = 3, Child = 4, Caret = 9 };

struct ToolbarButton {
  std::uint8_t state = 0;  // TBSTATE_ bits
  std::uint8_t style = 0;
  int command = 0;
};

struct MenuItem {
  std::u16string text;
  std::uint32_t id = 0;
  std::uintptr_t submenu = 0;  // 0: a command
  std::uint32_t state = 0;     // MFS_ bits: 3 greyed or disabled, 8 checked
  bool separator = false;
};

// Which scroll bar of a window: its horizontal or vertical one, or the
// control itself.
enum class ScrollBar { Horizontal = 0, Vertical = 1, Control = 2 };

class ControlItems {
 public:
  virtual ~ControlItems() = default;

  // A message without pointers, waited for at most timeoutMs (abort if hung).
  virtual std::optional<std::intptr_t> Send(WindowHandle control, std::uint32_t message, std::uintptr_t wParam,
                                            std::intptr_t lParam, unsigned timeoutMs = 1000) = 0;
  // The window style and the style of its class.
  virtual std::uint32_t Style(WindowHandle window) = 0;
  virtual std::uint32_t ClassStyle(WindowHandle window) = 0;
  virtual int ControlId(WindowHandle window) = 0;
  // What the control enumeration asks of every descendant, in as few
  // questions as the system allows (each is a round trip for another
  // program's window under Wine): the window's own visible style bit, whether
  // it is enabled, and its class atom (the same for every window of a class
  // while the class is registered; 0 when unknown).
  struct EnumerationFacts {
    bool visibleStyle = false;
    bool enabled = false;
    std::uint32_t classAtom = 0;
  };
  virtual EnumerationFacts FactsForEnumeration(WindowHandle window) = 0;
  // The whole window text (edit, static), at most maxChars characters.
  virtual std::u16string WholeText(WindowHandle window, std::size_t maxChars) = 0;

  // ---- item texts and structures (through the cross-process buffer where
  // the control needs one)
  virtual std::u16string ListItemText(WindowHandle list, bool combo, int index, std::size_t maxChars) = 0;
  virtual std::u16string TabText(WindowHandle tabs, int index) = 0;
  virtual std::optional<WindowRect> TabRect(WindowHandle tabs, int index) = 0;
  // Sends owner WM_NOTIFY from the control with the code (a header inside
  // the owner's process).
  virtual void Notify(WindowHandle owner, WindowHandle control, int code) = 0;
  // Tree items are handles in the control's process (0 none).
  virtual std::uintptr_t TreeItem(WindowHandle tree, TreeRelation relation, std::uintptr_t item) = 0;
  virtual std::u16string TreeText(WindowHandle tree, std::uintptr_t item) = 0;
  virtual std::uint32_t TreeState(WindowHandle tree, std::uintptr_t item) = 0;  // TVIS_ bits
  virtual std::optional<WindowRect> TreeTextRect(WindowHandle tree, std::uintptr_t item) = 0;
  virtual std::u16string ListViewText(WindowHandle listView, int row, int column, std::size_t maxChars) = 0;
  virtual bool SetListViewState(WindowHandle listView, int row, std::uint32_t state, std::uint32_t mask) = 0;
  virtual std::optional<ScreenPosition> ListViewPosition(WindowHandle listView, int row) = 0;
  virtual std::optional<ToolbarButton> ToolbarButtonAt(WindowHandle toolbar, int index) = 0;
  virtual std::u16string ToolbarText(WindowHandle toolbar, int command) = 0;
  virtual std::optional<WindowRect> ToolbarRect(WindowHandle toolbar, int index) = 0;
  virtual std::u16string StatusText(WindowHandle statusBar, int part) = 0;

  // ---- scroll bars, menus, drawing
  virtual std::optional<int> ScrollPosition(WindowHandle window, ScrollBar bar) = 0;
  virtual void SetScrollPosition(WindowHandle window, ScrollBar bar, int position) = 0;
  // The items of a menu (a menu handle of the window's process).
  virtual std::vector<MenuItem> MenuItems(std::uintptr_t menu) = 0;
  // The screen rectangle of the item at position of the window's menu bar.
  virtual std::optional<WindowRect> MenuBarItemRect(WindowHandle window, std::uintptr_t bar, int position) = 0;
  virtual void LockDrawing(WindowHandle window, bool lock) = 0;

  // Releases every cross-process buffer taken since the last call (one
  // built-in call holds them at most).
  virtual void ReleaseBuffers() = 0;
};

// The control items of this build.
std::unique_ptr<ControlItems> CreateControlItems();

}  // namespace kobu::platform
