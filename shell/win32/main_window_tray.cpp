/*
 * Moves the main window between the taskbar and a notification-area icon. IntoTray hides the
 * window, adds the icon with MsgTrayNotify as its callback, retitles the tray menu item and
 * removes the launch submenu and its separator from the tools menu. OutOfTray removes the icon,
 * undoes those menu edits and shows the window again. OnTrayNotify answers clicks on the icon
 * while no run is active.
 */
#include <windows.h>
// <windows.h> first: the headers below need its types
#include <shellapi.h>

#include "shell/win32/main_window.h"
#include "shell/win32/private_messages.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

constexpr UINT kTrayIconId = 1;
constexpr UINT kTrayMenuCommand = 2001;
// Where the launch-menu submenu sits in the tools menu (its separator follows).
constexpr UINT kLaunchMenuPosition = 3;

// The shell knows the icon by window and id, so these two fields are all NIM_DELETE needs.
NOTIFYICONDATAW TrayIconData(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kTrayIconId;
  return data;
}

}  // namespace

void MainWindow::ToggleTray() {
  if (InTray) {
    OutOfTray();
  } else {
    IntoTray();
  }
}

void MainWindow::IntoTray() {
  EnsureChrome();  // the tray's menu is the tools menu
  InTray = true;
  ShowWindow(window_, SW_HIDE);
  NOTIFYICONDATAW data = TrayIconData(window_);
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = MsgTrayNotify;
  data.hIcon = static_cast<HICON>(LoadImageW(environment_.instance, L"MAINICON", IMAGE_ICON, 16, 16, 0));
  // Without a MAINICON resource, the system application icon is used.
  if (!data.hIcon) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpynW(data.szTip, W(mainCaption_), static_cast<int>(std::size(data.szTip)));
  Shell_NotifyIconW(NIM_ADD, &data);
  const std::u16string text(Msg(MsgId::ShellOutOfTray));
  ModifyMenuW(toolsMenu_.get(), kTrayMenuCommand, MF_BYCOMMAND | MF_STRING, kTrayMenuCommand, W(text));
  // The launch menu is reached from the tray icon itself meanwhile.
  RemoveMenu(toolsMenu_.get(), kLaunchMenuPosition, MF_BYPOSITION);
  // When the submenu went, the separator moved up into the same position, so the same call removes
  // it too.
  RemoveMenu(toolsMenu_.get(), kLaunchMenuPosition, MF_BYPOSITION);
}

void MainWindow::OutOfTray() {
  InTray = false;
  NOTIFYICONDATAW data = TrayIconData(window_);
  Shell_NotifyIconW(NIM_DELETE, &data);
  // While closing, only the icon goes: the menu is left alone and the window stays hidden.
  if (closing_) return;
  const std::u16string text(Msg(MsgId::ShellIntoTray));
  ModifyMenuW(toolsMenu_.get(), kTrayMenuCommand, MF_BYCOMMAND | MF_STRING, kTrayMenuCommand, W(text));
  const std::u16string launchTitle(Msg(MsgId::ShellMenuLaunchMenu));
  InsertMenuW(toolsMenu_.get(), kLaunchMenuPosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
              reinterpret_cast<UINT_PTR>(launchSubmenu_), W(launchTitle));
  InsertMenuW(toolsMenu_.get(), kLaunchMenuPosition + 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

void MainWindow::OnTrayNotify(LPARAM mouseMessage) {
  // Clicks are ignored during a run.
  if (stop_.State() != RunState::Idle) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  switch (mouseMessage) {
    case WM_LBUTTONDOWN: {
      // The window is made foreground before the popup so the menu closes on a click elsewhere.
      // TPM_RETURNCMD returns the chosen id to this method, where it goes through OnCommand; 0
      // means nothing was chosen.
      SetForegroundWindow(window_);
      host_.ProcessMessages();
      MenuShowing = true;
      const UINT id = TrackPopupMenu(launchSubmenu_, TPM_RETURNCMD, cursor.x, cursor.y, 0, window_, nullptr);
      MenuShowing = false;
      if (id != 0) OnCommand(id);
      return;
    }
    case WM_LBUTTONDBLCLK:
      OutOfTray();
      return;
    case WM_RBUTTONDOWN:
      host_.ProcessMessages();
      ShowToolsMenu(cursor);
      return;
    default:
      return;
  }
}

}  // namespace kobu::gui
