/*
 * Plays sound files through the media player's string commands, rings the default beep or a
 * console bell, lists the user's sound scheme from the registry, and reads and sets file access
 * and write times as 64-bit FILETIME tick counts. Win32Sound keeps one media device open under a
 * single alias: Play closes the previous device, then opens and plays the new file; Playing asks
 * for its mode; Close, which the destructor also runs, releases it. Every media command goes
 * through Send, which loads winmm.dll on first use.
 */
#include "platform/sound.h"

#include <windows.h>
// <windows.h> first: the media player's header needs its types.
#include <mmsystem.h>

#include "platform/files.h"
#include "platform/system_folders.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {

namespace {

using win32::UniqueHandle;
using win32::UniqueRegistryKey;

// The media player's device, one for the program (a new sound replaces the last).
constexpr wchar_t kAlias[] = L"KOBU_SOUND";
// Buffer size, in characters, for one registry subkey name in SubkeyNames.
constexpr DWORD kRegistryNameLength = 256;

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }
// Reads up to the terminating zero; the cast relies on wchar_t being 16 bits on Windows.
std::u16string Text16(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// Joins the two 32-bit halves into one count: high 1 and low 2 give 4294967298.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}
FILETIME FileTime(std::int64_t ticks) {
  const auto value = static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Write access is requested because WriteTimes uses the same handle for SetFileTime; a failed open
// becomes an empty handle.
UniqueHandle OpenForTimes(std::u16string_view path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// The subkey names of an open key, in the registry's order.
std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kRegistryNameLength];
    DWORD length = kRegistryNameLength;
    const LONG status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name longer than the buffer skips that index, and enumeration goes on with the next one.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

UniqueRegistryKey OpenKey(HKEY parent, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return UniqueRegistryKey();
  return UniqueRegistryKey(key);
}

// The default value of a key as text ("" when it has none).
std::u16string DefaultText(HKEY parent, const std::wstring& path) {
  wchar_t value[MAX_PATH * 2] = {};
  // One character is held back so the buffer always keeps a terminating zero: 520 characters leave
  // 1038 bytes for the value.
  DWORD bytes = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(parent, path.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                   &bytes) != ERROR_SUCCESS) {
    return {};
  }
  return Text16(value);
}

class Win32Sound final : public SoundSystem {
 public:
  ~Win32Sound() override { Close(); }

  Status Play(std::u16string_view file) override {
    // Closing first frees the alias, so it names only the new file.
    Close();
    if (Status opened = Mci(L"open \"" + Wide(file) + L"\" alias " + kAlias); !opened) return opened;
    // Set only after a successful open, so Close never sends close for a device that isn't open; a
    // failed play leaves the device open until the next Close.
    open_ = true;
    return Mci(std::wstring(L"play ") + kAlias);
  }

  bool Playing() override {
    if (!open_) return false;
    wchar_t mode[64] = {};
    const std::wstring command = std::wstring(L"status ") + kAlias + L" mode";
    // Any media error, including a missing device, reads as not playing.
    if (Send(command, mode, 64) != 0) return false;
    return lstrcmpiW(mode, L"playing") == 0;
  }

  void Close() override {
    if (!open_) return;
    // Cleared before the command is sent, so a failed close is not retried.
    open_ = false;
    (void)Mci(std::wstring(L"close ") + kAlias);
  }

  void DefaultBeep() override { MessageBeep(MB_OK); }

  // In a hidden console of its own: the bell must not land in our standard
  // output when that is a file or a pipe.
  void ConsoleBell() override {
    // Held in a writable string because CreateProcessW may modify its command line.
    std::wstring commandLine = L"cmd.exe /c echo \a";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &started)) {
      return;
    }
    // Not waited for: it ends by itself, and the caller keeps its messages flowing.
    UniqueHandle process(started.hProcess);
    // Both handles close at the end of the scope; the process keeps running.
    UniqueHandle thread(started.hThread);
  }

  std::vector<SchemeSound> SchemeSounds() override {
    std::vector<SchemeSound> sounds;
    // Each application key holds one subkey per event, and that event's .Current subkey has a
    // default value naming the sound file.
    UniqueRegistryKey apps = OpenKey(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps");
    if (!apps) return sounds;
    for (const std::wstring& application : SubkeyNames(apps.get())) {
      UniqueRegistryKey events = OpenKey(apps.get(), application);
      if (!events) continue;
      for (const std::wstring& event : SubkeyNames(events.get())) {
        SchemeSound sound;
        sound.application.assign(application.begin(), application.end());
        sound.event.assign(event.begin(), event.end());
        // An event with no .Current subkey, or no default value there, gets an empty file.
        sound.file = DefaultText(events.get(), event + L"\\.Current");
        sounds.push_back(std::move(sound));
      }
    }
    return sounds;
  }

  bool FileExists(std::u16string_view path) override { return platform::FileExists(path); }
  std::u16string WindowsDirectory() override { return platform::WindowsDirectory(); }

  std::optional<SoundFileTimes> ReadTimes(std::u16string_view path) override {
    UniqueHandle file = OpenForTimes(path);
    if (!file) return std::nullopt;
    FILETIME access{};
    FILETIME write{};
    if (!GetFileTime(file.get(), nullptr, &access, &write)) return std::nullopt;
    return SoundFileTimes{Ticks(access), Ticks(write)};
  }

  Status WriteTimes(std::u16string_view path, std::int64_t lastAccess, std::optional<std::int64_t> lastWrite) override {
    UniqueHandle file = OpenForTimes(path);
    if (!file) return KOBU_WIN32_FAILURE("CreateFileW");
    const FILETIME access = FileTime(lastAccess);
    // When lastWrite is absent, the null pointer passed below leaves the write time unchanged, and
    // this zero is never used.
    const FILETIME write = FileTime(lastWrite.value_or(0));
    if (!SetFileTime(file.get(), nullptr, &access, lastWrite ? &write : nullptr)) {
      return KOBU_WIN32_FAILURE("SetFileTime");
    }
    return {};
  }

  std::int64_t Now() override {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
  }

 private:
  // The media player's DLL is loaded by the first sound, not at every start.
  MCIERROR Send(const std::wstring& command, wchar_t* answer, UINT answerLength) {
    // A failed lookup leaves send_ null, so the next call tries again; the library is loaded only
    // when it is not already loaded.
    if (!send_) {
      if (!media_.valid()) media_ = win32::LoadSystemLibrary(L"winmm.dll");
      send_ = win32::SystemFunction<decltype(mciSendStringW)>(media_, "mciSendStringW");
      if (!send_) return MCIERR_DRIVER;
    }
    return send_(command.c_str(), answer, answerLength, nullptr);
  }

  Status Mci(const std::wstring& command) {
    const MCIERROR error = Send(command, nullptr, 0);
    if (error != 0) return KOBU_FAILURE("mciSendStringW", static_cast<std::uint32_t>(error));
    return {};
  }

  win32::UniqueModule media_;
  decltype(mciSendStringW)* send_ = nullptr;
  // True from a successful open in Play until the next Close.
  bool open_ = false;
};

}  // namespace

std::unique_ptr<SoundSystem> SystemSound() { return std::make_unique<Win32Sound>(); }

}  // namespace kobu::platform
