#include "com/com_state.h"

#include <objbase.h>
#include <ole2.h>

#include <memory>

#include "builtins/library.h"
#include "com/com_bridge.h"
#include "com/ole_builtins.h"
#include "engine/engine.h"

namespace kobu::com {

// The main thread joins a single-threaded apartment for the life of the
// process: objects can outlive the engine's extensions (the engine destroys
// its extensions before its variables), and releasing them after leaving the
// apartment would call into unloaded servers.
ComState::ComState() { OleInitialize(nullptr); }

ComState::~ComState() { DisconnectAll(); }

void ComState::DisconnectAll() {
  for (TEventSink* sink : Sinks) {
    sink->Disconnect();
    sink->Release();
  }
  Sinks.clear();
}

void InstallComLayer(TUScript& engine) {
  engine.UseComBridge(std::make_unique<Win32ComBridge>());
  engine.AttachExtension(std::make_unique<ComState>());
  if (StandardLibrary* library = StandardLibraryOf(engine)) library->Provide(OleBuiltinProvisions());
}

}  // namespace kobu::com
