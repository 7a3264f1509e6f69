#pragma once
// The COM layer's run state: the apartment of the main thread, the COM-used
// flag and the event sinks. Sinks are disconnected and their objects released
// when a run starts and when it ends, so that no event of an earlier run calls
// a procedure.

#include <vector>

#include "com/event_sink.h"
#include "engine/engine_extension.h"

namespace kobu::com {

class ComState final : public EngineExtension {
 public:
  ComState();
  ~ComState() override;
  ComState(const ComState&) = delete;
  ComState& operator=(const ComState&) = delete;

  void OnRunStart(TUScript& engine) override { DisconnectAll(); }
  void OnRunEnd(TUScript& engine) override { DisconnectAll(); }

  bool ComUsed = false;            // CREATEOLEOBJ ran (the shell may re-execute the program)
  std::vector<TEventSink*> Sinks;  // each holds one reference

 private:
  void DisconnectAll();
};

// Installs the COM operations into the engine's library and attaches the state.
void InstallComLayer(TUScript& engine);

}  // namespace kobu::com
