#include "shell/engine_setup.h"

#include "automation/image_builtins.h"
#include "builtins/library.h"
#include "engine/engine.h"

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  library.Provide(ImageBuiltinRows());
  // FIXME: the dialog, window, input, image, DLL and COM layers plug in here
  // as they come; setup.noDialogs is for the dialogs.
  (void)setup;
}

}  // namespace kobu
