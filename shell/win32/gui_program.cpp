#include "shell/win32/gui_program.h"

#include <windows.h>
// <windows.h> first: the headers below need its types
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "platform/system_folders.h"
#include "shell/command_line.h"
#include "shell/win32/main_window.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

// Test mode: end-to-end tests point this at a folder of their own, which then
// holds the settings file, its application-data fallback and the log file.
constexpr wchar_t kSettingsDirectoryVariable[] = L"KOBU_SETTINGS_DIR";

std::u16string EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return {};
  std::u16string value = U16(buffer);
  while (!value.empty() && (value.back() == u'\\' || value.back() == u'/')) value.pop_back();
  return value;
}

}  // namespace

int RunGuiProgram(HINSTANCE instance) {
  StartupTrace trace;
  trace.Mark("wWinMain");
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  // Script dialogs and COM objects of a run live on this thread.
  const HRESULT com = OleInitialize(nullptr);
  trace.Mark("common controls and OLE");

  GuiEnvironment environment;
  environment.instance = instance;
  std::vector<std::u16string> arguments = SplitCommandLine(U16(GetCommandLineW()));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  environment.arguments = std::move(arguments);
  environment.executablePath = platform::ExecutablePath();
  environment.settingsDirectory = EnvironmentValue(kSettingsDirectoryVariable);
  environment.trace = &trace;

  int status = 0;
  {
    MainWindow main(std::move(environment));
    status = main.Start() ? main.RunMessageLoop() : main.ExitCode();
  }
  if (SUCCEEDED(com)) OleUninitialize();
  trace.Mark("closed");
  trace.Write();
  return status;
}

}  // namespace kobu::gui
