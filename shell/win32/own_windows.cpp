/*
 * Registers the main, stop and log windows in the engine's window table and installs image hooks
 * that move the stop window aside during captures and back afterwards. The hooks capture stop by
 * reference.
 */
#include "shell/win32/own_windows.h"

#include "automation/image_state.h"
#include "automation/window_id_table.h"
#include "shell/win32/stop_window.h"

namespace kobu::gui {

namespace {

WindowHandle Handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

}  // namespace

void ConnectOwnWindows(TUScript& engine, HWND main, HWND log, StopWindow& stop) {
  WindowIdTable& windows = WindowsOf(engine);
  windows.SetOwnWindow(OwnWindow::Main, Handle(main));
  windows.SetOwnWindow(OwnWindow::Stop, Handle(stop.handle()));
  // The engine's own window, which shows what the script PRINTs.
  windows.SetOwnWindow(OwnWindow::Engine, Handle(log));
  ImageHooks& hooks = ImageStateOf(engine).hooks;
  hooks.hideStopWindow = [&stop](TUScript&) { stop.MoveAside(); };
  hooks.restoreStopWindow = [&stop](TUScript&) { stop.MoveBack(); };
}

}  // namespace kobu::gui
