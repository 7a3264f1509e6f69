/*
 * Brings the main window of the GUI program up and takes it down again. Start runs in a fixed
 * order: command line, settings location, main window, engine, stop and log windows, host hookup,
 * then placement and first show, and each later step uses the engine and settings objects made
 * before it. FirstShow either hands the script to an instance already running, found by window
 * class and title and reached through the SetFile setting and MsgOpenFromOther, or applies the
 * single-instance rule through two named mutexes. Work that needs the message loop is posted as
 * private messages, and closing saves position and tray state back to settings.
 */
#include <windows.h>
// <windows.h> first: the headers below need its types
#include <shellapi.h>

#include <exception>

#include "builtins/sound_state.h"
#include "engine/engine.h"
#include "engine/text_util.h"
#include "engine/variables.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/stack_thread.h"
#include "shell/engine_setup.h"
#include "shell/instance_rule.h"
#include "shell/script_selection.h"
#include "shell/win32/main_window.h"
#include "shell/win32/own_windows.h"
#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

// True when a mutex of that name exists now; the opened handle is closed when mutex leaves scope,
// so the check does not keep the mutex alive.
bool MutexExists(std::u16string_view name) {
  const std::u16string text(name);
  platform::win32::UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, W(text)));
  return mutex.valid();
}

struct InstanceSearch {
  HWND self;
  HWND found = nullptr;
};

// EnumWindows callback: returning FALSE stops the enumeration at the first match, TRUE moves on.
// Our own window and windows of our class whose title is empty or blank are passed over.
BOOL CALLBACK CheckInstanceWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<InstanceSearch*>(data);
  if (window == search->self) return TRUE;
  wchar_t className[64] = {};
  // A class name longer than 63 characters is cut here and so never equals kMainWindowClass.
  GetClassNameW(window, className, 64);
  if (lstrcmpiW(className, kMainWindowClass) != 0) return TRUE;
  if (TrimText(WindowText(window)).empty()) return TRUE;
  search->found = window;
  return FALSE;
}

// The running instance's main window: a top-level window of our class with a
// title, other than `self`, visible or not.
HWND FindRunningInstance(HWND self) {
  InstanceSearch search{self};
  EnumWindows(CheckInstanceWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Joins two setting pieces with a comma, e.g. 10 and 20 give "10,20", the form in which
// WriteDefaultsAndPlace reads the Position setting back.
std::u16string JoinPieces(std::u16string_view first, std::u16string_view second) {
  std::u16string text(first);
  text += u',';
  text += second;
  return text;
}

// std::to_string yields only ASCII digits and a minus sign, so widening each char to char16_t is
// exact: -15 gives u"-15".
std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

MainWindow::MainWindow(GuiEnvironment environment) : environment_(std::move(environment)) {}

MainWindow::~MainWindow() {
  // The engine goes before the windows its host writes to.
  engine_.reset();
  if (window_) DestroyWindow(window_);
}

// Returns false when start-up stops early. Where an error was shown, exitCode_ is 1. ExeDir must
// be set before ChooseSettingsLocation, and the engine, stop and log windows must exist before
// ConnectOwnWindows registers them.
bool MainWindow::Start() {
  language_ = DefaultLanguage();
  // Taken before any window of ours exists, so it still names the window that was in front when
  // the program started.
  foregroundAtStart_ = GetForegroundWindow();
  ReadCommandLine();
  ExeDir = std::u16string(FolderOf(environment_.executablePath)) + u"\\";
  ChooseSettingsLocation();
  if (!CreateMainWindow()) return false;
  Mark("main window");
  engine_ = std::make_unique<TUScript>(host_, language_);
  engine_->ApplicationTitle = u"KOBU";
  EquipEngineFromSettings();
  Mark("engine");
  stop_.Create(environment_.instance, language_ == Language::English, {[this] { RequestStop(); }});
  log_.Create(environment_.instance, Msg(MsgId::ShellLogCaption));
  Mark("stop and log windows");
  ConnectOwnWindows(*engine_, window_, log_.handle(), stop_);
  // The third callback gives the stop window while it is visible and the main window otherwise.
  host_.Attach(
      &log_, [this](MSG& message) { return PreTranslate(message); },
      [this]() -> HWND {
        if (stop_.handle() && IsWindowVisible(stop_.handle())) return stop_.handle();
        return window_;
      },
      window_);
  host_.Watch(engine_.get());
  // Not available yet: said once, and nothing else happens.
  if (const std::optional<std::u16string> unavailable = ParseCommandLine(environment_.arguments).UnavailableSwitch) {
    // Checked only after the engine and windows exist, so ShellError has a title and possibly an
    // owner.
    ShellError(std::u16string(Msg(MsgId::ShellSwitchNotAvailable)) + *unavailable);
    exitCode_ = 1;
    return false;
  }
  WriteDefaultsAndPlace();
  Mark("settings and place");
  const bool shown = FirstShow();
  Mark("first show");
  return shown;
}

// Later steps read these members rather than the raw arguments.
void MainWindow::ReadCommandLine() {
  const CommandLine line = ParseCommandLine(environment_.arguments);
  StartMode = line.StartMode;
  ScriptArgText = line.ScriptArgText;
  SecondArg = line.SecondArg;
}

// With a settings directory given (test mode), both the settings file and the appdata folder live
// under it. Otherwise the settings sit next to the executable. firstStart_ is decided before
// anything is written, so it is true only when no settings file existed.
void MainWindow::ChooseSettingsLocation() {
  const std::u16string exeName(FileNameOf(environment_.executablePath));
  const bool testMode = !environment_.settingsDirectory.empty();
  const std::u16string settingsFolder = testMode ? environment_.settingsDirectory : ExeDir;
  const std::u16string appData =
      testMode ? environment_.settingsDirectory + u"\\appdata" : platform::AppDataFolder(true);
  settings_ = std::make_unique<SettingsFile>(settingsFolder, exeName, appData);
  settings_->SetMessagePump([this] { host_.ProcessMessages(); });
  firstStart_ = !settings_->AnySettingsFileExists();
  // An existing appdata file wins. Otherwise ProbeSettingsWritable checks the settings location,
  // but only for start modes up to kStartRecord other than kStartRunOnce.
  if (platform::FileExists(settings_->AppDataFile())) {
    settings_->SettingsInAppData = true;
  } else if (StartMode <= kStartRecord && StartMode != kStartRunOnce) {
    ProbeSettingsWritable(*settings_);
  }
}

// Places the window from the Position setting, e.g. "120,80" puts it at x 120, y 80. A missing or
// unparsable piece keeps the current coordinate for that axis.
void MainWindow::WriteDefaultsAndPlace() {
  // A run-once start writes no defaults. With NotTaskBar set, it becomes a tool window without
  // WS_EX_APPWINDOW, which keeps it off the taskbar.
  if (StartMode == kStartRunOnce) {
    if (FirstPieceIsOne(settings_->ReadSetting(SettingId::NotTaskBar))) {
      SetWindowLongPtrW(window_, GWL_EXSTYLE,
                        (GetWindowLongPtrW(window_, GWL_EXSTYLE) & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    }
  } else {
    WriteStartDefaults(*settings_, ExeDir, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), language_,
                       firstStart_);
  }
  RECT frame{};
  GetWindowRect(window_, &frame);
  int left = frame.left;
  int top = frame.top;
  const std::vector<std::u16string> pieces = SettingPieces(settings_->ReadSetting(SettingId::Position));
  std::int64_t value = 0;
  if (!pieces.empty() && ParseIntegerLiteral(pieces[0], value)) left = static_cast<int>(value);
  if (pieces.size() > 1 && ParseIntegerLiteral(pieces[1], value)) top = static_cast<int>(value);
  KeepOnDesktop(window_, left, top);
}

// Clamps the corner so at least half the width and height stay on the virtual desktop spanning all
// monitors. Example: width 400 on a desktop from 0 to 1920: left -500 becomes -200, and left 1800
// becomes 1720, so 200 pixels still show.
void MainWindow::KeepOnDesktop(HWND window, int left, int top) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int desktopRight = desktopLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktopBottom = desktopTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (left < desktopLeft - width / 2) left = desktopLeft - width / 2;
  if (left > desktopRight - width / 2) left = desktopRight - width / 2;
  if (top < desktopTop - height / 2) top = desktopTop - height / 2;
  if (top > desktopBottom - height / 2) top = desktopBottom - height / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::EquipEngineFromSettings() {
  // Default setup comes first and the settings fields are set after it. StackBudget keeps one
  // sixteenth of the reserved script stack as headroom, e.g. 16 MiB gives 15 MiB.
  EquipEngine(*engine_, EngineSetup{});
  // The main thread reserves the script stack (linker option of kobu.exe).
  engine_->StackBudget = platform::kScriptStackBytes - platform::kScriptStackBytes / 16;
  // When LogLines parses, values below 1 become 200 and above 32000 become 32000, e.g. 0 gives 200
  // and 50000 gives 32000. When it does not parse, LogLinesSetting is left as the engine had it.
  std::int64_t lines = 200;
  if (ParseIntegerLiteral(TrimText(settings_->ReadSetting(SettingId::LogLines)), lines)) {
    engine_->LogLinesSetting = static_cast<std::int32_t>(lines < 1 ? 200 : (lines > 32000 ? 32000 : lines));
  }
  engine_->LogPathSetting = settings_->ReadSetting(SettingId::LogPath);
  engine_->ErrorSoundSetting = settings_->ReadSetting(SettingId::ErrorSound);
  SoundStateOf(*engine_).beepSetting = FirstPieceIsOne(settings_->ReadSetting(SettingId::Beep));
  engine_->SettingsInAppData = settings_->SettingsInAppData;
  // The log file is named after the program; in test mode it stays in the test's folder.
  engine_->ProgramPath =
      environment_.settingsDirectory.empty()
          ? environment_.executablePath
          : environment_.settingsDirectory + u"\\" + std::u16string(FileNameOf(environment_.executablePath));
  stop_.HiddenInRuns = FirstPieceIsOne(settings_->ReadSetting(SettingId::StopForm));
}

// Returns false when this process must not go on: the script went to a running instance, the
// selection failed, or the instance rule refused the start.
bool MainWindow::FirstShow() {
  // DefaultFont holds a name and a size, e.g. "Arial,10". CutToken takes the name off the front of
  // font and the rest is read as the size. Without a size, the earlier defaultFontSize_ stays.
  std::u16string font = settings_->ReadSetting(SettingId::DefaultFont);
  defaultFontName_ = std::u16string(TrimText(CutToken(font, u",")));
  std::int64_t size = 0;
  if (ParseIntegerLiteral(TrimText(font), size)) defaultFontSize_ = static_cast<int>(size);
  if (!defaultFontName_.empty()) log_.SetFont(defaultFontName_, defaultFontSize_);

  if (StartMode == kStartHandOver || StartMode == kStartLoadOnly) {
    if (!HandOverOrBecomeInteractive()) return false;
  } else if (!ApplyInstanceRule()) {
    return false;
  }
  RestoreAfterRelaunch();
  // Only start modes below kStartRunOnce show the window. The tray and schedule messages posted
  // here are handled once the message loop runs, after the show.
  if (StartMode < kStartRunOnce) {
    LoadHotKeys();
    if (FirstPieceIsOne(settings_->ReadSetting(SettingId::TaskTrayStart))) PostMessageW(window_, MsgIntoTray, 0, 0);
    PostMessageW(window_, MsgLoadSchedule, 0, 0);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
  // The run waits for the message loop, where OnPlayAtStart handles this message.
  if (!ScriptArgText.empty() || relaunchRun_) {
    PostMessageW(window_, MsgPlayAtStart, 0, 0);
  } else if (StartMode == kStartRunOnce) {
    // Nothing to run (a relaunch whose state is gone): an invisible process
    // must not stay behind.
    PostMessageW(window_, WM_CLOSE, 0, 0);
  }
  return true;
}

bool MainWindow::HandOverOrBecomeInteractive() {
  if (!SelectScript(ScriptArgText, true, true)) {
    exitCode_ = 1;
    return false;
  }
  EnableButton(2, true);
  EnableButton(1, false);
  // The selection made the script's folder current: from here on the script
  // is named by its full path, so that selecting it again finds the same file.
  const ScriptSelectionParts parts = SplitScriptSelection(ScriptArgText, true);
  // Example: a.kbs with parameters x and y and repeat count 3 becomes the full path followed by
  // \rx, \ry and \r-R3.
  ScriptArgText = ScriptPath;
  for (const std::u16string& parameter : parts.ScriptParams) ScriptArgText += u"\r" + parameter;
  if (parts.RepeatCount != 0) ScriptArgText += u"\r-R" + Number(parts.RepeatCount);
  // A load-only start keeps the selection but leaves nothing to run at start.
  if (StartMode == kStartLoadOnly) ScriptArgText.clear();
  // When another instance runs, it gets the script path through SetFile and this start mode
  // through the message, and this process ends.
  if (HWND running = FindRunningInstance(window_)) {
    settings_->WriteSetting(SettingId::SetFile, ScriptPath);
    PostMessageW(running, MsgOpenFromOther, static_cast<WPARAM>(StartMode), 0);
    return false;
  }
  StartMode = kStartInteractive;
  return true;
}

// DecideInstance chooses from the start mode, NotMultiplex and which named mutexes exist. A
// created mutex stays in InstanceMutex until CloseTimeWork releases it, so later starts see it
// while this instance lives.
bool MainWindow::ApplyInstanceRule() {
  const int notMultiplex = NotMultiplexValue(settings_->ReadSetting(SettingId::NotMultiplex));
  const InstanceDecision decision =
      DecideInstance(StartMode, notMultiplex, MutexExists(kInstanceMutexA), MutexExists(kInstanceMutexB));
  const auto create = [&](std::u16string_view name) {
    const std::u16string text(name);
    InstanceMutex.reset(CreateMutexW(nullptr, FALSE, W(text)));
  };
  switch (decision.action) {
    case InstanceAction::Start:
      return true;
    case InstanceAction::CreateA:
      create(kInstanceMutexA);
      return true;
    case InstanceAction::CreateB:
      create(kInstanceMutexB);
      return true;
    case InstanceAction::Refuse:
      if (decision.announce) ShellError(Msg(MsgId::ShellMultiplexStart));
      exitCode_ = 1;
      return false;
  }
  return true;
}

// Reads the four hot key settings in table order, passing each row's default to
// ParseHotKeySetting. Only rows with a nonzero id are registered here.
void MainWindow::LoadHotKeys() {
  struct Row {
    SettingId setting;
    HotKeyChoice defaults;
    int id;  // 0: read only (the stop key is registered for runs)
  };
  const Row rows[] = {
      {SettingId::PlayHotKey, kPlayHotKeyDefault, kHotKeyPlay},
      {SettingId::StopHotKey, kStopHotKeyDefault, 0},
      {SettingId::RecHotKey, kRecHotKeyDefault, 0},  // the recorder is not part of this build
      {SettingId::TrayHotKey, kTrayHotKeyDefault, kHotKeyTray},
  };
  for (const Row& row : rows) {
    const std::u16string value = settings_->ReadSetting(row.setting);
    const std::optional<HotKeyChoice> choice = ParseHotKeySetting(value, row.defaults);
    if (!choice) {
      // The keys after a bad one stay unregistered, and the user learns which.
      ShellError(std::u16string(Msg(MsgId::ShellHotKeyInvalid)) + std::u16string(SettingKeyOf(row.setting).key) + u"=" +
                 value);
      return;
    }
    if (row.setting == SettingId::StopHotKey) stopHotKey_ = *choice;
    if (row.id != 0) RegisterShellHotKey(row.id, *choice);
  }
}

// Rereads the stop key before a run. A setting that does not parse falls back to a fixed choice
// instead of failing.
void MainWindow::ReadStopHotKey() {
  stopHotKey_ = ParseHotKeySetting(settings_->ReadSetting(SettingId::StopHotKey), kStopHotKeyDefault)
                    .value_or(HotKeyChoice{2, 1});
}

// Sets ScriptSpec, ScriptPath, the captions, parameters and repeat count from one selection text.
// With fromCurrentDirectory the file name is taken as given; otherwise ResolveFromExeDir handles
// it. Either way it is made absolute from the current directory.
bool MainWindow::SelectScript(const std::u16string& selection, bool fromCurrentDirectory, bool crSeparated) {
  try {
    ScriptSpec = selection;
    const ScriptSelectionParts parts = SplitScriptSelection(selection, crSeparated);
    const std::u16string name = fromCurrentDirectory ? parts.file : ResolveFromExeDir(parts.file, ExeDir);
    ScriptPath = AbsoluteFrom(platform::CurrentDirectory(), name);
    if (!platform::FileExists(ScriptPath)) {
      ShellError(std::u16string(Msg(MsgId::FileNotFound)) + ScriptPath);
      return false;
    }
    // This change of current directory is why later selections of the same script use its full
    // path.
    platform::ChangeCurrentDirectory(FolderOf(ScriptPath));
    mainCaption_ = std::u16string(FileNameOf(ScriptPath));
    SetWindowTextW(window_, W(mainCaption_));
    engine_->MainCaption = mainCaption_;
    // Message boxes of the shell and of the script carry the application title.
    engine_->ApplicationTitle = u"KOBU - " + mainCaption_;
    ScriptParams = parts.ScriptParams;
    RepeatCount = parts.RepeatCount;
    return true;
  } catch (const std::exception& error) {
    ShellError(std::u16string(Msg(MsgId::ShellSelectException)) + platform::Utf8ToWide(error.what()));
    return false;
  }
}

// The box is topmost and owned by the main window only while that window is visible. Before the
// engine exists, the title is plain KOBU.
void MainWindow::ShellError(std::u16string_view text) {
  MessageBeep(MB_ICONEXCLAMATION);
  if (IsWindowVisible(window_)) SetForegroundWindow(window_);
  const std::u16string shown(text);
  const std::u16string title = engine_ ? engine_->ApplicationTitle : std::u16string(u"KOBU");
  MessageBoxW(IsWindowVisible(window_) ? window_ : nullptr, W(shown), W(title),
              MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

// Runs once the message loop has started. With no script text, it runs only if ScriptPath already
// names a script. A run-once start closes after the run; a failed selection closes with exit code
// 1.
void MainWindow::OnPlayAtStart() {
  Mark("message loop");
  ReadStopHotKey();
  if (ScriptArgText.empty() || SelectScript(ScriptArgText, false, true)) {
    if (!ScriptArgText.empty() || !ScriptPath.empty()) RunScript();
    if (StartMode == kStartRunOnce) PostMessageW(window_, WM_CLOSE, 0, 0);
    return;
  }
  exitCode_ = 1;
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

// SetFile is read and deleted at once, so a later message cannot load it again. An empty value or
// a failed selection keeps the current script. Only kStartHandOver goes on to play.
void MainWindow::OnOpenFromOther(WPARAM startMode) {
  const std::u16string value = settings_->ReadSetting(SettingId::SetFile);
  settings_->DeleteSetting(SettingId::SetFile);
  if (value.empty() || !SelectScript(value, false, false)) return;
  EnableButton(2, true);
  EnableButton(1, false);
  if (startMode != kStartHandOver) return;
  // The window watch of the scheduler would run it at its next tick; without
  // a scheduler the hand-over runs it as soon as the shell is idle.
  PlayOnWatchTick = true;
  PostMessageW(window_, WM_COMMAND, 1001 + 2, 0);
}

// Unpausing lets a paused run see the stop level. The window closes now, or after the run has
// unwound.
void MainWindow::CloseWork() {
  if (engine_) {
    engine_->StopLevel = 1;
    engine_->Paused = false;
  }
  closing_ = true;
  if (!CanStartRun(stop_.State())) {
    // The run unwinds first; it closes the window when it is over.
    closeAfterRun_ = true;
    return;
  }
  CloseTimeWork();
  DestroyWindow(window_);
}

// Releasing the mutex first lets a new instance start under the single-instance rule. A minimized
// window's position is not saved.
void MainWindow::CloseTimeWork() {
  if (engine_) engine_->StopLevel = 1;
  closing_ = true;
  InstanceMutex.reset();
  for (int id : {kHotKeyStop, kHotKeyPlay, kHotKeyRec, kHotKeyTray, kHotKeyLaunchMenu}) UnregisterShellHotKey(id);
  if (StartMode < kStartRunOnce) {
    RECT frame{};
    GetWindowRect(window_, &frame);
    // A minimized window reports a place off the desktop: keep the old one.
    if (!IsIconic(window_)) {
      settings_->WriteSetting(SettingId::Position, JoinPieces(Number(frame.left), Number(frame.top)));
    }
  }
  // Taken before OutOfTray clears InTray. Since closing_ is set, OutOfTray only removes the icon
  // and leaves the window hidden. The saved value sends the next interactive start back into the
  // tray.
  const bool wasInTray = InTray;
  if (InTray) OutOfTray();
  if (StartMode < kStartRunOnce) settings_->WriteSetting(SettingId::TaskTrayStart, wasInTray ? u"1" : u"0");
}

// GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop, as does the host
// seeing a quit. The result is whatever the start or close paths set.
int MainWindow::RunMessageLoop() {
  MSG message{};
  while (!host_.QuitSeen()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    host_.Dispatch(message);
  }
  return exitCode_;
}

}  // namespace kobu::gui
