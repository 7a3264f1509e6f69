/*
 * Runs scripts and reacts while they run. RunScript hides the main window behind the stop window,
 * registers the stop hot key, plays through PlayScript and then returns everything to idle. Hot
 * keys are mapped to actions by the current run state. OnReExecute stores window and log state in
 * the settings and a file, starts a new process and exits; RestoreAfterRelaunch reads that state
 * back in the new process.
 */
#include <deque>
#include <exception>
#include <optional>

#include "engine/engine.h"
#include "engine/text_file.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/command_line.h"
#include "shell/relaunch_state.h"
#include "shell/script_play.h"
#include "shell/script_selection.h"
#include "shell/win32/main_window.h"
#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

constexpr int kPlayButton = 2;

// The high bit of GetAsyncKeyState means the key is down right now.
bool KeyIsDown(std::uint32_t key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; }

}  // namespace

// Unregistering first lets the same id take a new key choice. Returns false when another program
// already holds the key.
bool MainWindow::RegisterShellHotKey(int id, const HotKeyChoice& choice) {
  UnregisterHotKey(window_, id);
  // A key that another program holds is simply not active.
  return RegisterHotKey(window_, id, HotKeyModifierBits(choice), HotKeyVirtualKey(choice)) != FALSE;
}

void MainWindow::UnregisterShellHotKey(int id) {
  if (window_) UnregisterHotKey(window_, id);
}

void MainWindow::RunScript() {
  if (!CanStartRun(stop_.State())) return;
  PlayOnWatchTick = false;
  SetRunState(RunState::Running);
  // The stop hot key is registered only for the length of a run and released at its end.
  RegisterShellHotKey(kHotKeyStop, stopHotKey_);
  ScriptPlay play;
  play.ScriptPath = ScriptPath;
  play.ScriptParams = ScriptParams;
  play.RepeatCount = RepeatCount;
  play.showMessage = [this](std::u16string_view text) { ShellError(text); };
  Mark("run begins");
  try {
    const ScriptPlayResult result = PlayScript(*engine_, play, fileTimes_);
    // A command-line run ends with the script's exit code; one that failed
    // says so even without EXITEXIT.
    if (StartMode == kStartRunOnce) {
      // Exit code 5 gives 5; exit code 0 with a failure or a failed assembly gives 1; otherwise 0.
      exitCode_ = result.exitCode != 0 ? result.exitCode : ((result.failed || !result.assembled) ? 1 : 0);
    }
  } catch (const std::exception& error) {
    host_.ShowMessage(std::u16string(Msg(MsgId::ShellPlayException)) + platform::Utf8ToWide(error.what()),
                      engine_->ApplicationTitle);
    if (StartMode == kStartRunOnce) exitCode_ = 1;
  }
  Mark("run ended");
  // Eleven rounds of 20 ms with message pumping, about 220 ms, before the main window comes back.
  Settle();
  Mark("settled");
  SetRunState(RunState::Idle);
  UnregisterShellHotKey(kHotKeyStop);
  EnableButton(kPlayButton, true);
  // The close is posted, so it runs from the message loop after this call has fully unwound.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    PostMessageW(window_, WM_CLOSE, 0, 0);
  }
}

void MainWindow::Settle() {
  for (int round = 0; round < 11; ++round) {
    Sleep(20);
    host_.ProcessMessages();
  }
}

// A command-line run never shows the main window; the stop window passes through Running, then
// Idle at the end. Otherwise Idle shows the main window unless it is in the tray or closing, and
// every other state hides it behind the stop window.
void MainWindow::SetRunState(RunState kind) {
  if (StartMode == kStartRunOnce) {
    stop_.SetState(RunState::Running);
    if (kind == RunState::Idle) stop_.SetState(RunState::Idle);
    return;
  }
  if (kind == RunState::Idle) {
    if (StartMode == kStartRecord) return;
    if (!InTray && !closing_) {
      ShowWindow(window_, SW_SHOWNORMAL);
      if (ButtonEnabled(kPlayButton)) SetFocus(Button(kPlayButton));
    }
    stop_.HideIdle();
    engine_->Paused = false;
    return;
  }
  if (kind == RunState::Recording) {
    // Button 1 is save.
    EnableButton(1, true);
    EnableButton(kPlayButton, true);
  }
  ShowWindow(window_, SW_HIDE);
  ShowStopWindowFor(kind);
}

void MainWindow::ShowStopWindowFor(RunState state) {
  RECT frame{};
  GetWindowRect(window_, &frame);
  std::u16string caption = mainCaption_;
  if (state == RunState::Recording) caption = std::u16string(Msg(MsgId::ShellRecordingCaption));
  if (state == RunState::Paused) caption = std::u16string(Msg(MsgId::ShellPauseCaption)) + mainCaption_;
  // A recording stays in front unless the NotActive setting's first piece is one.
  const bool keepInFront =
      state == RunState::Recording && !FirstPieceIsOne(settings_->ReadSetting(SettingId::NotActive));
  stop_.ShowFor(state, caption, POINT{frame.left, frame.top}, keepInFront);
  // Paused follows the state shown, so showing Running again clears it.
  engine_->Paused = state == RunState::Paused;
}

void MainWindow::RequestStop() {
  // The recorder is not part of this build: the button only stops runs.
  if (engine_ && stop_.State() != RunState::Idle) engine_->StopLevel = 1;
}

void MainWindow::OnHotKey(int id) {
  // Button 3 is record; its state is passed to HotKeyDispatch.
  switch (HotKeyDispatch(id, stop_.State(), ButtonEnabled(3))) {
    case HotKeyAction::RequestStop: {
      const StopPress press = StopHotKeyPress(engine_->StopLevel);
      if (press.bringToFront) {
        SetForegroundWindow(window_);
        if (IsWindowVisible(stop_.handle())) SetForegroundWindow(stop_.handle());
      }
      engine_->StopLevel = press.stopLevel;
      return;
    }
    case HotKeyAction::Pause:
      ShowStopWindowFor(RunState::Paused);
      return;
    case HotKeyAction::Resume:
      ShowStopWindowFor(RunState::Running);
      return;
    case HotKeyAction::Play: {
      KeyStateAccess keys;
      keys.isDown = KeyIsDown;
      keys.sleep = [this](unsigned milliseconds) {
        Sleep(milliseconds);
        host_.ProcessMessages();
      };
      // Waits, pumping messages, until the keys of the play hot key are up, and only then starts
      // the run.
      WaitHotKeyRelease(settings_->ReadSetting(SettingId::PlayHotKey), kPlayHotKeyDefault, keys);
      if (ButtonEnabled(kPlayButton)) RunScript();
      return;
    }
    case HotKeyAction::ToggleTray:
      ToggleTray();
      return;
    case HotKeyAction::EndRecording:
    case HotKeyAction::Record:
    case HotKeyAction::LaunchMenu:
    case HotKeyAction::Ignore:
      return;
  }
}

// CloseTimeWork runs before the process starts, and the state is written only when a new process
// will follow.
void MainWindow::OnReExecute(WPARAM runAgain) {
  // Saved state first, then the new process; this one ends at once after it.
  RelaunchState state;
  state.runAgain = runAgain != 0;
  if (log_.handle()) {
    RECT place{};
    GetWindowRect(log_.handle(), &place);
    state.logLeft = place.left;
    state.logTop = place.top;
    state.logWidth = place.right - place.left;
    state.logHeight = place.bottom - place.top;
    state.logCaption = WindowText(log_.handle());
  }
  state.ScriptSpec = ScriptSpec;
  const int startMode = StartMode;
  CloseTimeWork();
  // A command-line run asked not to run again simply exits, with no saved state and no new
  // process.
  if (!(startMode == kStartRunOnce && runAgain == 0)) {
    settings_->WriteSetting(SettingId::ComReFile, FormatRelaunchState(state));
    const std::u16string folder(FolderOf(settings_->CurrentFile()));
    if (log_.Visible() && !log_.Lines().empty()) {
      const std::vector<std::u16string> lines(log_.Lines().begin(), log_.Lines().end());
      // Errors are ignored: the log window then starts empty.
      static_cast<void>(
          SaveTextFile(folder + u"\\" + std::u16string(kRelaunchLogFile), lines, TextEncoding::Ansi, language_));
    }
    ShowWindow(window_, SW_HIDE);
    ShowWindow(stop_.handle(), SW_HIDE);
    std::u16string commandLine = RelaunchCommandLine(environment_.executablePath, startMode);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(W(environment_.executablePath), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                       FALSE, 0, nullptr, nullptr, &startup, &process)) {
      // Both handles are closed at once; the new process is not waited for.
      const platform::win32::UniqueHandle thread(process.hThread);
      const platform::win32::UniqueHandle started(process.hProcess);
    }
  }
  // ExitProcess never returns to the message loop, which is why CloseTimeWork ran first.
  ExitProcess(0);
}

void MainWindow::RestoreAfterRelaunch() {
  const std::optional<RelaunchState> state = ParseRelaunchState(settings_->ReadSetting(SettingId::ComReFile));
  if (!state) return;
  // Erased before it is applied: a crash during the restore must not repeat it.
  settings_->EraseSettingSection(kSectionExtra);
  relaunchRun_ = state->runAgain;
  if (SelectScript(state->ScriptSpec, false, false)) {
    EnableButton(kPlayButton, true);
    EnableButton(1, false);
  }
  const std::u16string logFile =
      std::u16string(FolderOf(settings_->CurrentFile())) + u"\\" + std::u16string(kRelaunchLogFile);
  std::vector<std::u16string> lines;
  TextEncoding encoding{};
  // The log is restored only when its file loads. The file is deleted below in either case, so it
  // is used at most once.
  if (platform::FileExists(logFile) && LoadTextFile(logFile, lines, encoding)) {
    log_.PlaceAt(state->logLeft, state->logTop, state->logWidth, state->logHeight);
    if (!defaultFontName_.empty()) log_.SetFont(defaultFontName_, defaultFontSize_);
    log_.SetLines(std::deque<std::u16string>(lines.begin(), lines.end()));
    SetWindowTextW(log_.handle(), W(state->logCaption));
    ShowWindow(log_.handle(), SW_SHOWNOACTIVATE);
    log_.ScrollToEnd();
  }
  if (platform::FileExists(logFile)) DeleteFileW(W(logFile));
  // Hands the foreground back to the window that was active when this process started.
  if (foregroundAtStart_) SetForegroundWindow(foregroundAtStart_);
}

}  // namespace kobu::gui
