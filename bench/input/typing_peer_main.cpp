// The peer of bench/input/sendstr_notepad.kbs: the same text typed without
// kobu, so that the time of the receiving edit control can be told from ours.
//
//   kobu_typing_peer.exe post|input|settext notepad|own LENGTH
//
// post: one posted WM_CHAR per character; input: one SendInput call with a
// KEYEVENTF_UNICODE key down and up per character (Enter for line ends);
// settext: WM_SETTEXT. notepad types into a notepad started here; own into an
// edit of this process with notepad's styles. Prints the time until the edit
// holds the whole text, and the time of every further thousand characters.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double Milliseconds() {
  LARGE_INTEGER count{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

HWND NotepadEdit(PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring command = L"notepad";
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return nullptr;
  }
  WaitForInputIdle(process.hProcess, 10000);
  for (int attempt = 0; attempt < 400; ++attempt) {
    if (HWND top = FindWindowW(L"Notepad", nullptr)) {
      if (HWND edit = FindWindowExW(top, nullptr, L"Edit", nullptr)) return edit;
    }
    Sleep(25);
  }
  return nullptr;
}

HWND OwnEdit() {
  HWND top = CreateWindowW(L"Static", L"typing peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 800, 600, nullptr,
                           nullptr, nullptr, nullptr);
  return CreateWindowW(
      L"Edit", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
      0, 0, 780, 560, top, nullptr, nullptr, nullptr);
}

void Focus(HWND edit) {
  HWND top = GetAncestor(edit, GA_ROOT);
  SetForegroundWindow(top);
  const DWORD thread = GetWindowThreadProcessId(edit, nullptr);
  AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
  SetFocus(edit);
  AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
}

void Type(const std::wstring& mode, HWND edit, const std::wstring& text) {
  if (mode == L"post") {
    for (const wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
  } else if (mode == L"input") {
    std::vector<INPUT> inputs;
    for (const wchar_t c : text) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      if (c == L'\r') {
        input.ki.wVk = VK_RETURN;
      } else {
        input.ki.wScan = c;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
      }
      inputs.push_back(input);
      input.ki.dwFlags |= KEYEVENTF_KEYUP;
      inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  } else {
    std::wstring withLineEnds;
    for (const wchar_t c : text) withLineEnds += c == L'\r' ? std::wstring(L"\r\n") : std::wstring(1, c);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(withLineEnds.c_str()));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "kobu_typing_peer post|input|settext notepad|own LENGTH\n");
    return 2;
  }
  const std::wstring mode = argv[1];
  const bool own = std::wstring(argv[2]) == L"own";
  const int length = _wtoi(argv[3]);
  PROCESS_INFORMATION process{};
  HWND edit = own ? OwnEdit() : NotepadEdit(process);
  if (!edit) {
    std::fprintf(stderr, "no edit control\n");
    return 3;
  }
  Focus(edit);
  // The text of the kobu benchmark: lines of 50 characters.
  std::wstring text;
  int held = 0;  // characters the edit holds once all is typed (a line end is two)
  for (int i = 0; i < length; ++i) {
    const wchar_t c = i % 50 == 49 ? L'\r' : static_cast<wchar_t>(L'a' + i % 26);
    text += c;
    held += c == L'\r' ? 2 : 1;
  }
  const double start = Milliseconds();
  Type(mode, edit, text);
  const double sent = Milliseconds() - start;
  double last = start;
  for (int mark = 1000;;) {
    const auto now = static_cast<int>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    while (now >= mark && mark <= held) {
      const double at = Milliseconds();
      std::printf("%6d characters at %9.1f ms (+%.1f)\n", mark, at - start, at - last);
      last = at;
      mark += 1000;
    }
    if (now >= held || Milliseconds() - start > 900000) break;
    if (own) {
      MSG message{};
      const double slice = Milliseconds();
      while (Milliseconds() - slice < 5 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    } else {
      Sleep(1);
    }
  }
  std::printf("%ls into %ls, %d characters: sent in %.1f ms, held after %.1f ms\n", mode.c_str(), argv[2], length, sent,
              Milliseconds() - start);
  if (!own) {
    PostMessageW(GetAncestor(edit, GA_ROOT), WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 3000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return 0;
}
