#include "platform/power.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {

namespace {

using win32::UniqueHandle;
using win32::UniqueModule;

using SetSystemPowerStateFunction = BOOL(WINAPI*)(BOOL, BOOL);
using SetSuspendStateFunction = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);

class Win32PowerControl final : public PowerControl {
 public:
  Status EnableShutdownPrivilege() override {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
      return KOBU_WIN32_FAILURE("OpenProcessToken");
    UniqueHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
      return KOBU_WIN32_FAILURE("LookupPrivilegeValueW");
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr))
      return KOBU_WIN32_FAILURE("AdjustTokenPrivileges");
    return {};
  }

  Status Suspend(bool standby, bool force) override {
    // The kernel call where the system still has it, else the power profile's.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (auto setState = reinterpret_cast<SetSystemPowerStateFunction>(
            kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, "SetSystemPowerState")) : nullptr)) {
      if (!setState(standby ? TRUE : FALSE, force ? TRUE : FALSE)) return KOBU_WIN32_FAILURE("SetSystemPowerState");
      return {};
    }
    UniqueModule profile(LoadLibraryW(L"powrprof.dll"));
    auto suspend = reinterpret_cast<SetSuspendStateFunction>(
        profile ? reinterpret_cast<void*>(GetProcAddress(profile.get(), "SetSuspendState")) : nullptr);
    if (!suspend) return KOBU_WIN32_FAILURE("SetSuspendState");
    if (!suspend(standby ? FALSE : TRUE, force ? TRUE : FALSE, FALSE)) return KOBU_WIN32_FAILURE("SetSuspendState");
    return {};
  }

  // Posted, not sent: a hung top-level window must not hold the script up.
  Status SetMonitorPower(int level) override { return Broadcast(SC_MONITORPOWER, static_cast<LPARAM>(level)); }
  Status StartScreenSaver() override { return Broadcast(SC_SCREENSAVE, 0); }

  Status KeepDisplayOn() override {
    if (SetThreadExecutionState(ES_DISPLAY_REQUIRED) == 0) return KOBU_WIN32_FAILURE("SetThreadExecutionState");
    return {};
  }

  Status ExitSystem(std::uint32_t flags) override {
    if (!ExitWindowsEx(flags, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED))
      return KOBU_WIN32_FAILURE("ExitWindowsEx");
    return {};
  }

 private:
  static Status Broadcast(WPARAM command, LPARAM parameter) {
    if (!PostMessageW(HWND_BROADCAST, WM_SYSCOMMAND, command, parameter)) return KOBU_WIN32_FAILURE("PostMessageW");
    return {};
  }
};

}  // namespace

std::unique_ptr<PowerControl> SystemPowerControl() { return std::make_unique<Win32PowerControl>(); }

}  // namespace kobu::platform
