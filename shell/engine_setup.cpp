/*
 * Equips a TUScript with every layer in a fixed order. The built-in library comes first, and its
 * StandardLibrary reference is what the automation, input, control-item, image, accessibility and
 * dialog installers add to. On Windows, the DLL bridge and the COM layer are added last.
 */
#include "shell/engine_setup.h"

#include <memory>

#include "automation/accessibility_state.h"
#include "automation/accessible_items_search.h"
#include "automation/automation_library.h"
#include "automation/control_item_library.h"
#include "automation/control_item_state.h"
#include "automation/image_builtins.h"
#include "automation/image_hooks.h"
#include "automation/input_library.h"
#include "builtins/dll_call.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "forms/dialog_builtins.h"
#if defined(_WIN32)
#include "com/accessibility_service.h"
#include "com/com_state.h"
#include "com/dll_native.h"
#endif

namespace kobu {

void EquipEngine(TUScript& engine, const EngineSetup& setup) {
  StandardLibrary& library = InstallBuiltinLibrary(engine);
  InstallAutomation(engine, library);
  InstallInput(engine, library);
  InstallControlItems(engine, library);
  library.Provide(ImageBuiltinRows());
  ConnectImageHooks(engine);
#if defined(_WIN32)
  InstallAccessibility(engine, library, com::CreateAccessibilityService(engine));
#else
  // Builds other than Windows get the accessibility operations with a null service.
  InstallAccessibility(engine, library, nullptr);
#endif
  ControlItemsOf(engine).UseAccessibleItems(CreateAccessibleItemsSearch());
  // setup.noDialogs picks the text-only dialogs over the system dialogs; either kind is made from
  // the engine's host.
  InstallDialogs(engine, library,
                 setup.noDialogs ? CreateTextOnlyDialogs(engine.host()) : CreateSystemDialogs(engine.host()));
#if defined(_WIN32)
  engine.UseDllBridge(std::make_unique<DllCaller>(com::MakeWin32DllNative()));
  com::InstallComLayer(engine);
#endif
}

}  // namespace kobu
