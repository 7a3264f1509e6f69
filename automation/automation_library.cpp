/*
 * Wires the window layer into an engine. InstallAutomation attaches a window ID table as an engine
 * extension and gives the library the names of the window built-ins with their functions.
 */
#include "automation/automation_library.h"

#include <array>

#include "automation/window_builtins.h"
#include "automation/window_id_table.h"
#include "builtins/library.h"
#include "engine/engine.h"

namespace kobu {

namespace {

// Script name paired with the function that carries it out.
constexpr std::array<BuiltinProvision, 10> kProvisions = {{
    {u"GETID", BuiltinGetId},
    {u"IDTOHND", BuiltinIdToHandle},
    {u"HNDTOID", BuiltinHandleToId},
    {u"GETALLWIN", BuiltinGetAllWindows},
    {u"GETCTLHND", BuiltinGetControlHandle},
    {u"EXEC", BuiltinExec},
    {u"STATUS", BuiltinStatus},
    {u"CTRLWIN", BuiltinControlWindow},
    {u"ACW", BuiltinActivateWindow},
    {u"MUSCUR", BuiltinMouseCursor},
}};

}  // namespace

void InstallAutomation(TUScript& engine, StandardLibrary& library, std::unique_ptr<platform::WindowSystem> system) {
  // With no system given, the platform's own is created before the table takes ownership of it.
  if (!system) system = platform::CreateWindowSystem();
  engine.AttachExtension(std::make_unique<WindowIdTable>(std::move(system)));
  library.Provide(kProvisions);
}

}  // namespace kobu
