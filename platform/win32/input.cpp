// The real keyboard, mouse and clipboard. Every event goes through SendInput
// (one record per call), the same path as the user's own devices, so that the
// receiving program cannot tell the difference.

#include "platform/input.h"

// imm.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

#include <cstring>
#include <string>

#include "platform/win32/drag_files.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {

namespace {

using win32::UniqueGlobal;
using win32::UniqueWindow;

// WM_IME_CONTROL's request for the open state (imm.h of older SDKs lacks it).
constexpr WPARAM kImeGetOpenStatus = 0x0005;

// The clipboard, open for one scope.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_;
};

DWORD MouseEventFlags(MouseAction action) {
  switch (action) {
    case MouseAction::LeftDown:
      return MOUSEEVENTF_LEFTDOWN;
    case MouseAction::LeftUp:
      return MOUSEEVENTF_LEFTUP;
    case MouseAction::RightDown:
      return MOUSEEVENTF_RIGHTDOWN;
    case MouseAction::RightUp:
      return MOUSEEVENTF_RIGHTUP;
    case MouseAction::MiddleDown:
      return MOUSEEVENTF_MIDDLEDOWN;
    case MouseAction::MiddleUp:
      return MOUSEEVENTF_MIDDLEUP;
    case MouseAction::Wheel:
      return MOUSEEVENTF_WHEEL;
  }
  return 0;
}

class Win32InputDevice final : public InputDevice {
 public:
  Win32InputDevice()
      // Text put on the clipboard needs an owner window: with none, the
      // emptied clipboard belongs to nobody and SetClipboardData fails.
      : clipboardOwner_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr)) {}

  std::uint16_t ScanCodeOf(std::uint16_t virtualKey) override {
    return static_cast<std::uint16_t>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  }

  Status InjectKey(std::uint16_t virtualKey, std::uint16_t scanCode, bool extended, bool up) override {
    DWORD flags = 0;
    if (extended) flags |= KEYEVENTF_EXTENDEDKEY;
    if (up) flags |= KEYEVENTF_KEYUP;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    if (SendInput(1, &input, sizeof(input)) == 1) return {};
    const Failure failure = KOBU_WIN32_FAILURE("SendInput");
    // Systems without SendInput still have the older call with the same meaning.
    if (failure.code != ERROR_CALL_NOT_IMPLEMENTED) return failure;
    keybd_event(static_cast<BYTE>(virtualKey), static_cast<BYTE>(scanCode), flags, 0);
    return {};
  }

  std::uint16_t AsyncKeyState(int virtualKey) override {
    return static_cast<std::uint16_t>(GetAsyncKeyState(virtualKey));
  }

  std::uint16_t ThreadKeyState(int virtualKey) override { return static_cast<std::uint16_t>(GetKeyState(virtualKey)); }

  void ClearThreadKeyState(int virtualKey) override {
    if (virtualKey < 0 || virtualKey > 255) return;
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    keys[virtualKey] &= static_cast<BYTE>(~0x80);
    SetKeyboardState(keys);
  }

  bool InputMethodOpen() override {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return false;
    HWND imeWindow = ImmGetDefaultIMEWnd(foreground);
    if (!imeWindow) return false;
    DWORD_PTR open = 0;
    if (!::SendMessageTimeoutW(imeWindow, WM_IME_CONTROL, kImeGetOpenStatus, 0, SMTO_ABORTIFHUNG, 1000, &open)) {
      return false;
    }
    return open != 0;
  }

  Status InjectMouse(MouseAction action, std::int32_t wheelDelta) override {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MouseEventFlags(action);
    if (action == MouseAction::Wheel) input.mi.mouseData = static_cast<DWORD>(wheelDelta);
    if (SendInput(1, &input, sizeof(input)) == 1) return {};
    const Failure failure = KOBU_WIN32_FAILURE("SendInput");
    if (failure.code != ERROR_CALL_NOT_IMPLEMENTED) return failure;
    mouse_event(input.mi.dwFlags, 0, 0, input.mi.mouseData, 0);
    return {};
  }

  ScreenPosition Cursor() override {
    POINT point{};
    if (!GetCursorPos(&point)) return {};
    return {static_cast<int>(point.x), static_cast<int>(point.y)};
  }

  Status MoveCursor(int x, int y) override {
    if (!SetCursorPos(x, y)) return KOBU_WIN32_FAILURE("SetCursorPos");
    return {};
  }

  DesktopBounds VirtualDesktop() override {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }

  bool ButtonsSwapped() override { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

  Status BlockUserInput(bool block) override {
    if (!BlockInput(block ? TRUE : FALSE)) return KOBU_WIN32_FAILURE("BlockInput");
    return {};
  }

  void RealTimePriority(bool on) override {
    SetPriorityClass(GetCurrentProcess(), on ? REALTIME_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
  }

  Status SetClipboardText(std::u16string_view text) override {
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return KOBU_WIN32_FAILURE("GlobalAlloc");
    void* data = GlobalLock(memory.get());
    if (!data) return KOBU_WIN32_FAILURE("GlobalLock");
    std::memcpy(data, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(data)[text.size()] = u'\0';
    GlobalUnlock(memory.get());
    OpenedClipboard clipboard(clipboardOwner_.get());
    if (!clipboard) return KOBU_WIN32_FAILURE("OpenClipboard");
    if (!EmptyClipboard()) return KOBU_WIN32_FAILURE("EmptyClipboard");
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return KOBU_WIN32_FAILURE("SetClipboardData");
    memory.release();  // the clipboard owns it now
    return {};
  }

  Result<std::u16string> ClipboardText() override {
    OpenedClipboard clipboard(clipboardOwner_.get());
    if (!clipboard) return KOBU_WIN32_FAILURE("OpenClipboard");
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::u16string();
    const auto* characters = static_cast<const char16_t*>(GlobalLock(data));
    if (!characters) return KOBU_WIN32_FAILURE("GlobalLock");
    // The text ends at its NUL, and never beyond the memory block.
    const std::size_t limit = GlobalSize(data) / sizeof(char16_t);
    std::size_t length = 0;
    while (length < limit && characters[length] != u'\0') ++length;
    std::u16string text(characters, length);
    GlobalUnlock(data);
    return text;
  }

  std::uintptr_t FocusedControl(std::uintptr_t window) override {
    HWND target = ToWindow(window);
    if (!IsWindow(target)) return 0;
    ThreadInputAttachment attached(target);
    SetForegroundWindow(target);
    return reinterpret_cast<std::uintptr_t>(GetFocus());
  }

  void FocusControl(std::uintptr_t window, std::uintptr_t control) override {
    HWND target = ToWindow(window);
    if (!IsWindow(target)) return;
    ThreadInputAttachment attached(target);
    SetForegroundWindow(target);
    SetFocus(ToWindow(control));
  }

  Status SendText(std::uintptr_t control, std::u16string_view text, unsigned timeoutMs) override {
    const std::wstring copy(text.begin(), text.end());
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(ToWindow(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()),
                               SMTO_ABORTIFHUNG, timeoutMs, &answer)) {
      return KOBU_WIN32_FAILURE("SendMessageTimeoutW");
    }
    return {};
  }

  Result<std::intptr_t> SendWithTimeout(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam, unsigned timeoutMs) override {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(ToWindow(window), message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &answer)) {
      return KOBU_WIN32_FAILURE("SendMessageTimeoutW");
    }
    return static_cast<std::intptr_t>(answer);
  }

  Status DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names,
                   ScreenPosition dropPoint) override {
    return win32::DragFiles(folder, names, dropPoint);
  }

 private:
  static HWND ToWindow(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

  // Our thread shares the input state of another program's window thread for
  // one scope, so that focus calls reach its controls.
  class ThreadInputAttachment {
   public:
    explicit ThreadInputAttachment(HWND window)
        : ours_(GetCurrentThreadId()), theirs_(GetWindowThreadProcessId(window, nullptr)) {
      attached_ = theirs_ != 0 && theirs_ != ours_ && AttachThreadInput(ours_, theirs_, TRUE);
    }
    ~ThreadInputAttachment() {
      if (attached_) AttachThreadInput(ours_, theirs_, FALSE);
    }
    ThreadInputAttachment(const ThreadInputAttachment&) = delete;
    ThreadInputAttachment& operator=(const ThreadInputAttachment&) = delete;

   private:
    DWORD ours_;
    DWORD theirs_;
    bool attached_ = false;
  };

  UniqueWindow clipboardOwner_;
};

}  // namespace

std::unique_ptr<InputDevice> CreateInputDevice() { return std::make_unique<Win32InputDevice>(); }

}  // namespace kobu::platform
