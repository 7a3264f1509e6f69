// GETID, IDTOHND, HNDTOID, GETALLWIN and GETCTLHND: from titles, handles and
// controls to window IDs and back.

#include <algorithm>

#include "automation/control_enumeration.h"
#include "automation/get_id.h"
#include "automation/window_builtins.h"
#include "automation/window_list.h"
#include "automation/window_search.h"
#include "builtins/dispatch.h"

namespace kobu {

namespace {

// Every handle-returning built-in here reports a handle as a plain script number through this
// helper.
ScriptValue HandleValue(std::uintptr_t handle) { return ScriptValue::Number(static_cast<double>(handle)); }

// The recorder writes browser windows as ACW(GETID(title, "IEFRAME")); that
// form gets the browser's title retries.
bool RecordedBrowserSearch(BuiltinCall& call, std::u16string_view className) {
  if (UpperCased(className) != u"IEFRAME") return false;
  // The current statement is the frame's base plus its program counter. An index outside the
  // statement table turns off the browser retries instead of reading out of range.
  const std::int64_t statement = static_cast<std::int64_t>(call.frame.base) + call.frame.pc;
  if (statement < 0 || statement >= static_cast<std::int64_t>(call.engine.Statements.size())) return false;
  // starts_with compares the raw statement text, so a different spacing or lower case does not
  // count as the recorded form.
  return call.engine.Statements[static_cast<std::size_t>(statement)].starts_with(u"ACW(GETID");
}

// Returns the n-th matching control in list order, counting from 1; n of 0 or less returns the
// first match. With matches at positions 0, 3 and 5, n = 2 returns the control at 3. Too few
// matches give kNoWindow.
WindowHandle NthMatch(const std::vector<Control>& controls, const std::function<bool(const Control&)>& matches,
                      std::int64_t n) {
  std::int64_t count = 0;
  for (const Control& control : controls) {
    if (!matches(control)) continue;
    if (n <= 0 || ++count == n) return control.handle;
  }
  return kNoWindow;
}

}  // namespace

void BuiltinGetId(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  GetIdRequest request;
  // A null first argument becomes kNoTitleMarker, which FindTopWindow answers with the first
  // untitled window of the class. Empty text instead accepts any title of the class.
  request.title = args.Values[0].IsNull() ? std::u16string(kNoTitleMarker) : args.Texts[0];
  // Only main-thread calls update the title that ACW(0) searches for again.
  if (call.engine.OnMainThread()) call.engine.LastGetIdTitle = request.title;
  request.className = args.Texts[1];
  request.waitMilliseconds = WaitMilliseconds(args.Numbers[2]);
  request.childTitle = args.Texts[3];
  request.browser = RecordedBrowserSearch(call, request.className);
  call.result = ScriptValue::Number(static_cast<double>(GetWindowId(call.engine, request)));
}

void BuiltinIdToHandle(BuiltinCall& call) {
  call.result = HandleValue(WindowsOf(call.engine).IdToHandle(call.args.Integers[0]));
}

void BuiltinHandleToId(BuiltinCall& call) {
  WindowIdTable& windows = WindowsOf(call.engine);
  const std::int64_t handle = call.args.Integers[0];
  // Values of 0 or less and handles that are no longer windows give -1. A live handle not yet in
  // the table is appended, so HNDTOID can create new IDs.
  const bool isWindow = handle > 0 && windows.System().IsWindow(static_cast<WindowHandle>(handle));
  call.result =
      ScriptValue::Number(isWindow ? static_cast<double>(windows.HandleToId(static_cast<WindowHandle>(handle))) : -1.0);
}

void BuiltinGetAllWindows(BuiltinCall& call) {
  WindowIdTable& windows = WindowsOf(call.engine);
  // The result array is emptied first, so an empty listing leaves an empty array.
  ResetResultArray(call.engine, ResultArray::AllWinId);
  const std::int64_t id = call.args.Integers[0];
  // Unlike IdToHandle, ID 0 here means the top-level list, not the foreground window.
  const WindowHandle parent = id != 0 ? windows.IdToHandle(id) : kNoWindow;
  // An ID that names no window (any more) lists the top-level windows.
  const WindowList list = parent != kNoWindow ? ListDescendants(windows, parent) : ListTopWindows(windows);
  for (WindowHandle window : list.handles) {
    AppendResultArray(call.engine, ResultArray::AllWinId,
                      ScriptValue::Number(static_cast<double>(windows.HandleToId(window))));
  }
  // Returns the count; the IDs themselves go to the AllWinId array, and listing them appends any
  // new handles to the ID table.
  call.result = ScriptValue::Number(static_cast<double>(list.size()));
}

void BuiltinGetControlHandle(BuiltinCall& call) {
  WindowIdTable& windows = WindowsOf(call.engine);
  platform::WindowSystem& system = windows.System();
  call.result = ScriptValue::Number(0);
  // The first argument may be an ID or a raw handle. A result of 0 is set first, so every early
  // return reports 0.
  const WindowHandle window = windows.IdOrHandleToHandle(call.args.Integers[0]);
  if (window == kNoWindow) return;
  const std::u16string name = UpperTrimmed(call.args.Texts[1]);
  const std::int64_t n = call.args.Integers[2];
  // Two reserved names return the menu bar or the system menu handle instead of a control.
  if (name == u"GET_MENU_HND") {
    call.result = HandleValue(system.MenuBar(window));
    return;
  }
  if (name == u"GET_SYSMENU_HND") {
    call.result = HandleValue(system.SystemMenu(window));
    return;
  }
  // First the buttons by caption (&OK is OK), then any control by class.
  const std::u16string caption = NormalizeCaption(name);
  const std::u16string foldedCaption = HalfWidthFold(caption);
  const std::vector<Control> buttons =
      ControlsInScreenOrder(windows, window, true, [](const Control& c) { return IsButtonClass(c.realClass); });
  WindowHandle found = NthMatch(
      buttons,
      [&](const Control& control) {
        const std::u16string text = NormalizeCaption(UpperCased(system.Text(control.handle)));
        // Captions also match after half-width folding, so full-width and half-width forms of the
        // same caption count as equal.
        return text == caption || HalfWidthFold(text) == foldedCaption;
      },
      n);
  // The class search runs only when the button search fails, including when fewer than n buttons
  // match. It uses the same n, counted afresh over all controls.
  if (found == kNoWindow) {
    const std::vector<Control> all = ControlsInScreenOrder(windows, window, true, [](const Control&) { return true; });
    found = NthMatch(
        all,
        [&](const Control& control) {
          // A control matches by its stored realClass or by its live class name, upper-cased and
          // trimmed.
          return control.realClass == name || UpperTrimmed(system.ClassName(control.handle)) == name;
        },
        n);
  }
  call.result = HandleValue(found);
}

}  // namespace kobu
