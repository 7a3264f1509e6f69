/*
 * Attaches the input state over an input device, then provides the nine input built-ins to the
 * library under their script names.
 */
#include "automation/input_library.h"

#include <array>

#include "automation/input_builtins.h"
#include "automation/input_state.h"
#include "builtins/library.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr std::array<BuiltinProvision, 9> kProvisions = {{
    {u"MOUSEORG", BuiltinMouseOrigin},
    {u"MMV", BuiltinMouseMove},
    {u"BTN", BuiltinButton},
    {u"KBD", BuiltinKey},
    {u"SCKEY", BuiltinShortcutKey},
    {u"SENDSTR", BuiltinSendString},
    {u"DROPFILE", BuiltinDropFile},
    {u"GETKEYSTATE", BuiltinGetKeyState},
    {u"LOCKHARD", BuiltinLockHard},
}};

}  // namespace

void InstallInput(TUScript& engine, StandardLibrary& library, std::unique_ptr<platform::InputDevice> device) {
  // A null device is replaced by the build's own; InputState's constructor verifies that it is
  // non-null.
  if (!device) device = platform::CreateInputDevice();
  engine.AttachExtension(std::make_unique<InputState>(std::move(device)));
  library.Provide(kProvisions);
}

}  // namespace kobu
