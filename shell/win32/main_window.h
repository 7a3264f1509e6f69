#pragma once
// TFOya: the main window and the shell around the engine. It reads the command
// line and the settings, applies the instance rules, owns the engine, the stop
// window and the log window, registers the global hot keys and the tray icon,
// and runs scripts. Its member functions live in one file per concern:
// main_window.cpp (window, buttons, menus, keys), main_window_start.cpp (start
// and close), main_window_run.cpp (runs, hot keys), main_window_tray.cpp,
// main_window_files.cpp (dialogs, dropped files, external programs).

#include <windows.h>
// <windows.h> first: the headers below need its types
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/program_text.h"
#include "platform/win32/unique_handle.h"
#include "shell/command_line.h"
#include "shell/hot_keys.h"
#include "shell/run_control.h"
#include "shell/settings_file.h"
#include "shell/win32/gui_host.h"
#include "shell/win32/log_window.h"
#include "shell/win32/startup_trace.h"
#include "shell/win32/stop_window.h"

namespace kobu {
class TUScript;
}

namespace kobu::gui {

struct GuiEnvironment {
  HINSTANCE instance = nullptr;
  std::vector<std::u16string> arguments;  // after the program name
  std::u16string executablePath;
  // Test mode (KOBU_SETTINGS_DIR): the settings, the log file and the
  // application-data fallback all live in this folder.
  std::u16string settingsDirectory;
  StartupTrace* trace = nullptr;  // phase marks for the start-up benchmark
};

class MainWindow {
 public:
  explicit MainWindow(GuiEnvironment environment);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creation and first show; false when the process has nothing more to do
  // (refused, handed over, bad switch). ExitCode() then tells the status.
  bool Start();
  int RunMessageLoop();
  int ExitCode() const { return exitCode_; }

 private:
  // ---- main_window.cpp
  bool CreateMainWindow();
  void CreateButtons();
  void BuildMenus();
  void ApplyCaptions();
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool PreTranslate(MSG& message);
  void OnCommand(UINT id);
  void DrawButton(const DRAWITEMSTRUCT& item);
  void ShowToolsMenu(POINT screen);
  void ShowNotAvailableTip(HMENU menu, UINT item);
  void OnSystemCommand(WPARAM command);
  // Buttons, hints and menus, made once (CreateMainWindow, or on first use).
  void EnsureChrome();
  HWND Button(int index);
  void EnableButton(int index, bool enabled);
  bool ButtonEnabled(int index);
  std::u16string_view Msg(MsgId id) const { return Message(id, language_); }

  // ---- main_window_start.cpp
  void ReadCommandLine();
  void ChooseSettingsLocation();
  void WriteDefaultsAndPlace();
  void EquipEngineFromSettings();
  bool FirstShow();
  bool HandOverOrBecomeInteractive();
  bool ApplyInstanceRule();
  void LoadHotKeys();
  void OnPlayAtStart();
  void OnOpenFromOther(WPARAM startMode);
  void CloseWork();
  void CloseTimeWork();  // stop request, mutex, hot keys, place and tray state saved
  void ReadStopHotKey();
  void RestoreAfterRelaunch();
  void KeepOnDesktop(HWND window, int left, int top);

 public:
  // ---- main_window_start.cpp: shared with the other files
  bool SelectScript(const std::u16string& selection, bool fromCurrentDirectory, bool crSeparated);
  void ShellError(std::u16string_view text);

 private:
  // ---- main_window_run.cpp
  void RunScript();
  void SetRunState(RunState kind);
  void ShowStopWindowFor(RunState state);
  void RequestStop();
  void OnHotKey(int id);
  bool RegisterShellHotKey(int id, const HotKeyChoice& choice);
  void UnregisterShellHotKey(int id);
  void Settle();
  void OnReExecute(WPARAM runAgain);
  void Mark(const char* phase) {
    if (environment_.trace) environment_.trace->Mark(phase);
  }

  // ---- main_window_tray.cpp
  void ToggleTray();
  void IntoTray();
  void OutOfTray();
  void OnTrayNotify(LPARAM mouseMessage);

  // ---- main_window_files.cpp
  void OnLoad();
  void OnSave();
  void OnDropFiles(HDROP drop);
  void StartExternal(std::u16string_view program, std::u16string_view arguments);

  GuiEnvironment environment_;
  Language language_ = Language::English;
  HWND window_ = nullptr;
  platform::win32::UniqueFont font_;
  platform::win32::UniqueMenu toolsMenu_;
  HMENU launchSubmenu_ = nullptr;
  HWND tooltip_ = nullptr;
  bool chromeMade_ = false;
  HWND foregroundAtStart_ = nullptr;

  // Command line and selection.
  int StartMode = kStartInteractive;
  std::u16string ScriptArgText;
  std::u16string SecondArg;
  std::u16string ScriptPath;
  std::u16string ScriptSpec;
  std::vector<std::u16string> ScriptParams;
  std::int32_t RepeatCount = 0;
  std::vector<std::u16string> ScriptBuffer;
  std::u16string ExeDir;
  std::u16string mainCaption_ = u"KOBU Pro";

  // Settings and state.
  std::unique_ptr<SettingsFile> settings_;
  bool firstStart_ = false;
  bool InTray = false;
  bool MenuShowing = false;
  bool PlayOnWatchTick = false;
  bool closing_ = false;
  bool closeAfterRun_ = false;
  bool relaunchRun_ = false;
  platform::win32::UniqueHandle InstanceMutex;
  int exitCode_ = 0;
  HotKeyChoice stopHotKey_ = kStopHotKeyDefault;
  std::u16string defaultFontName_;
  int defaultFontSize_ = 0;
  bool optionsOpen_ = false;

  // The engine and its windows.
  GuiHost host_;
  std::unique_ptr<TUScript> engine_;
  ProgramFileTimes fileTimes_;
  LogWindow log_;
  StopWindow stop_;
};

}  // namespace kobu::gui
