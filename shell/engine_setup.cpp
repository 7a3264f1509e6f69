#include "shell/engine_setup.h"

#include <memory>

#include "automation/input_state.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "forms/dialog_builtins.h"
#include "platform/input.h"

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  engine.AttachExtension(std::make_unique<InputState>(platform::CreateInputDevice()));
  InstallDialogs(engine, library,
                 setup.noDialogs ? CreateTextOnlyDialogs(engine.host()) : CreateSystemDialogs(engine.host()));
  // FIXME: the window, image, DLL and COM layers plug in here as they come.
}

}  // namespace kobu
