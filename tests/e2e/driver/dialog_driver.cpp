// kobu_dialog_driver.exe: plays the user of a script's dialog in the
// end-to-end tests, as another process would: it waits (with a bound) for a
// visible window of a class, describes it on standard output, and answers it.
//
//   kobu_dialog_driver MS ACTION CLASS [ARGUMENT...]
//
// MS bounds every wait. Actions:
//   read   CLASS               print the window's title and its controls
//   click  CLASS TEXT...       click the buttons (or check boxes) with these captions
//   type   CLASS TEXT [BUTTON] put TEXT into the edit box, then click BUTTON
//   pick   CLASS INDEX... [BUTTON]  select list or combo entries, then click BUTTON
//   keys   CLASS KEY...        bring the window forward and press keys (ESC, RETURN,
//                              DOWN, UP, RIGHT, LEFT, TAB); CLASS #32768 is a menu
//   where  CLASS               print "visible X Y W H" or "hidden" or "none"
//   gone   CLASS               wait until no visible window of the class is left
// Exit status 0 when done, 1 when the wait ran out or an argument is wrong.

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Found {
  const wchar_t* className;
  HWND window = nullptr;
  bool visibleOnly = true;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  if (std::wcscmp(name, found->className) != 0) return TRUE;
  if (found->visibleOnly && !IsWindowVisible(window)) return TRUE;
  found->window = window;
  return FALSE;
}

HWND FindWindowOfClass(const wchar_t* className, bool visibleOnly = true) {
  Found found{className, nullptr, visibleOnly};
  EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

HWND WaitForWindow(const wchar_t* className, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindWindowOfClass(className)) return window;
    if (GetTickCount() - start > milliseconds) return nullptr;
    Sleep(20);
  }
}

std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// Writes UTF-8, so that the script reads the same text in every code page.
void Print(const std::wstring& line) {
  const std::wstring withBreak = line + L"\r\n";
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, withBreak.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, withBreak.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size() - 1), &written, nullptr);
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
  for (HWND child : Children(parent)) {
    if (Text(child) == text && IsWindowVisible(child)) return child;
  }
  return nullptr;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
  for (HWND child : Children(parent)) {
    if (_wcsicmp(ClassOf(child).c_str(), className) == 0) return child;
  }
  return nullptr;
}

bool Click(HWND window, const std::wstring& caption) {
  HWND button = ChildWithText(window, caption);
  if (!button) {
    Print(L"no control: " + caption);
    return false;
  }
  // Posted: the click may close the dialog, whose owner then moves on.
  PostMessageW(button, BM_CLICK, 0, 0);
  Sleep(50);
  return true;
}

WORD KeyCode(const std::wstring& name) {
  static const struct {
    const wchar_t* name;
    WORD key;
  } keys[] = {{L"ESC", VK_ESCAPE},  {L"RETURN", VK_RETURN}, {L"DOWN", VK_DOWN}, {L"UP", VK_UP},
              {L"RIGHT", VK_RIGHT}, {L"LEFT", VK_LEFT},     {L"TAB", VK_TAB},   {L"SPACE", VK_SPACE}};
  for (const auto& key : keys) {
    if (name == key.name) return key.key;
  }
  return 0;
}

void Press(WORD key) {
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = key;
  inputs[1] = inputs[0];
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
  Sleep(60);
}

void Describe(HWND window) {
  Print(L"title: " + Text(window));
  for (HWND child : Children(window)) {
    if (!IsWindowVisible(child)) continue;
    std::wstring line = ClassOf(child) + L": " + Text(child);
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"ComboBox") == 0 || _wcsicmp(kind.c_str(), L"ListBox") == 0) {
      const bool combo = _wcsicmp(kind.c_str(), L"ComboBox") == 0;
      const LRESULT count = SendMessageW(child, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        wchar_t item[512] = {};
        SendMessageW(child, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        line += std::wstring(i == 0 ? L"" : L",") + item;
      }
    }
    Print(line);
  }
}

int Run(int count, wchar_t** arguments) {
  if (count < 4) return 1;
  const DWORD limit = static_cast<DWORD>(_wtoi(arguments[1]));
  const std::wstring action = arguments[2];
  const wchar_t* className = arguments[3];
  if (action == L"where") {
    HWND window = FindWindowOfClass(className, false);
    if (!window) {
      Print(L"none");
    } else if (!IsWindowVisible(window)) {
      Print(L"hidden");
    } else {
      RECT frame{};
      GetWindowRect(window, &frame);
      Print(L"visible " + std::to_wstring(frame.left) + L" " + std::to_wstring(frame.top) + L" " +
            std::to_wstring(frame.right - frame.left) + L" " + std::to_wstring(frame.bottom - frame.top));
    }
    return 0;
  }
  if (action == L"gone") {
    const DWORD start = GetTickCount();
    while (FindWindowOfClass(className)) {
      if (GetTickCount() - start > limit) return 1;
      Sleep(20);
    }
    return 0;
  }
  HWND window = WaitForWindow(className, limit);
  if (!window) {
    Print(std::wstring(L"no window of class ") + className);
    return 1;
  }
  Sleep(100);  // let it settle: the focus is set once it shows
  if (action == L"read") {
    Describe(window);
    return 0;
  }
  if (action == L"click") {
    for (int i = 4; i < count; ++i) {
      if (!Click(window, arguments[i])) return 1;
    }
    return 0;
  }
  if (action == L"type") {
    HWND edit = ChildOfClass(window, L"Edit");
    if (!edit || count < 5) return 1;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arguments[4]));
    return count >= 6 && !Click(window, arguments[5]) ? 1 : 0;
  }
  if (action == L"pick") {
    HWND list = ChildOfClass(window, L"ListBox");
    HWND combo = ChildOfClass(window, L"ComboBox");
    int i = 4;
    for (; i < count && iswdigit(arguments[i][0]); ++i) {
      const WPARAM index = static_cast<WPARAM>(_wtoi(arguments[i]));
      if (list) SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
      if (combo) SendMessageW(combo, CB_SETCURSEL, index, 0);
    }
    return i < count && !Click(window, arguments[i]) ? 1 : 0;
  }
  if (action == L"keys") {
    if (std::wcscmp(className, L"#32768") != 0) SetForegroundWindow(window);
    for (int i = 4; i < count; ++i) {
      const WORD key = KeyCode(arguments[i]);
      if (!key) return 1;
      Press(key);
    }
    return 0;
  }
  return 1;
}

}  // namespace

int wmain(int count, wchar_t** arguments) { return Run(count, arguments); }
