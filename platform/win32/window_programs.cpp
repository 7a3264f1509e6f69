#include <windows.h>
// psapi.h after windows.h; with Windows 7 as the target its calls are the
// kernel32 K32 forms, so no extra library is needed.
#include <psapi.h>

#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"
#include "platform/win32/win32_window_system.h"

namespace kobu::platform::win32 {

namespace {

IdleWait IdleWaitOf(DWORD outcome) {
  if (outcome == 0) return IdleWait::Idle;
  if (outcome == WAIT_TIMEOUT) return IdleWait::TimedOut;
  return IdleWait::Failed;
}

class Win32StartedProgram final : public StartedProgram {
 public:
  Win32StartedProgram(PROCESS_INFORMATION info)
      : process_(info.hProcess), thread_(info.hThread), id_(info.dwProcessId) {}
  std::uint32_t ProcessId() const override { return id_; }
  IdleWait WaitForInputIdle(unsigned milliseconds) override {
    return IdleWaitOf(::WaitForInputIdle(process_.get(), milliseconds));
  }
  std::optional<std::uint32_t> ExitCode() override {
    DWORD code = 0;
    if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<std::uint32_t>(code);
  }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
  std::uint32_t id_;
};

bool RunsUnder64BitSystem() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::u16string FullImageName(HANDLE process) {
  wchar_t buffer[1024] = {};
  DWORD length = 1024;
  if (!QueryFullProcessImageNameW(process, 0, buffer, &length)) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace

IdleWait Win32WindowSystem::WaitForInputIdle(WindowHandle window, unsigned milliseconds) {
  const std::uint32_t processId = ProcessId(window);
  if (processId == 0) return IdleWait::Failed;
  UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
  if (!process) return IdleWait::Failed;
  const ULONGLONG start = GetTickCount64();
  const IdleWait outcome = IdleWaitOf(::WaitForInputIdle(process.get(), milliseconds));
  if (outcome != IdleWait::Idle) return outcome;
  // Some systems signal input idle only once per process, so a window that
  // is still building a dialog or working through posted input looks idle.
  // A thread answers a sent message only from its message loop: one round
  // trip waits until the window's own thread is back there.
  const ULONGLONG spent = GetTickCount64() - start;
  const UINT rest = spent >= milliseconds ? 1u : static_cast<UINT>(milliseconds - spent);
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(ToHwnd(window), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, rest, &ignored)) {
    return GetLastError() == ERROR_TIMEOUT ? IdleWait::TimedOut : IdleWait::Failed;
  }
  return IdleWait::Idle;
}

std::u16string Win32WindowSystem::ProcessPath(std::uint32_t processId) {
  if (processId == 0) return {};
  // A 32-bit process cannot read the module list of a 64-bit one; the image
  // name query works across the boundary.
  if (IsProcess64Bit(processId)) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? FullImageName(process.get()) : std::u16string();
  }
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  HMODULE module = nullptr;
  DWORD needed = 0;
  wchar_t buffer[1024] = {};
  if (EnumProcessModules(process.get(), &module, sizeof(module), &needed)) {
    const DWORD length = GetModuleFileNameExW(process.get(), module, buffer, 1024);
    if (length > 0) return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
  }
  return FullImageName(process.get());
}

bool Win32WindowSystem::IsProcess64Bit(std::uint32_t processId) {
  if (processId == 0 || !RunsUnder64BitSystem()) return false;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  BOOL wow64 = TRUE;
  if (!process || !IsWow64Process(process.get(), &wow64)) return false;
  return !wow64;
}

Result<std::unique_ptr<StartedProgram>> Win32WindowSystem::StartProgram(const ProgramStart& start) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWDEFAULT;
  if (start.position) {
    startup.dwFlags |= STARTF_USEPOSITION;
    startup.dwX = static_cast<DWORD>(start.position->x);
    startup.dwY = static_cast<DWORD>(start.position->y);
  }
  if (start.size) {
    startup.dwFlags |= STARTF_USESIZE;
    startup.dwXSize = static_cast<DWORD>(start.size->x);
    startup.dwYSize = static_cast<DWORD>(start.size->y);
  }
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> commandLine(start.commandLine.begin(), start.commandLine.end());
  commandLine.push_back(L'\0');
  const wchar_t* folder =
      start.workingDirectory.empty() ? nullptr : reinterpret_cast<const wchar_t*>(start.workingDirectory.c_str());
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, folder,
                      &startup, &info)) {
    return KOBU_WIN32_FAILURE("CreateProcessW");
  }
  return std::unique_ptr<StartedProgram>(std::make_unique<Win32StartedProgram>(info));
}

}  // namespace kobu::platform::win32
