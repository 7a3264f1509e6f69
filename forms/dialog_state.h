#pragma once
// The run state of the script dialogs: the dialogs of the build (or their
// text-only stand-in), the program's dialog font and the balloons, which the
// end of their thread or of the run closes.

#include <memory>

#include "engine/engine_extension.h"
#include "engine/option_table.h"
#include "forms/dialog_ui.h"

namespace kobu {

class TUScript;

class DialogState final : public EngineExtension {
 public:
  explicit DialogState(std::unique_ptr<DialogUi> ui) : ui_(std::move(ui)) {}

  DialogUi& Ui() { return *ui_; }
  // The program setting DefaultFont (empty parts: the form's font).
  FontOption programFont;
  // Title and font of the dialogs for the running script.
  DialogLook Look(const TUScript& engine) const;
  // FUKIDASI for an owner (kMainBalloon or a thread slot): the balloon is
  // shown, moved or hidden, and the window table learns its window so that
  // searches skip it and GET_FUKIDASI_WIN names it.
  void ShowBalloon(TUScript& engine, int owner, const BalloonRequest& request);

  void OnPump(TUScript& engine) override;
  void OnRunEnd(TUScript& engine) override;

 private:
  void CloseBalloon(TUScript& engine, int owner);

  std::unique_ptr<DialogUi> ui_;
  unsigned threadBalloons_ = 0;  // bit per thread slot whose balloon may be shown
};

// The engine's DialogState, nullptr when the dialogs are not wired in.
DialogState* DialogStateOf(const TUScript& engine);

}  // namespace kobu
