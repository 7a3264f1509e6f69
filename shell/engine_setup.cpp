#include "shell/engine_setup.h"

#include "builtins/library.h"
#include "engine/engine.h"
#include "forms/dialog_builtins.h"

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  InstallDialogs(engine, library,
                 setup.noDialogs ? CreateTextOnlyDialogs(engine.host()) : CreateSystemDialogs(engine.host()));
  // FIXME: the window, input, image, DLL and COM layers plug in here as they come.
}

}  // namespace kobu
