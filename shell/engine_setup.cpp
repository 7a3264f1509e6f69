#include "shell/engine_setup.h"

#include "automation/automation_library.h"
#include "automation/input_library.h"
#include "builtins/library.h"
#include "engine/engine.h"

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  InstallAutomation(engine, library);
  InstallInput(engine, library);
  // FIXME: the dialog, image, DLL and COM layers plug in here
  // as they come; setup.noDialogs is for the dialogs.
  (void)setup;
}

}  // namespace kobu
