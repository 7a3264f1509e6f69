// POPUPMENU: a popup menu of the script's items, with submenus. The menu runs
// the system's own message loop; a timer of its owner window serves the calls
// that script threads hand to the main thread meanwhile, so that a thread can
// answer the menu with keys.

#include <windows.h>

#include "forms/win32/dialog_window.h"
#include "forms/win32/dialogs_win32.h"
#include "platform/win32/unique_handle.h"

namespace kobu::forms {

namespace {

using platform::win32::UniqueMenu;
using platform::win32::UniqueWindow;

constexpr UINT_PTR kServeTimer = 1;
constexpr UINT kServeMilliseconds = 20;
// After the menu closes, the click of the chosen item may still be on its way
// (six rounds of the 10 ms idle step).
constexpr int kSettleRounds = 6;

struct OwnerState {
  const std::function<void()>* serve = nullptr;
  ModalWait* wait = nullptr;
};

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kServeTimer) {
    auto* state = reinterpret_cast<OwnerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state && state->serve) (*state->serve)();
    if (state && state->wait && state->wait->Abandoned()) EndMenu();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Menu ids are the item numbers + 1: 0 is what the menu answers for "none".
HMENU BuildMenu(const std::vector<PopupItem>& items) {
  HMENU menu = CreatePopupMenu();
  for (const PopupItem& item : items) {
    const std::wstring text = Wide(item.text);
    if (item.children.empty()) {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.number + 1), text.c_str());
    } else {
      // The menu owns its submenus and destroys them with itself.
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(item.children)), text.c_str());
    }
  }
  return menu;
}

UniqueWindow CreateOwner() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (!GetClassInfoExW(instance, L"TFPopupOwner", &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &OwnerProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TFPopupOwner";
    RegisterClassExW(&windowClass);
  }
  // A real (if invisible) top-level window: a menu needs a foreground owner
  // to close when the user clicks elsewhere.
  return UniqueWindow(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"TFPopupOwner", L"", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, instance, nullptr));
}

}  // namespace

int ShowPopupMenuAt(const PopupRequest& request, ModalWait& wait) {
  if (request.items.empty()) return -1;
  UniqueWindow owner = CreateOwner();
  if (!owner) return -1;
  UniqueMenu menu(BuildMenu(request.items));
  POINT at{};
  if (request.at) {
    at = POINT{request.at->x, request.at->y};
  } else {
    GetCursorPos(&at);
  }
  OwnerState state;
  state.wait = &wait;
  SetWindowLongPtrW(owner.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  ShowWindow(owner.get(), SW_SHOWNA);
  SetForegroundWindow(owner.get());
  int chosen = 0;
  wait.RunForeignLoop([&](const std::function<void()>& serve) {
    state.serve = &serve;
    SetTimer(owner.get(), kServeTimer, kServeMilliseconds, nullptr);
    chosen = static_cast<int>(
        TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, owner.get(), nullptr));
    KillTimer(owner.get(), kServeTimer);
    state.serve = nullptr;
  });
  // The classic companion of a popup from a background owner: the menu
  // closes properly the next time too.
  PostMessageW(owner.get(), WM_NULL, 0, 0);
  for (int round = 0; round < kSettleRounds; ++round) wait.Idle();
  return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace kobu::forms
