/*
 * Handles the file actions of the main window: the load dialog, saving the script buffer, dropped
 * files and helper programs started from the executable's folder. Loading and dropping both go
 * through SelectScript, and a successful drop runs the script at once. Load and save do nothing
 * while the stop window reports a run.
 */
#include <windows.h>
// <windows.h> first: the headers below need its types
#include <commdlg.h>
#include <shellapi.h>

#include "engine/text_file.h"
#include "engine/text_util.h"
#include "platform/files.h"
#include "platform/win32/system_library.h"
#include "shell/script_selection.h"
#include "shell/win32/main_window.h"
#include "shell/win32/open_script_dialog.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

// Indices in the button order of main_window.cpp: save is 1, play is 2.
constexpr int kSaveButton = 1;
constexpr int kPlayButton = 2;
// "KBScript Files (*.KBS)|*.KBS" in the dialogs' form.
constexpr wchar_t kScriptFilter[] = L"KBScript Files (*.KBS)\0*.KBS\0";

// Compares the case-folded text from the file name's last dot, so "a.KbS" passes and "a.kbs.txt"
// fails. Dots in folder names are never seen because only the name part is searched.
bool HasScriptExtension(std::u16string_view path) {
  const std::u16string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string extension(name.substr(dot));
  for (char16_t& c : extension) c = FoldCase(c);
  return extension == u".KBS";
}

// ASCII digits widen one to one into UTF-16.
std::u16string NumberText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

void MainWindow::OnLoad() {
  if (!CanStartRun(stop_.State())) return;
  const std::optional<OpenScriptChoice> choice = ShowOpenScriptDialog(window_, language_);
  if (!choice) return;
  std::u16string selection = choice->path;
  // A repeat count of 3 adds " -R3" to the selection text handed to SelectScript; a count of 1
  // adds nothing.
  if (choice->repeatCount > 1) selection += u" -R" + NumberText(choice->repeatCount);
  if (SelectScript(selection, false, false)) {
    EnableButton(kPlayButton, true);
    EnableButton(kSaveButton, false);
  }
}

void MainWindow::OnSave() {
  // The enabled check also stops the S key from saving while the button is off.
  if (!CanStartRun(stop_.State()) || !ButtonEnabled(kSaveButton)) return;
  if (ScriptBuffer.empty()) {
    ShellError(Msg(MsgId::ShellNoValidData));
    return;
  }
  wchar_t file[MAX_PATH * 4] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = kScriptFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = static_cast<DWORD>(std::size(file));
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  // GetSaveFileNameW is looked up at run time; a missing function or a cancelled dialog returns
  // silently.
  const platform::win32::UniqueModule dialogs = platform::win32::LoadSystemLibrary(L"comdlg32.dll");
  auto* const save = platform::win32::SystemFunction<decltype(GetSaveFileNameW)>(dialogs, "GetSaveFileNameW");
  if (!save || !save(&dialog)) return;
  std::u16string path = U16(file);
  // Any other or missing extension is replaced through ChangeExtension.
  if (!HasScriptExtension(path)) path = ChangeExtension(path, u".KBS");
  if (platform::FileExists(path)) {
    const std::u16string question(Msg(MsgId::ShellReplaceFile));
    if (MessageBoxW(window_, W(question), W(mainCaption_), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  if (!SaveTextFile(path, ScriptBuffer, TextEncoding::Ansi, language_)) {
    ShellError(std::u16string(Msg(MsgId::ShellStartFailed)) + path);
    return;
  }
  // The saved file becomes the current script and the window caption.
  ScriptPath = path;
  mainCaption_ = std::u16string(FileNameOf(path));
  SetWindowTextW(window_, W(mainCaption_));
}

void MainWindow::OnDropFiles(HDROP drop) {
  // Only the first dropped file is used. The length query excludes the terminator, so the buffer
  // gets one extra character, which the resize removes. DragFinish releases the drop before any
  // early return.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::u16string path(length + 1, u'\0');
  DragQueryFileW(drop, 0, reinterpret_cast<wchar_t*>(path.data()), length + 1);
  path.resize(length);
  DragFinish(drop);
  if (!HasScriptExtension(path)) {
    ShellError(Msg(MsgId::ShellNotKobuFile));
    return;
  }
  if (SelectScript(path, false, false)) RunScript();
}

void MainWindow::StartExternal(std::u16string_view program, std::u16string_view arguments) {
  const std::u16string path = ExeDir + std::u16string(program);
  const std::u16string parameters(arguments);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(window_, nullptr, W(path), parameters.empty() ? nullptr : W(parameters), nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success; 32 and below are error codes.
  if (result <= 32) ShellError(std::u16string(Msg(MsgId::ShellStartFailed)) + path);
}

}  // namespace kobu::gui
