/*
 * Supplies the dialog look from the engine's options and tracks which balloons are open so they
 * close with their owner. ShowBalloon records each thread slot in a bitmask and publishes the
 * balloon window to the WindowIdTable. OnPump closes a thread's balloon once its slot is empty or
 * finished, and OnRunEnd closes all of them.
 */
#include "forms/dialog_state.h"

#include "automation/window_id_table.h"
#include "engine/engine.h"

namespace kobu {

DialogLook DialogState::Look(const TUScript& engine) const {
  DialogLook look;
  look.title = engine.Options.dialogTitle.value_or(engine.ApplicationTitle);
  const FontOption& font = engine.Options.defaultFont ? *engine.Options.defaultFont : programFont;
  look.fontName = font.name;
  // A zero or negative size becomes 0, which the dialogs read as the form's own size.
  look.fontSize = font.size > 0 ? font.size : 0;
  look.language = engine.language();
  return look;
}

namespace {

void RegisterBalloon(TUScript& engine, int owner, WindowHandle window) {
  WindowIdTable* windows = engine.Extension<WindowIdTable>();
  if (!windows) return;
  // Owners outside -1 and the thread balloon range are ignored, and nothing is registered when the
  // engine has no window table.
  if (owner == kMainBalloon) {
    windows->SetOwnWindow(OwnWindow::Balloon, window);
  } else if (owner >= 0 && owner < kThreadBalloonCount) {
    windows->SetThreadBalloon(owner, window);
  }
}

}  // namespace

void DialogState::ShowBalloon(TUScript& engine, int owner, const BalloonRequest& request) {
  ui_->ShowBalloon(owner, request);
  if (owner >= 0 && owner < kThreadSlotCount) threadBalloons_ |= 1u << owner;
  RegisterBalloon(engine, owner, static_cast<WindowHandle>(ui_->BalloonWindow(owner)));
}

void DialogState::CloseBalloon(TUScript& engine, int owner) {
  ui_->CloseBalloon(owner);
  RegisterBalloon(engine, owner, kNoWindow);
}

void DialogState::OnPump(TUScript& engine) {
  // A thread's balloon goes with the thread.
  for (int slot = 0; threadBalloons_ != 0 && slot < kThreadSlotCount; ++slot) {
    if ((threadBalloons_ & (1u << slot)) == 0) continue;
    const auto& thread = engine.ThreadSlots[static_cast<std::size_t>(slot)];
    if (thread && !thread->Finished()) continue;
    CloseBalloon(engine, slot);
    threadBalloons_ &= ~(1u << slot);
  }
}

void DialogState::OnRunEnd(TUScript& engine) {
  CloseBalloon(engine, kMainBalloon);
  for (int slot = 0; slot < kThreadSlotCount; ++slot) CloseBalloon(engine, slot);
  threadBalloons_ = 0;
}

DialogState* DialogStateOf(const TUScript& engine) { return engine.Extension<DialogState>(); }

}  // namespace kobu
