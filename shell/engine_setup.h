#pragma once
// One complete engine: the built-in library with the operations of every
// layer, the COM and DLL bridges of the build and the run state of the layers
// above the engine. kobu.exe, kobuc and the end-to-end tests are wired here,
// so that they cannot differ.

namespace kobu {

class TUScript;

struct EngineSetup {
  // kobuc --no-dialogs: a script dialog writes its text to standard error and
  // answers as if cancelled.
  bool noDialogs = false;
};

void EquipEngine(TUScript& engine, const EngineSetup& setup);

}  // namespace kobu
