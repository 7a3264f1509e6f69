// STATUS: what a script can ask about a window, one row per item number.

#include <array>

#include "automation/window_builtins.h"
#include "automation/window_list.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

struct StatusQuery {
  WindowIdTable& windows;
  platform::WindowSystem& system;
  WindowHandle window;
};

ScriptValue Number(std::int64_t value) { return ScriptValue::Number(static_cast<double>(value)); }

using StatusItem = ScriptValue (*)(StatusQuery& q);

// Index = item number - 1 (the ST_ constants).
const std::array<StatusItem, 18> kItems = {
    [](StatusQuery& q) { return Number(q.system.Rect(q.window).left); },
    [](StatusQuery& q) { return Number(q.system.Rect(q.window).top); },
    [](StatusQuery& q) { return Number(q.system.Rect(q.window).Width()); },
    [](StatusQuery& q) { return Number(q.system.Rect(q.window).Height()); },
    [](StatusQuery& q) { return Number(q.system.ClientRect(q.window).left); },
    [](StatusQuery& q) { return Number(q.system.ClientRect(q.window).top); },
    [](StatusQuery& q) { return Number(q.system.ClientRect(q.window).Width()); },
    [](StatusQuery& q) { return Number(q.system.ClientRect(q.window).Height()); },
    [](StatusQuery& q) { return ScriptValue::Wide(std::u16string(TrimText(q.system.Text(q.window)))); },
    [](StatusQuery& q) { return ScriptValue::Bool(q.system.IsMinimized(q.window)); },
    [](StatusQuery& q) { return ScriptValue::Bool(q.system.IsVisible(q.window)); },
    [](StatusQuery& q) { return ScriptValue::Bool(q.window != kNoWindow && q.system.Foreground() == q.window); },
    [](StatusQuery& q) { return ScriptValue::Wide(std::u16string(TrimText(q.system.ClassName(q.window)))); },
    // Busy: the program does not become idle for input within 50 ms.
    [](StatusQuery& q) {
      return ScriptValue::Bool(q.window != kNoWindow &&
                               q.system.WaitForInputIdle(q.window, 50) == platform::IdleWait::TimedOut);
    },
    [](StatusQuery& q) { return Number(q.window != kNoWindow ? q.windows.HandleToId(q.system.Parent(q.window)) : -1); },
    [](StatusQuery& q) {
      return ScriptValue::Wide(q.window != kNoWindow ? q.system.ProcessPath(q.system.ProcessId(q.window))
                                                     : std::u16string());
    },
    [](StatusQuery& q) {
      return q.window != kNoWindow ? Number(q.system.ProcessId(q.window)) : ScriptValue::Bool(false);
    },
    [](StatusQuery& q) {
      return ScriptValue::Bool(q.window != kNoWindow && q.system.IsProcess64Bit(q.system.ProcessId(q.window)));
    },
};

}  // namespace

void BuiltinStatus(BuiltinCall& call) {
  WindowIdTable& windows = WindowsOf(call.engine);
  StatusQuery query{windows, windows.System(), windows.IdToHandle(call.args.Integers[0])};
  const std::int64_t item = call.args.Integers[1];
  if (item < 1 || item > static_cast<std::int64_t>(kItems.size())) {
    call.result = ScriptValue::Bool(false);
    return;
  }
  call.result = kItems[static_cast<std::size_t>(item - 1)](query);
}

}  // namespace kobu
