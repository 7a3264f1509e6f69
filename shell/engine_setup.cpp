#include "shell/engine_setup.h"

#include <memory>

#include "automation/automation_library.h"
#include "automation/input_state.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "platform/input.h"

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  InstallAutomation(engine, library);
  engine.AttachExtension(std::make_unique<InputState>(platform::CreateInputDevice()));
  // FIXME: the dialog, image, DLL and COM layers plug in here
  // as they come; setup.noDialogs is for the dialogs.
  (void)setup;
}

}  // namespace kobu
