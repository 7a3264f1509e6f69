#pragma once
// MSGBOX, INPUT, SLCTBOX, FUKIDASI and POPUPMENU: the arguments read, the
// dialog shown through the engine's DialogState, the answer made a result.

#include <memory>
#include <span>

#include "builtins/library.h"
#include "forms/dialog_ui.h"

namespace kobu {

std::span<const BuiltinProvision> DialogProvisions();

// Attaches the dialog state with the given dialogs and provides the rows.
void InstallDialogs(TUScript& engine, StandardLibrary& library, std::unique_ptr<DialogUi> ui);

}  // namespace kobu
