#include "forms/dialog_state.h"

#include "engine/engine.h"

namespace kobu {

DialogLook DialogState::Look(const TUScript& engine) const {
  DialogLook look;
  look.title = engine.Options.dialogTitle.value_or(engine.ApplicationTitle);
  const FontOption& font = engine.Options.defaultFont ? *engine.Options.defaultFont : programFont;
  look.fontName = font.name;
  look.fontSize = font.size > 0 ? font.size : 0;
  look.language = engine.language();
  return look;
}

void DialogState::NoteBalloon(int owner) {
  if (owner >= 0 && owner < kThreadSlotCount) threadBalloons_ |= 1u << owner;
}

void DialogState::OnPump(TUScript& engine) {
  // A thread's balloon goes with the thread.
  for (int slot = 0; threadBalloons_ != 0 && slot < kThreadSlotCount; ++slot) {
    if ((threadBalloons_ & (1u << slot)) == 0) continue;
    const auto& thread = engine.ThreadSlots[static_cast<std::size_t>(slot)];
    if (thread && !thread->Finished()) continue;
    ui_->CloseBalloon(slot);
    threadBalloons_ &= ~(1u << slot);
  }
}

void DialogState::OnRunEnd(TUScript&) {
  ui_->CloseBalloon(kMainBalloon);
  for (int slot = 0; slot < kThreadSlotCount; ++slot) ui_->CloseBalloon(slot);
  threadBalloons_ = 0;
}

DialogState* DialogStateOf(const TUScript& engine) { return engine.Extension<DialogState>(); }

}  // namespace kobu
