// DROPFILE: files dragged from a folder and dropped on a window, the way a
// user drags them from the shell.

#include <string>
#include <vector>

#include "automation/bring_to_front.h"
#include "automation/input_builtins.h"
#include "automation/input_state.h"
#include "automation/send_input.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"
#include "platform/files.h"

namespace kobu {

namespace {

constexpr std::uint32_t kMouseMove = 0x0200;  // WM_MOUSEMOVE
constexpr std::uint32_t kLeftUp = 0x0202;     // WM_LBUTTONUP

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += platform::PathSeparator();
  path += name;
  return path;
}

}  // namespace

void BuiltinDropFile(BuiltinCall& call) {
  TUScript& engine = call.engine;
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  const WindowHandle window = windows.IdToHandle(call.args.Integers[0]);
  if (window == kNoWindow || !system.HasVisibleStyle(window)) return;
  const std::u16string folder = call.args.Texts[1];
  std::vector<std::u16string> names;
  if (!GatherItems(call, 2, names)) return;
  // A drop of something that is not there would drop nothing and say nothing:
  // the script hears which file is missing instead.
  if (!platform::DirectoryExists(folder)) {
    engine.ReportError(std::u16string(engine.Msg(MsgId::FileNotFound)) + folder, &call.frame);
    return;
  }
  for (const std::u16string& name : names) {
    const std::u16string path = JoinPath(folder, name);
    if (!platform::FileExists(path) && !platform::DirectoryExists(path)) {
      engine.ReportError(std::u16string(engine.Msg(MsgId::FileNotFound)) + path, &call.frame);
      return;
    }
  }
  if (names.empty()) return;
  InputState& state = InputStateOf(engine);
  platform::InputDevice& device = state.Device();
  if (system.IsMinimized(window)) system.Show(window, platform::ShowCommand::Restore);
  const platform::ScreenPosition cursor = device.Cursor();
  BringToFront(engine, window);
  // Just inside the client area's top-left corner.
  const platform::WindowRect rect = system.Rect(window);
  const platform::WindowRect client = system.ClientRect(window);
  const platform::ScreenPosition target{rect.left + (rect.Width() - client.Width()) + 2,
                                        rect.top + (rect.Height() - client.Height()) + 2};
  ThrowIfFailed(device.MoveCursor(target.x, target.y));
  // Our own main window must not think a drag of its own is still on.
  if (const WindowHandle main = windows.GetOwnWindow(OwnWindow::Main); main != kNoWindow) {
    system.Post(main, kMouseMove, 1, 0);
    system.Post(main, kLeftUp, 0, 0);
  }
  const platform::Status dragged = device.DragFiles(folder, names, target);
  (void)device.MoveCursor(cursor.x, cursor.y);
  ThrowIfFailed(dragged);
}

}  // namespace kobu
