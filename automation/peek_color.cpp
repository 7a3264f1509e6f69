// PEEKCOLOR: the colour of one screen pixel.

#include "automation/image_builtins.h"
#include "automation/image_state.h"

namespace kobu {
namespace {

// A reading that fails (the desktop is switching, the screen is locked) is
// tried again after a pause, a bounded number of times.
constexpr int kReadAttempts = 5;

// Clears the busy flag however the call ends.
class PeekBusy {
 public:
  explicit PeekBusy(ImageState& state) : state_(state) { state_.peekBusy = true; }
  ~PeekBusy() { state_.peekBusy = false; }
  PeekBusy(const PeekBusy&) = delete;
  PeekBusy& operator=(const PeekBusy&) = delete;

 private:
  ImageState& state_;
};

}  // namespace

void PeekColorBuiltin(BuiltinCall& call) {
  TUScript& engine = call.engine;
  ImageState& state = ImageStateOf(engine);
  // Another PEEKCOLOR (a script thread's, run here on the main thread) is
  // reading: wait for it, as long as the run goes on.
  while (state.peekBusy && !engine.RunFailed && engine.StopLevel == 0) engine.PumpMessages(2);
  PeekBusy busy(state);
  int x = static_cast<int>(call.args.Integers[0]), y = static_cast<int>(call.args.Integers[1]);
  if (const auto origin = state.hooks.mouseOriginArea ? state.hooks.mouseOriginArea(engine) : std::nullopt) {
    x += origin->left;
    y += origin->top;
  }
  const platform::ScreenRect desktop = state.screen().VirtualDesktop();
  if (x < desktop.left || x >= desktop.right || y < desktop.top || y >= desktop.bottom) {
    call.result = ScriptValue::Int32(-1);
    return;
  }
  for (int attempt = 1;; ++attempt) {
    const platform::Result<std::uint32_t> colour = state.screen().ReadPixel(x, y);
    if (colour) {
      call.result = ScriptValue::Int32(static_cast<std::int32_t>(colour.value()));
      return;
    }
    if (attempt == kReadAttempts || engine.RunFailed || engine.StopLevel != 0) break;
    engine.Sleep(2000);
    engine.PumpMessages(100);
  }
  call.result = ScriptValue::Int32(-1);
}

}  // namespace kobu
