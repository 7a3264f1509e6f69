/*
 * Reports the running Windows version and measures total processor load through the performance
 * data library. QueryOsVersion asks ntdll's RtlGetVersion first and falls back to GetVersionExW.
 * StartCpuLoadMeter loads pdh.dll, opens a query with one total processor time counter, and hands
 * the module, query and counter to a PdhMeter. The meter looks up its pdh functions by name on
 * every call, and each Sample reads the load since the previous collection.
 */
#include "platform/system_info.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {

namespace {

using win32::UniqueModule;

// RtlGetVersion answers the real version; GetVersionExW answers what the
// manifest of the executable declares it supports.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// pdh.dll is loaded when the first measurement starts, as the functions of
// the performance library are not needed by anything else.
using PdhOpenQueryFunction = LONG(WINAPI*)(LPCWSTR, DWORD_PTR, HANDLE*);
using PdhAddCounterFunction = LONG(WINAPI*)(HANDLE, LPCWSTR, DWORD_PTR, HANDLE*);
using PdhCollectQueryDataFunction = LONG(WINAPI*)(HANDLE);
using PdhCloseQueryFunction = LONG(WINAPI*)(HANDLE);
// The layout the formatted-value call writes into: a status, then the double.
struct PdhValue {
  DWORD status;
  double value;  // PDH_FMT_DOUBLE: the union's double member, 8-aligned
};
using PdhGetFormattedCounterValueFunction = LONG(WINAPI*)(HANDLE, DWORD, DWORD*, PdhValue*);
constexpr DWORD kPdhFormatDouble = 0x00000200;

class PdhMeter final : public CpuLoadMeter {
 public:
  PdhMeter(UniqueModule library, HANDLE query, HANDLE counter)
      : library_(std::move(library)), query_(query), counter_(counter) {}
  ~PdhMeter() override {
    // The query is closed in the destructor body, before library_ is destroyed with the other
    // members and the DLL is released.
    if (auto close = Function<PdhCloseQueryFunction>("PdhCloseQuery")) close(query_);
  }
  PdhMeter(const PdhMeter&) = delete;
  PdhMeter& operator=(const PdhMeter&) = delete;

  // The functions are looked up again on each call; a missing one is reported as a GetProcAddress
  // failure.
  Result<double> Sample() override {
    auto collect = Function<PdhCollectQueryDataFunction>("PdhCollectQueryData");
    auto format = Function<PdhGetFormattedCounterValueFunction>("PdhGetFormattedCounterValue");
    if (!collect || !format) return KOBU_WIN32_FAILURE("GetProcAddress");
    if (const LONG status = collect(query_); status != 0) return KOBU_FAILURE("PdhCollectQueryData", status);
    PdhValue value{};
    if (const LONG status = format(counter_, kPdhFormatDouble, nullptr, &value); status != 0)
      return KOBU_FAILURE("PdhGetFormattedCounterValue", status);
    return value.value;
  }

  template <typename F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_.get(), name)));
  }

 private:
  UniqueModule library_;
  HANDLE query_;
  HANDLE counter_;
};

}  // namespace

OsVersion QueryOsVersion() {
  OsVersion version;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
      ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")) : nullptr);
  if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
    // The size field is set again before the fallback call reads it.
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
  }
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  version.platformId = info.dwPlatformId;
  // A product type of 0, the zeroed start value, also counts as a workstation.
  version.workstation = info.wProductType == VER_NT_WORKSTATION || info.wProductType == 0;
  BOOL wow64 = FALSE;
  // True only when IsWow64Process succeeds and reports that the process runs under WOW64.
  version.is64Bit = IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
  return version;
}

Result<std::unique_ptr<CpuLoadMeter>> StartCpuLoadMeter() {
  UniqueModule library(LoadLibraryW(L"pdh.dll"));
  if (!library) return KOBU_WIN32_FAILURE("LoadLibraryW");
  auto open =
      reinterpret_cast<PdhOpenQueryFunction>(reinterpret_cast<void*>(GetProcAddress(library.get(), "PdhOpenQueryW")));
  auto add =
      reinterpret_cast<PdhAddCounterFunction>(reinterpret_cast<void*>(GetProcAddress(library.get(), "PdhAddCounterW")));
  auto close =
      reinterpret_cast<PdhCloseQueryFunction>(reinterpret_cast<void*>(GetProcAddress(library.get(), "PdhCloseQuery")));
  // On these early returns, library frees pdh.dll as it goes out of scope.
  if (!open || !add || !close) return KOBU_WIN32_FAILURE("GetProcAddress");
  HANDLE query = nullptr;
  if (const LONG status = open(nullptr, 0, &query); status != 0) return KOBU_FAILURE("PdhOpenQueryW", status);
  HANDLE counter = nullptr;
  if (const LONG status = add(query, L"\\Processor(_Total)\\% Processor Time", 0, &counter); status != 0) {
    // No meter owns the query yet, so it is closed here.
    close(query);
    return KOBU_FAILURE("PdhAddCounterW", status);
  }
  // From here the meter owns the module and the query, and releases both when it is destroyed.
  auto meter = std::make_unique<PdhMeter>(std::move(library), query, counter);
  // The first collection only sets the base that the next one is measured against.
  auto first = meter->Function<PdhCollectQueryDataFunction>("PdhCollectQueryData");
  if (first) first(query);
  return std::unique_ptr<CpuLoadMeter>(std::move(meter));
}

}  // namespace kobu::platform
