/*
 * The main window is a small strip of five owner-drawn buttons (load, save, play, record, tools),
 * with hover hints, a tools popup menu and a reworked system menu. CreateMainWindow sizes the
 * client area from the screen DPI. The buttons, hints and menus are made lazily by EnsureChrome,
 * which every Button lookup calls first, so they exist before anything touches them. The static
 * Procedure binds the HWND to its MainWindow through GWLP_USERDATA and forwards to Handle, which
 * routes commands, drawing, menu selection and private messages to the other member files.
 * PreTranslate screens keys and right clicks before dialog navigation.
 */
#include "shell/win32/main_window.h"

#include <windows.h>
// <windows.h> first: the headers below need its types
#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <array>

#include "engine/engine.h"
#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

// Buttons from left to right; play takes the width the others leave.
enum ButtonIndex { kLoad, kSave, kPlay, kRecord, kTools, kButtonCount };
// Child control ids are kFirstButtonId plus the ButtonIndex, and OnCommand and DrawButton subtract
// it back, so the enum order is also the id order.
constexpr int kFirstButtonId = 1001;
// Client size in 96-dpi units. CreateMainWindow scales it to pixels, and CreateButtons scales the
// small width by the real client width over this value.
constexpr int kClientWidth = 214;
constexpr int kClientHeight = 30;
// At 144 dpi the client is 321 wide, so each small button is MulDiv(38, 321, 214) = 57 and play
// gets 321 - 4*57 = 93.
constexpr int kSmallButtonWidth = 38;

// Menu ids start above the button ids, so OnCommand can serve both through one switch.
enum MenuCommand : UINT {
  kMenuTray = 2001,
  kMenuOptions,
  kMenuLaunchSetting,
  kMenuWebtap,
  kMenuKbs2Exe,
  kMenuDebugger,
  kMenuHelp,
  kMenuAbout,
  kMenuExit,
};

// Commands whose dialogs this build does not have yet: present, disabled, and
// saying so when the menu selects them.
constexpr std::array<UINT, 3> kNotAvailable{kMenuOptions, kMenuLaunchSetting, kMenuAbout};

// Linear scan of three entries. It grays items when the menu is built and decides whether a
// highlighted item gets the tip.
bool IsNotAvailable(UINT id) {
  for (UINT entry : kNotAvailable) {
    if (entry == id) return true;
  }
  return false;
}

// Converts 96-dpi units to pixels, for example 30 at 144 dpi gives 45.
int Scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

// The null pen makes Polygon fill with no outline. The old objects are restored before the
// UniqueBrush goes out of scope, because a brush still selected into a DC must not be deleted.
void FillPolygon(HDC dc, const POINT* points, int count, COLORREF color) {
  platform::win32::UniqueBrush brush(CreateSolidBrush(color));
  HGDIOBJ oldBrush = SelectObject(dc, brush.get());
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points, count);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// FillRect takes the brush directly, so nothing is selected into the DC and only the brush's
// lifetime matters.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  const RECT box{left, top, right, bottom};
  platform::win32::UniqueBrush brush(CreateSolidBrush(color));
  FillRect(dc, &box, brush.get());
}

}  // namespace

// Calls EnsureChrome first, so a lookup at any time, even after a command-line run, finds the
// buttons; with no window it yields null.
HWND MainWindow::Button(int index) {
  EnsureChrome();
  return GetDlgItem(window_, kFirstButtonId + index);
}

void MainWindow::EnableButton(int index, bool enabled) { EnableWindow(Button(index), enabled ? TRUE : FALSE); }

// The enabled state lives only in the controls themselves; no flag mirrors it.
bool MainWindow::ButtonEnabled(int index) { return IsWindowEnabled(Button(index)) != FALSE; }

// chromeMade_ is set before the three steps so that the Button calls inside them do not re-enter.
// Buttons must exist before ApplyCaptions measures their rectangles for the hints.
void MainWindow::EnsureChrome() {
  if (chromeMade_ || !window_) return;
  chromeMade_ = true;
  CreateButtons();
  BuildMenus();
  ApplyCaptions();
}

// Passes this as the create parameter so Procedure can bind the object at WM_NCCREATE. Returns
// false if class registration or window creation fails.
bool MainWindow::CreateMainWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = environment_.instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // COLOR_BTNFACE + 1 is the Win32 convention for passing a system colour where a brush handle is
  // expected.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  windowClass.hIcon = LoadIconW(environment_.instance, L"MAINICON");
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(environment_.instance, L"MAINICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  if (!RegisterClassExW(&windowClass)) return false;
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_APPWINDOW | WS_EX_ACCEPTFILES;
  // The 100x50 size is replaced below, once the DPI can be read from the window's DC.
  window_ = CreateWindowExW(exStyle, kMainWindowClass, L"K.O.BU", style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 50, nullptr,
                            nullptr, environment_.instance, this);
  if (!window_) return false;
  HDC screen = GetDC(window_);
  // 96 here means no scaling.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(window_, screen);
  RECT frame{0, 0, Scaled(kClientWidth, dpi), Scaled(kClientHeight, dpi)};
  // Grows the rectangle by caption and borders, so the client area, not the outer frame, gets the
  // scaled size.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(window_, W(mainCaption_));
  // A command-line run never shows the main window: its buttons, hints and
  // menus are made when something first asks for them, after the run.
  if (StartMode != kStartRunOnce) EnsureChrome();
  return true;
}

// Lays the buttons edge to edge at full client height.
void MainWindow::CreateButtons() {
  RECT client{};
  GetClientRect(window_, &client);
  const int height = client.bottom;
  const int small = MulDiv(kSmallButtonWidth, client.right, kClientWidth);
  // Play absorbs the rounding of the four small widths, so the row always ends exactly at the
  // client's right edge.
  const int playWidth = client.right - 4 * small;
  const std::array<int, kButtonCount> widths{small, small, playWidth, small, small};
  int left = 0;
  for (int i = 0; i < kButtonCount; ++i) {
    // BS_OWNERDRAW sends every paint as WM_DRAWITEM to DrawButton, which recovers the index from
    // this id.
    CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, left, 0, widths[i], height,
                    window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), environment_.instance,
                    nullptr);
    left += widths[i];
  }
  // Save and play start disabled; OnLoad and RestoreAfterRelaunch enable play once a script is
  // selected.
  EnableButton(kSave, false);
  EnableButton(kPlay, false);
  // The recorder is not part of this build: the button says so in its hint.
  EnableButton(kRecord, false);
  // The tooltip is owned by the main window; ApplyCaptions supplies its tools.
  tooltip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, environment_.instance, nullptr);
}

// Registers each hint twice, once by rectangle and once by handle. Each tool is deleted before it
// is added, so a repeated call replaces hints instead of stacking them. It then puts the localised
// Minimize item into the system menu.
void MainWindow::ApplyCaptions() {
  const std::array<MsgId, kButtonCount> hints{MsgId::ShellHintLoad, MsgId::ShellHintSave, MsgId::ShellHintPlay,
                                              MsgId::ShellHintRecord, MsgId::ShellHintTools};
  for (int i = 0; i < kButtonCount; ++i) {
    std::u16string hint(Msg(hints[i]));
    if (i == kRecord) hint += u" - " + std::u16string(Msg(MsgId::ShellNotAvailable));
    // Tools by rectangle on the main window: a disabled button gets no mouse
    // messages of its own, and its hint must still show.
    RECT box{};
    GetWindowRect(Button(i), &box);
    // Converts both corners from screen coordinates to the main window's client coordinates, which
    // a rectangle tool expects.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window_;
    // Ids 1 to 5 keep the rectangle tools apart from the handle tools, whose ids are button
    // handles.
    tool.uId = static_cast<UINT_PTR>(i + 1);
    tool.rect = box;
    tool.lpszText = const_cast<wchar_t*>(W(hint));
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The same hint over the enabled button itself.
    tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
    tool.uId = reinterpret_cast<UINT_PTR>(Button(i));
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The system menu's Minimize becomes the window's own item.
  HMENU system = GetSystemMenu(window_, FALSE);
  // Minimize is reinserted at position 3 under kMinimizeCommand so that OnSystemCommand can gray
  // it while the window is minimised.
  DeleteMenu(system, SC_MINIMIZE, MF_BYCOMMAND);
  const std::u16string minimize(Msg(MsgId::ShellMenuMinimize));
  InsertMenuW(system, 3, MF_BYPOSITION | MF_STRING, kMinimizeCommand, W(minimize));
  SetWindowTextW(window_, W(mainCaption_));
}

// toolsMenu_ owns the popup. The launch submenu is attached with MF_POPUP, and destroying a menu
// also destroys its submenus.
void MainWindow::BuildMenus() {
  toolsMenu_.reset(CreatePopupMenu());
  HMENU menu = toolsMenu_.get();
  const auto add = [&](HMENU target, UINT id, std::u16string text) {
    // Items in kNotAvailable are grayed and cannot be chosen, but WM_MENUSELECT still reports
    // them, which drives ShowNotAvailableTip.
    const UINT flags = MF_STRING | (IsNotAvailable(id) ? MF_GRAYED : 0);
    AppendMenuW(target, flags, id, W(text));
  };
  add(menu, kMenuTray, std::u16string(Msg(MsgId::ShellIntoTray)));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(menu, kMenuOptions, std::u16string(Msg(MsgId::ShellMenuOptions)));
  launchSubmenu_ = CreatePopupMenu();
  // The launch entries come before this separator once the launch menu exists.
  AppendMenuW(launchSubmenu_, MF_SEPARATOR, 0, nullptr);
  add(launchSubmenu_, kMenuLaunchSetting, std::u16string(Msg(MsgId::ShellMenuLaunchSetting)));
  const std::u16string launchTitle(Msg(MsgId::ShellMenuLaunchMenu));
  AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(launchSubmenu_), W(launchTitle));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // These labels are fixed text, not taken from the message table; the letter after & is the menu
  // access key.
  add(menu, kMenuWebtap, u"Webtap(&R)");
  add(menu, kMenuKbs2Exe, u"Kbs2Exe(&U)");
  add(menu, kMenuDebugger, u"Debugger(&D)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(menu, kMenuHelp, u"Help(&H)");
  add(menu, kMenuAbout, u"About(&A)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(menu, kMenuExit, std::u16string(Msg(MsgId::ShellMenuExit)));
}

// Refuses while a run is in progress, as judged by the stop window's state. SetForegroundWindow
// first lets the menu close when the user clicks elsewhere. TPM_RETURNCMD returns the chosen id
// instead of posting WM_COMMAND, so the choice runs here after MenuShowing is cleared.
void MainWindow::ShowToolsMenu(POINT screen) {
  if (!CanStartRun(stop_.State())) return;
  EnsureChrome();
  SetForegroundWindow(window_);
  MenuShowing = true;
  const UINT id =
      TrackPopupMenu(toolsMenu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr);
  MenuShowing = false;
  // Removes any hint left over, such as the not-available tracking tip.
  SendMessageW(tooltip_, TTM_POP, 0, 0);
  if (id != 0) OnCommand(id);
}

// Always removes the tracking tip and re-adds it only when the highlighted item is in
// kNotAvailable. Popup entries and WM_EXITMENULOOP pass 0, which is not in the list, so leaving
// the menu hides the tip.
void MainWindow::ShowNotAvailableTip(HMENU menu, UINT item) {
  static_cast<void>(menu);
  // A tracking tip beside the highlighted item.
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window_;
  // 100 lies outside the 1 to 5 range of the rectangle tools, so deleting this tool never removes
  // a button hint.
  tool.uId = 100;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  const std::u16string text(Msg(MsgId::ShellNotAvailable));
  tool.lpszText = const_cast<wchar_t*>(W(text));
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (!IsNotAvailable(item)) return;
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT cursor{};
  GetCursorPos(&cursor);
  // Placed 16 pixels right of and below the cursor, so a cursor at (500, 300) puts the tip at
  // (516, 316).
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 16, cursor.y + 16));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// Buttons arrive through WM_COMMAND, menu choices through ShowToolsMenu, and keys through
// PreTranslate. Unknown ids and the record button do nothing.
void MainWindow::OnCommand(UINT id) {
  switch (id) {
    case kFirstButtonId + kLoad:
      OnLoad();
      return;
    case kFirstButtonId + kSave:
      OnSave();
      return;
    case kFirstButtonId + kPlay:
      // Keys reach this case without the button being pressed, so play checks its enabled state
      // here too.
      if (ButtonEnabled(kPlay)) RunScript();
      return;
    case kFirstButtonId + kRecord:
      return;  // the recorder is not part of this build
    case kFirstButtonId + kTools: {
      RECT box{};
      GetWindowRect(window_, &box);
      RECT button{};
      GetWindowRect(Button(kTools), &button);
      // The menu opens 5 right of and 20 below the button's top-left corner, so a button at (400,
      // 300) gives (405, 320).
      ShowToolsMenu(POINT{button.left + 5, button.top + 20});
      return;
    }
    case kMenuTray:
      ToggleTray();
      return;
    case kMenuWebtap:
      StartExternal(u"Webtap.exe", u"");
      return;
    case kMenuKbs2Exe:
      // A script path P becomes the argument /O "P"; with no script, no arguments are passed.
      StartExternal(u"Kbs2Exe.exe", ScriptPath.empty() ? u"" : u"/O \"" + ScriptPath + u"\"");
      return;
    case kMenuDebugger:
      StartExternal(u"tracko.exe", ScriptPath.empty() ? u"" : u"\"" + ScriptPath + u"\"");
      return;
    case kMenuHelp: {
      // ExeDir is joined directly, so it must already end with a separator.
      const std::u16string help = ExeDir + u"kobu.chm";
      ShellExecuteW(window_, L"open", W(help), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    }
    case kMenuExit:
      // Posted rather than called, so closing goes through WM_CLOSE and CloseWork once the menu
      // call has returned.
      PostMessageW(window_, WM_CLOSE, 0, 0);
      return;
    default:
      return;
  }
}

// Returns true when the message is consumed and must be neither translated nor dispatched. Only
// messages for the main window or its children are examined.
bool MainWindow::PreTranslate(MSG& message) {
  const bool ours = message.hwnd == window_ || IsChild(window_, message.hwnd);
  if (!ours) return false;
  // Alt and F10 do not open the (absent) menu bar.
  if ((message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP) &&
      (message.wParam == VK_MENU || message.wParam == VK_F10)) {
    return true;
  }
  if (message.message == WM_RBUTTONUP) {
    // Relative to the clicked control, as the tools button opens it.
    RECT form{};
    GetWindowRect(window_, &form);
    ShowToolsMenu(POINT{form.left + GET_X_LPARAM(message.lParam) + 5, form.top + GET_Y_LPARAM(message.lParam) + 20});
    return true;
  }
  // Plain keys only: GetKeyState is negative while a key is held, so with Ctrl or Alt down the key
  // falls through to dialog handling.
  if (message.message == WM_KEYDOWN && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
    struct KeyCommand {
      WPARAM key;
      int button;
    };
    // Virtual key codes for letters equal the upper-case ASCII codes, so these match whether Shift
    // is up or down.
    constexpr std::array<KeyCommand, 5> keys{{{'L', kLoad}, {'S', kSave}, {'P', kPlay}, {'R', kRecord}, {'O', kTools}}};
    for (const KeyCommand& entry : keys) {
      if (message.wParam != entry.key) continue;
      OnCommand(static_cast<UINT>(kFirstButtonId + entry.button));
      return true;
    }
    // Enter on Load, Save or Tools is left to IsDialogMessageW, which presses the focused button;
    // anywhere else it plays.
    if (message.wParam == VK_RETURN && ButtonEnabled(kPlay) && GetFocus() != Button(kLoad) &&
        GetFocus() != Button(kSave) && GetFocus() != Button(kTools)) {
      OnCommand(kFirstButtonId + kPlay);
      return true;
    }
  }
  // This gives Tab movement between the WS_TABSTOP buttons and the dialog handling of Enter.
  return IsDialogMessageW(window_, &message) != FALSE;
}

// Our Minimize grays itself and minimises without reaching DefWindowProcW. A restore re-enables
// it, then falls through to the default handling like every other command.
void MainWindow::OnSystemCommand(WPARAM command) {
  HMENU system = GetSystemMenu(window_, FALSE);
  if (command == kMinimizeCommand) {
    EnableMenuItem(system, kMinimizeCommand, MF_BYCOMMAND | MF_GRAYED);
    ShowWindow(window_, SW_MINIMIZE);
    return;
  }
  // The system uses the low four bits of SC_ values, so they are masked off before the comparison.
  if ((command & 0xFFF0) == SC_RESTORE) EnableMenuItem(system, kMinimizeCommand, MF_BYCOMMAND | MF_ENABLED);
  DefWindowProcW(window_, WM_SYSCOMMAND, command, 0);
}

// Builds each glyph from fills centred in the button, measured in a fifth of its height. When
// disabled, every colour becomes the gray-text colour; when pushed, the glyph shifts one pixel
// right and down.
void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT box = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const int index = static_cast<int>(item.CtlID) - kFirstButtonId;
  const int cx = (box.left + box.right) / 2 + (pushed ? 1 : 0);
  const int cy = (box.top + box.bottom) / 2 + (pushed ? 1 : 0);
  // A 45-pixel-high button gives a unit of 9, so the folder body spans 4*9 = 36 pixels.
  const int unit = (box.bottom - box.top) / 5;  // glyphs scale with the button
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const auto colour = [&](COLORREF normal) { return disabled ? grey : normal; };
  switch (index) {
    case kLoad: {  // an open folder
      FillBox(dc, cx - 2 * unit, cy - unit - unit / 2, cx - unit / 2, cy - unit, colour(RGB(176, 128, 0)));
      FillBox(dc, cx - 2 * unit, cy - unit, cx + 2 * unit, cy + unit + unit / 2, colour(RGB(176, 128, 0)));
      const POINT flap[] = {{cx - 2 * unit + unit / 2, cy - unit / 3},
                            {cx + 2 * unit + unit / 2, cy - unit / 3},
                            {cx + 2 * unit, cy + unit + unit / 2},
                            {cx - 2 * unit, cy + unit + unit / 2}};
      FillPolygon(dc, flap, 4, colour(RGB(240, 200, 64)));
      break;
    }
    case kSave:  // a diskette
      FillBox(dc, cx - 2 * unit, cy - 2 * unit + unit / 2, cx + 2 * unit, cy + 2 * unit - unit / 2,
              colour(RGB(32, 64, 160)));
      FillBox(dc, cx - unit, cy - 2 * unit + unit / 2, cx + unit, cy - unit / 2, colour(RGB(220, 220, 220)));
      FillBox(dc, cx - unit - unit / 2, cy + unit / 3, cx + unit + unit / 2, cy + 2 * unit - unit / 2,
              colour(RGB(255, 255, 255)));
      break;
    case kPlay: {  // a triangle
      const POINT triangle[] = {{cx - unit - unit / 2, cy - 2 * unit + unit / 3},
                                {cx + 2 * unit, cy},
                                {cx - unit - unit / 2, cy + 2 * unit - unit / 3}};
      FillPolygon(dc, triangle, 3, colour(RGB(0, 150, 60)));
      break;
    }
    case kRecord: {  // a dot
      platform::win32::UniqueBrush brush(CreateSolidBrush(colour(RGB(210, 30, 30))));
      HGDIOBJ oldBrush = SelectObject(dc, brush.get());
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      // Ellipse excludes the right and bottom edges, hence the +1 so the dot is symmetric about
      // the centre.
      Ellipse(dc, cx - unit - unit / 2, cy - unit - unit / 2, cx + unit + unit / 2 + 1, cy + unit + unit / 2 + 1);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      break;
    }
    case kTools:  // a menu: three bars
      // Three bars at -1, 0 and +1 unit from the centre, each half a unit plus one pixel tall.
      for (int bar = -1; bar <= 1; ++bar) {
        FillBox(dc, cx - unit - unit / 2, cy + bar * unit - unit / 4, cx + unit + unit / 2,
                cy + bar * unit + unit / 4 + 1, colour(RGB(64, 64, 64)));
      }
      break;
    default:
      break;
  }
  if (item.itemState & ODS_FOCUS) {
    RECT focus = box;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

// WM_NCCREATE is where the create parameter first arrives, so the object is bound there. Messages
// before it find no pointer and get default handling. WM_NCDESTROY clears both links, so the
// object never keeps a dead handle.
LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    reinterpret_cast<MainWindow*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      // TRUE tells the system the item was drawn.
      return TRUE;
    case WM_MENUSELECT:
      // For a popup entry the low word is a submenu position, not a command id, so 0 is passed
      // instead.
      ShowNotAvailableTip(reinterpret_cast<HMENU>(lParam), (HIWORD(wParam) & MF_POPUP) ? 0 : LOWORD(wParam));
      return 0;
    case WM_EXITMENULOOP:
      ShowNotAvailableTip(nullptr, 0);
      return 0;
    case WM_SYSCOMMAND:
      OnSystemCommand(wParam);
      return 0;
    case WM_HOTKEY:
      OnHotKey(static_cast<int>(wParam));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case MsgPlayAtStart:
      OnPlayAtStart();
      return 0;
    case MsgOpenFromOther:
      OnOpenFromOther(wParam);
      return 0;
    case MsgIntoTray:
      // The guard keeps a repeated message from adding a second tray entry.
      if (!InTray) IntoTray();
      return 0;
    case MsgTrayNotify:
      OnTrayNotify(lParam);
      return 0;
    case MsgLoadSchedule:
    case MsgRecordAtStart:
      // The launch menu, the schedule and the recorder come with their own layers.
      return 0;
    case MsgReExecute:
      OnReExecute(wParam);
      return 0;
    case WM_CLOSE:
      // Not passed to DefWindowProcW, so closing is left entirely to CloseWork.
      CloseWork();
      return 0;
    case WM_DESTROY:
      // exitCode_ becomes the quit message's wParam, which ends the message loop.
      PostQuitMessage(exitCode_);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kobu::gui
