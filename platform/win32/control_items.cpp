// The control items of the Win32 build: messages with time-outs, and the item
// structures written into and read back from the control's own process in
// the layout of its bitness (a 32-bit kobu reads 64-bit programs too).

#include <windows.h>
// commctrl.h after windows.h.
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/control_items.h"
#include "platform/item_layouts.h"
#include "platform/win32/remote_buffer.h"

namespace kobu::platform::win32 {

namespace {

// The shared message constants must equal the system's values, because callers pass them straight
// through Send.
static_assert(msg::kButtonGetCheck == BM_GETCHECK && msg::kListGetCount == LB_GETCOUNT &&
              msg::kListSetCaretIndex == LB_SETCARETINDEX && msg::kComboShowDropDown == CB_SHOWDROPDOWN &&
              msg::kTabSetCurFocus == TCM_SETCURFOCUS && msg::kTreeEnsureVisible == TVM_ENSUREVISIBLE &&
              msg::kListViewGetItemState == LVM_GETITEMSTATE && msg::kToolbarSetHotItem == TB_SETHOTITEM &&
              msg::kToolbarButtonCount == TB_BUTTONCOUNT && msg::kStatusGetParts == SB_GETPARTS &&
              msg::kTrackSetPos == TBM_SETPOS && msg::kScrollBarGetPos == SBM_GETPOS);

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

// Where the structure and its text lie in the buffer.
constexpr std::size_t kTextOffset = 256;
// Item texts that are read through a structure get a fixed room of 256 characters.
constexpr std::size_t kItemTextChars = 256;
// The most characters that fit between kTextOffset and the end of the buffer, with one unit kept
// for the terminator: (kSize - 256) / 2 - 1.
constexpr std::size_t kMaxBufferText = (RemoteBuffer::kSize - kTextOffset) / sizeof(char16_t) - 1;

// SMTO_ABORTIFHUNG returns at once when the target is hung. The result is nullopt on failure or
// time-out and the control's answer otherwise, so callers can tell "no answer" apart from an
// answer of 0.
std::optional<std::intptr_t> SendTimed(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       unsigned timeoutMs = 1000) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &answer)) {
    return std::nullopt;
  }
  return static_cast<std::intptr_t>(answer);
}

// A parameter that points into the buffer (32 bits of it reach the target
// when we are a 32-bit process).
LPARAM At(const RemoteBuffer& buffer, std::size_t offset) { return static_cast<LPARAM>(buffer.Address(offset)); }

// Word is the pointer width of the control's process. The item's text pointer aims into that
// process's buffer at kTextOffset, and the first character there is zeroed so that an item without
// text reads back as empty.
template <typename Word>
std::u16string TabTextAs(RemoteBuffer& buffer, HWND tabs, int index) {
  layout::TabItem<Word> item;
  item.mask = layout::kTabText;
  item.text.value = static_cast<Word>(buffer.Address(kTextOffset));
  item.textMax = static_cast<std::int32_t>(kItemTextChars);
  const char16_t nothing = 0;
  if (!buffer.Write(0, item) || !buffer.Write(kTextOffset, nothing)) return {};
  if (!SendTimed(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), At(buffer, 0)).value_or(0)) return {};
  return buffer.ReadText(kTextOffset, kItemTextChars);
}

// The handle mask is always added so the control knows which item is meant. stateMask is all ones
// so every state bit comes back. The whole structure is read back so that callers can take the
// state, while the text stays at kTextOffset.
template <typename Word>
std::optional<layout::TreeItem<Word>> TreeItemAs(RemoteBuffer& buffer, HWND tree, std::uintptr_t handle,
                                                 std::uint32_t mask) {
  layout::TreeItem<Word> item;
  item.mask = mask | layout::kTreeHandle;
  item.item.value = static_cast<Word>(handle);
  item.stateMask = 0xFFFFFFFF;
  item.text.value = static_cast<Word>(buffer.Address(kTextOffset));
  item.textMax = static_cast<std::int32_t>(kItemTextChars);
  const char16_t nothing = 0;
  if (!buffer.Write(0, item) || !buffer.Write(kTextOffset, nothing)) return std::nullopt;
  if (!SendTimed(tree, TVM_GETITEMW, 0, At(buffer, 0)).value_or(0)) return std::nullopt;
  return buffer.Read<layout::TreeItem<Word>>(0);
}

// maxChars is clamped to the buffer, and textMax gets one more unit for the terminator. For
// example, maxChars 10 gives textMax 11, and at most 10 characters are read back even if the
// answer is larger.
template <typename Word>
std::u16string ListViewTextAs(RemoteBuffer& buffer, HWND listView, int row, int column, std::size_t maxChars) {
  layout::ListViewItem<Word> item;
  item.subItem = column;
  item.text.value = static_cast<Word>(buffer.Address(kTextOffset));
  maxChars = std::min(maxChars, kMaxBufferText);
  item.textMax = static_cast<std::int32_t>(maxChars + 1);
  if (!buffer.Write(0, item)) return {};
  // The answer is the length of the text copied: only that much is read back.
  const std::intptr_t length =
      SendTimed(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), At(buffer, 0)).value_or(0);
  if (length <= 0) return {};
  return buffer.ReadText(kTextOffset, std::min(maxChars, static_cast<std::size_t>(length)));
}

// Only the bits set in mask are changed, and each is set to its value in state.
template <typename Word>
bool SetListViewStateAs(RemoteBuffer& buffer, HWND listView, int row, std::uint32_t state, std::uint32_t mask) {
  layout::ListViewItem<Word> item;
  item.mask = layout::kListViewState;
  item.state = state;
  item.stateMask = mask;
  if (!buffer.Write(0, item)) return false;
  return SendTimed(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), At(buffer, 0)).value_or(0) != 0;
}

// A zeroed structure is written first; the control fills it in, and only the state, style and
// command are returned.
template <typename Word>
std::optional<ToolbarButton> ToolbarButtonAs(RemoteBuffer& buffer, HWND toolbar, int index) {
  if (!buffer.Write(0, layout::ToolbarButtonItem<Word>{})) return std::nullopt;
  if (!SendTimed(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), At(buffer, 0)).value_or(0)) return std::nullopt;
  const auto item = buffer.Read<layout::ToolbarButtonItem<Word>>(0);
  if (!item) return std::nullopt;
  return ToolbarButton{item->state, item->style, item->command};
}

// The text a button's tooltip shows; toolbars of icons carry their names there.
template <typename Word>
std::u16string ToolTipTextAs(RemoteBuffer& buffer, HWND tooltip, HWND toolbar, int command) {
  // The tool is named by the toolbar window and the button's command id.
  layout::ToolInfo<Word> info;
  info.window.value = static_cast<Word>(reinterpret_cast<std::uintptr_t>(toolbar));
  info.id.value = static_cast<Word>(static_cast<std::uint32_t>(command));
  info.text.value = static_cast<Word>(buffer.Address(kTextOffset));
  const char16_t nothing = 0;
  if (!buffer.Write(0, info) || !buffer.Write(kTextOffset, nothing)) return {};
  // Only a failed or timed-out send counts as failure; the answer is ignored, so a tooltip that
  // copies nothing reads as the zeroed, empty text.
  if (!SendTimed(tooltip, TTM_GETTEXTW, kMaxBufferText + 1, At(buffer, 0))) return {};
  return buffer.ReadText(kTextOffset, kMaxBufferText);
}

// The header goes into the owner's process, because the owner reads the pointer it receives. The
// control id is sent again in wParam, and the answer is ignored.
template <typename Word>
void NotifyAs(RemoteBuffer& buffer, HWND owner, HWND control, int code) {
  layout::NotifyHeader<Word> header;
  header.from.value = static_cast<Word>(reinterpret_cast<std::uintptr_t>(control));
  header.id.value = static_cast<Word>(GetDlgCtrlID(control));
  header.code = static_cast<std::uint32_t>(code);
  if (!buffer.Write(0, header)) return;
  SendTimed(owner, WM_NOTIFY, static_cast<WPARAM>(header.id.value), At(buffer, 0));
}

std::optional<WindowRect> ReadRect(const RemoteBuffer& buffer) {
  const auto rect = buffer.Read<layout::Rect>(0);
  if (!rect) return std::nullopt;
  return WindowRect{rect->left, rect->top, rect->right, rect->bottom};
}

// One remote buffer is kept and reused while calls stay in the same process; a call for another
// process replaces it.
class Win32ControlItems final : public ControlItems {
 public:
  std::optional<std::intptr_t> Send(WindowHandle control, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam, unsigned timeoutMs) override {
    return SendTimed(ToHwnd(control), message, wParam, lParam, timeoutMs);
  }
  std::uint32_t Style(WindowHandle window) override {
    return static_cast<std::uint32_t>(GetWindowLongW(ToHwnd(window), GWL_STYLE));
  }
  std::uint32_t ClassStyle(WindowHandle window) override {
    return static_cast<std::uint32_t>(GetClassLongW(ToHwnd(window), GCL_STYLE));
  }
  int ControlId(WindowHandle window) override { return GetDlgCtrlID(ToHwnd(window)); }
  // The enabled flag is the inverse of WS_DISABLED, and the class atom comes from GCW_ATOM.
  EnumerationFacts FactsForEnumeration(WindowHandle window) override {
    // The style answers both visibility and the enabled state (IsWindowEnabled
    // reads the same bit); the atom names the class without reading its name.
    const auto style = static_cast<DWORD>(GetWindowLongW(ToHwnd(window), GWL_STYLE));
    return {(style & WS_VISIBLE) != 0, (style & WS_DISABLED) == 0,
            static_cast<std::uint32_t>(GetClassLongW(ToHwnd(window), GCW_ATOM))};
  }

  // Takes two steps: the length first, then the text, into a local buffer of that length. A failed
  // send or a length of 0 gives an empty string.
  std::u16string WholeText(WindowHandle window, std::size_t maxChars) override {
    const auto length = SendTimed(ToHwnd(window), WM_GETTEXTLENGTH, 0, 0);
    if (!length || *length <= 0) return {};
    return TextOfLength(ToHwnd(window), WM_GETTEXT, 0, static_cast<std::size_t>(*length), maxChars, true);
  }

  // For list and combo entries wParam holds the index, so the buffer size is not passed. A
  // negative length, such as an error answer, gives an empty string.
  std::u16string ListItemText(WindowHandle list, bool combo, int index, std::size_t maxChars) override {
    const auto length = SendTimed(ToHwnd(list), combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (!length || *length <= 0) return {};
    return TextOfLength(ToHwnd(list), combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                        static_cast<std::size_t>(*length), maxChars, false);
  }

  std::u16string TabText(WindowHandle tabs, int index) override {
    RemoteBuffer* buffer = BufferFor(tabs);
    if (!buffer) return {};
    return buffer->target64() ? TabTextAs<std::uint64_t>(*buffer, ToHwnd(tabs), index)
                              : TabTextAs<std::uint32_t>(*buffer, ToHwnd(tabs), index);
  }
  // A zeroed rectangle is written first; the control fills it in inside its own process.
  std::optional<WindowRect> TabRect(WindowHandle tabs, int index) override {
    RemoteBuffer* buffer = BufferFor(tabs);
    if (!buffer || !buffer->Write(0, layout::Rect{})) return std::nullopt;
    if (!SendTimed(ToHwnd(tabs), TCM_GETITEMRECT, static_cast<WPARAM>(index), At(*buffer, 0)).value_or(0)) {
      return std::nullopt;
    }
    return ReadRect(*buffer);
  }
  // The buffer is taken for the owner's process and not the control's, because the owner
  // dereferences the notification.
  void Notify(WindowHandle owner, WindowHandle control, int code) override {
    RemoteBuffer* buffer = BufferFor(owner);
    if (!buffer) return;
    if (buffer->target64()) {
      NotifyAs<std::uint64_t>(*buffer, ToHwnd(owner), ToHwnd(control), code);
    } else {
      NotifyAs<std::uint32_t>(*buffer, ToHwnd(owner), ToHwnd(control), code);
    }
  }

  // Item handles are passed by value, so no remote buffer is needed; 0 stands for "no such item"
  // and for a failed send.
  std::uintptr_t TreeItem(WindowHandle tree, TreeRelation relation, std::uintptr_t item) override {
    return static_cast<std::uintptr_t>(
        SendTimed(ToHwnd(tree), TVM_GETNEXTITEM, static_cast<WPARAM>(relation), static_cast<LPARAM>(item)).value_or(0));
  }
  std::u16string TreeText(WindowHandle tree, std::uintptr_t item) override {
    RemoteBuffer* buffer = BufferFor(tree);
    if (!buffer) return {};
    const bool read = buffer->target64()
                          ? TreeItemAs<std::uint64_t>(*buffer, ToHwnd(tree), item, layout::kTreeText).has_value()
                          : TreeItemAs<std::uint32_t>(*buffer, ToHwnd(tree), item, layout::kTreeText).has_value();
    // The text is read from kTextOffset only after the control has answered.
    return read ? buffer->ReadText(kTextOffset, kItemTextChars) : std::u16string();
  }
  std::uint32_t TreeState(WindowHandle tree, std::uintptr_t item) override {
    RemoteBuffer* buffer = BufferFor(tree);
    if (!buffer) return 0;
    if (buffer->target64()) {
      const auto read = TreeItemAs<std::uint64_t>(*buffer, ToHwnd(tree), item, layout::kTreeState);
      // A failure gives 0, which looks the same as an item with no state bits set.
      return read ? read->state : 0;
    }
    const auto read = TreeItemAs<std::uint32_t>(*buffer, ToHwnd(tree), item, layout::kTreeState);
    return read ? read->state : 0;
  }
  std::optional<WindowRect> TreeTextRect(WindowHandle tree, std::uintptr_t item) override {
    RemoteBuffer* buffer = BufferFor(tree);
    if (!buffer) return std::nullopt;
    // The rectangle's first bytes name the item on the way in.
    const bool written =
        buffer->Write(0, layout::Rect{}) && (buffer->target64() ? buffer->Write(0, static_cast<std::uint64_t>(item))
                                                                : buffer->Write(0, static_cast<std::uint32_t>(item)));
    // wParam TRUE asks for the rectangle of the item's text alone rather than the whole row.
    if (!written || !SendTimed(ToHwnd(tree), TVM_GETITEMRECT, TRUE, At(*buffer, 0)).value_or(0)) return std::nullopt;
    return ReadRect(*buffer);
  }

  std::u16string ListViewText(WindowHandle listView, int row, int column, std::size_t maxChars) override {
    RemoteBuffer* buffer = BufferFor(listView);
    if (!buffer) return {};
    return buffer->target64() ? ListViewTextAs<std::uint64_t>(*buffer, ToHwnd(listView), row, column, maxChars)
                              : ListViewTextAs<std::uint32_t>(*buffer, ToHwnd(listView), row, column, maxChars);
  }
  bool SetListViewState(WindowHandle listView, int row, std::uint32_t state, std::uint32_t mask) override {
    RemoteBuffer* buffer = BufferFor(listView);
    if (!buffer) return false;
    return buffer->target64() ? SetListViewStateAs<std::uint64_t>(*buffer, ToHwnd(listView), row, state, mask)
                              : SetListViewStateAs<std::uint32_t>(*buffer, ToHwnd(listView), row, state, mask);
  }
  std::optional<ScreenPosition> ListViewPosition(WindowHandle listView, int row) override {
    RemoteBuffer* buffer = BufferFor(listView);
    if (!buffer || !buffer->Write(0, layout::Point{})) return std::nullopt;
    if (!SendTimed(ToHwnd(listView), LVM_GETITEMPOSITION, static_cast<WPARAM>(row), At(*buffer, 0)).value_or(0)) {
      return std::nullopt;
    }
    const auto point = buffer->Read<layout::Point>(0);
    if (!point) return std::nullopt;
    // The point is returned as the control reports it, without any coordinate conversion.
    return ScreenPosition{point->x, point->y};
  }

  std::optional<ToolbarButton> ToolbarButtonAt(WindowHandle toolbar, int index) override {
    RemoteBuffer* buffer = BufferFor(toolbar);
    if (!buffer) return std::nullopt;
    return buffer->target64() ? ToolbarButtonAs<std::uint64_t>(*buffer, ToHwnd(toolbar), index)
                              : ToolbarButtonAs<std::uint32_t>(*buffer, ToHwnd(toolbar), index);
  }
  std::u16string ToolbarText(WindowHandle toolbar, int command) override {
    RemoteBuffer* buffer = BufferFor(toolbar);
    const char16_t nothing = 0;
    if (!buffer || !buffer->Write(kTextOffset, nothing)) return {};
    // This send has a null lParam, so it only asks for the length of the button text.
    const auto length = SendTimed(ToHwnd(toolbar), TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), 0);
    if (!length) return {};
    // A button with no text falls back to its tooltip text, which reuses the slot that was just
    // zeroed.
    if (*length <= 0) return ToolTipText(*buffer, toolbar, command);
    // A text longer than the buffer's room is refused instead of letting the control write past
    // the buffer.
    if (static_cast<std::size_t>(*length) > kMaxBufferText ||
        !SendTimed(ToHwnd(toolbar), TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), At(*buffer, kTextOffset))) {
      return {};
    }
    return buffer->ReadText(kTextOffset, static_cast<std::size_t>(*length));
  }
  std::optional<WindowRect> ToolbarRect(WindowHandle toolbar, int index) override {
    RemoteBuffer* buffer = BufferFor(toolbar);
    if (!buffer || !buffer->Write(0, layout::Rect{})) return std::nullopt;
    if (!SendTimed(ToHwnd(toolbar), TB_GETITEMRECT, static_cast<WPARAM>(index), At(*buffer, 0)).value_or(0)) {
      return std::nullopt;
    }
    return ReadRect(*buffer);
  }

  std::u16string StatusText(WindowHandle statusBar, int part) override {
    const auto length = SendTimed(ToHwnd(statusBar), SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
    if (!length) return {};
    // Only the low word of the answer is the length; for example, 0x0001000C gives 12.
    const std::size_t chars = std::min<std::size_t>(LOWORD(*length), kMaxBufferText);
    RemoteBuffer* buffer = BufferFor(statusBar);
    const char16_t nothing = 0;
    if (chars == 0 || !buffer || !buffer->Write(kTextOffset, nothing)) return {};
    // A text longer than the buffer is not asked for: the control would write past it.
    if (LOWORD(*length) > kMaxBufferText) return {};
    if (!SendTimed(ToHwnd(statusBar), SB_GETTEXTW, static_cast<WPARAM>(part), At(*buffer, kTextOffset))) return {};
    return buffer->ReadText(kTextOffset, chars);
  }

  std::optional<int> ScrollPosition(WindowHandle window, ScrollBar bar) override {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    if (!GetScrollInfo(ToHwnd(window), static_cast<int>(bar), &info)) return std::nullopt;
    return info.nPos;
  }
  void SetScrollPosition(WindowHandle window, ScrollBar bar, int position) override {
    // TRUE makes the scroll bar redraw at its new position.
    SetScrollPos(ToHwnd(window), static_cast<int>(bar), position, TRUE);
  }

  std::optional<WindowRect> MenuBarItemRect(WindowHandle window, std::uintptr_t bar, int position) override {
    RECT rect{};
    // The rectangle comes back in screen coordinates.
    if (!GetMenuItemRect(ToHwnd(window), reinterpret_cast<HMENU>(bar), static_cast<UINT>(position), &rect)) {
      return std::nullopt;
    }
    return WindowRect{rect.left, rect.top, rect.right, rect.bottom};
  }
  std::vector<MenuItem> MenuItems(std::uintptr_t menu) override {
    std::vector<MenuItem> items;
    const HMENU handle = reinterpret_cast<HMENU>(menu);
    const int count = GetMenuItemCount(handle);
    // Items are read by position. A failed item still adds a default entry, so each index in the
    // result matches a menu position.
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
      info.dwTypeData = text;
      // One character fewer than the array holds, so the text always ends with a terminator.
      info.cch = 511;
      if (!GetMenuItemInfoW(handle, static_cast<UINT>(i), TRUE, &info)) {
        items.push_back({});
        continue;
      }
      items.push_back({std::u16string(reinterpret_cast<const char16_t*>(text)), info.wID,
                       reinterpret_cast<std::uintptr_t>(info.hSubMenu), info.fState,
                       (info.fType & MFT_SEPARATOR) != 0});
    }
    return items;
  }
  // Unlocking passes null, which releases whichever window is locked at that moment.
  void LockDrawing(WindowHandle window, bool lock) override { LockWindowUpdate(lock ? ToHwnd(window) : nullptr); }

  // The next call that needs a buffer creates a new one.
  void ReleaseBuffers() override { buffer_.reset(); }

 private:
  // A button without text is named by its tooltip (a toolbar of icons).
  static std::u16string ToolTipText(RemoteBuffer& buffer, WindowHandle toolbar, int command) {
    // The answer is the handle of the toolbar's tooltip window; 0 means the toolbar has none.
    const auto tooltip = SendTimed(ToHwnd(toolbar), TB_GETTOOLTIPS, 0, 0);
    if (!tooltip || *tooltip == 0) return {};
    const HWND tip = reinterpret_cast<HWND>(*tooltip);
    return buffer.target64() ? ToolTipTextAs<std::uint64_t>(buffer, tip, ToHwnd(toolbar), command)
                             : ToolTipTextAs<std::uint32_t>(buffer, tip, ToHwnd(toolbar), command);
  }

  // The buffer for the process of window: the one of this call when it is
  // the same process, else a new one (the old one is released).
  RemoteBuffer* BufferFor(WindowHandle window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(ToHwnd(window), &processId);
    // A process id of 0 means the window could not be resolved, so there is no process to put a
    // buffer into.
    if (processId == 0) return nullptr;
    if (!buffer_ || buffer_->processId() != processId) {
      // The old buffer is released before the new one is made, so at most one buffer exists at a
      // time.
      buffer_.reset();
      buffer_ = std::make_unique<RemoteBuffer>(ToHwnd(window));
    }
    // Setting up a buffer in the target process can fail; an invalid buffer gives nullptr, and the
    // next call tries to make it again.
    return buffer_->valid() ? buffer_.get() : nullptr;
  }

  // Texts the system copies across processes itself (window texts, list
  // entries): a local buffer of the full length, cut to maxChars.
  static std::u16string TextOfLength(HWND window, UINT message, WPARAM wParam, std::size_t length, std::size_t maxChars,
                                     bool sizeInWParam) {
    // One more unit than the length is allocated, for the terminator the control writes.
    std::vector<wchar_t> text(length + 1, L'\0');
    const auto copied = SendTimed(window, message, sizeInWParam ? static_cast<WPARAM>(text.size()) : wParam,
                                  reinterpret_cast<LPARAM>(text.data()));
    if (!copied || *copied <= 0) return {};
    // The result is cut to the smallest of the copied count, the length that was asked for and
    // maxChars. For example, copied 100, length 100 and maxChars 10 give 10 characters.
    const std::size_t size = std::min({static_cast<std::size_t>(*copied), length, maxChars});
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), size);
  }

  std::unique_ptr<RemoteBuffer> buffer_;
};

}  // namespace

}  // namespace kobu::platform::win32

namespace kobu::platform {

// Each call returns a new object with no buffer yet; a buffer is made on the first call that needs
// one.
std::unique_ptr<ControlItems> CreateControlItems() { return std::make_unique<win32::Win32ControlItems>(); }

}  // namespace kobu::platform
