#pragma once
// The run state of a layer above the engine (the window ID table, held keys
// and the input lock, COM objects, image caches, open dialogs...). The layer
// attaches one object to the engine; the engine owns it and tells it about
// the moments of a play that concern it, so that nothing a script did outlives
// its run, however the run ends.

namespace kobu {

class TUScript;

class EngineExtension {
 public:
  virtual ~EngineExtension() = default;

  // A new program is loaded (before its statements are read).
  virtual void OnLoad(TUScript& engine) {}
  // Run is about to execute the module constructors and the main body.
  virtual void OnRunStart(TUScript& engine) {}
  // The run has ended (EndRun), by its end, EXITEXIT, an error or stop; the
  // script threads have stopped. Release what the script left behind.
  virtual void OnRunEnd(TUScript& engine) {}
  // The main thread's time slice of message processing (every few ms while a
  // script runs, and during waits).
  virtual void OnPump(TUScript& engine) {}
  // A run-time error's message is about to be shown (on the main thread): the
  // user must be able to read and answer it.
  virtual void OnErrorShown(TUScript& engine) {}
};

}  // namespace kobu
