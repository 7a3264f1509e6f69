// The peer of GETITEM's list-view reading: the same rows read with bare
// messages (one LVM_GETITEMTEXTW per row through a buffer inside the target),
// as a program written for one job would. Prints the rows read and the time.
//   bare_list_view.exe  (reads the fixture's list view; 32-bit target only)

#include <windows.h>
// commctrl.h after windows.h.
#include <commctrl.h>

#include <cstdio>

int main() {
  HWND main = FindWindowW(L"KobuFixture", L"Kobu Fixture");
  HWND listView = main ? FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
  if (!listView) return 1;
  DWORD processId = 0;
  GetWindowThreadProcessId(listView, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return 2;
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  const int rows = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
  int read = 0;
  for (int row = 0; row < rows; ++row) {
    LVITEMW item{};
    item.pszText = reinterpret_cast<wchar_t*>(remote + 256);
    item.cchTextMax = 1024;
    WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
    SendMessageW(listView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
    wchar_t text[1024] = {};
    ReadProcessMemory(process, remote + 256, text, sizeof(text), nullptr);
    read += text[0] != 0 ? 1 : 0;
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  QueryPerformanceCounter(&end);
  CloseHandle(process);
  std::printf("%d %.2f\n", read, (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
  return 0;
}
