/*
 * Implements five script built-ins that read their arguments into request structs, show a dialog
 * through the DialogUi held by the engine's DialogState, and turn the user's answer into the
 * call's result. Each modal call creates an EngineWait that lives as long as the dialog is open,
 * so the engine keeps serving script threads and a stop cancels the dialog. FUKIDASI instead hands
 * its request to DialogState, which tracks balloons per owner. InstallDialogs must run first,
 * because StateOf dereferences the attached DialogState without checking it.
 */
#include "forms/dialog_builtins.h"

#include <algorithm>
#include <optional>

#include "automation/input_lock.h"
#include "automation/input_state.h"
#include "builtins/dispatch.h"
#include "engine/engine.h"
#include "engine/numeric_text.h"
#include "forms/dialog_state.h"
#include "forms/popup_items.h"
#include "forms/select_list.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

constexpr std::int32_t kButtonOk = 1;
constexpr std::int32_t kAllButtons = 127;
constexpr unsigned kIdleMilliseconds = 10;
// The progress bar counts milliseconds in 32 bits.
constexpr std::int64_t kMaxTimeoutSeconds = 2147483;

// While a dialog waits for its user, the engine serves the calls of script
// threads and is free for them; a stop closes the dialog. A modal dialog lets
// the user's input through for its time when LOCKHARD blocks it.
class EngineWait final : public ModalWait {
 public:
  enum class Lock { Keep, Lift };
  // With Lift, the input lock is suspended only when an InputState exists and input is actually
  // locked; otherwise input_ stays null and the destructor resumes nothing, so suspend and resume
  // always pair.
  EngineWait(TUScript& engine, Lock lock) : engine_(engine) {
    if (lock == Lock::Lift) input_ = engine.Extension<InputState>();
    if (input_ && !input_->InputLocked) input_ = nullptr;
    if (input_) SuspendInputLock(engine_, *input_, kNoWindow);
  }
  ~EngineWait() override {
    if (input_) ResumeInputLock(engine_, *input_, kNoWindow);
  }
  EngineWait(const EngineWait&) = delete;
  EngineWait& operator=(const EngineWait&) = delete;

  // Sleeping 10 ms before pumping one message keeps a dialog's wait loop from spinning the
  // processor.
  void Idle() override {
    engine_.Sleep(kIdleMilliseconds);
    engine_.PumpMessages(1);
  }
  bool Abandoned() override { return engine_.StopLevel > 0 || engine_.RunFailed; }
  // The engine stays released for the whole foreign loop; each serve call takes it back by ending
  // the Unlocked scope only when hand-overs are pending, serves them, then releases it again.
  void RunForeignLoop(const std::function<void(const std::function<void()>& serve)>& loop) override {
    std::optional<TUScript::Unlocked> free;
    free.emplace(engine_);
    // Called from inside the system's loop: the engine is taken back only
    // while there is something to run.
    loop([this, &free] {
      if (!engine_.HandOversPending()) return;
      free.reset();
      engine_.ServeHandOvers();
      free.emplace(engine_);
    });
  }

 private:
  TUScript& engine_;
  InputState* input_ = nullptr;
};

DialogState& StateOf(BuiltinCall& call) { return *DialogStateOf(call.engine); }

// x and y at argument positions (0-based); absent, or both -1, is centred.
std::optional<ScreenPoint> PositionAt(const BuiltinArgs& args, int xIndex) {
  // Both x and y must be passed: with xIndex 2, ArgCount must be at least 4.
  if (args.ArgCount <= xIndex + 1) return std::nullopt;
  const std::int32_t x = Int32Argument(args, xIndex);
  const std::int32_t y = Int32Argument(args, xIndex + 1);
  if (x == -1 && y == -1) return std::nullopt;
  return ScreenPoint{x, y};
}

void BuiltinMsgbox(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  MessageBoxRequest request;
  request.look = StateOf(call).Look(call.engine);
  request.message = PrepareMessage(args.Texts[0], true);
  // Masking keeps only the seven known button bits, so 128, for example, becomes 0 and falls back
  // to OK on the next line.
  request.buttons = args.ArgCount >= 2 ? static_cast<std::int32_t>(args.Integers[1] & kAllButtons) : kButtonOk;
  // No known bit would leave the box without a way to answer it.
  if (request.buttons <= 0) request.buttons = kButtonOk;
  request.at = PositionAt(args, 2);
  // Focus button and position are optional trailing arguments; 0 keeps the dialog's designed
  // default.
  request.focusButton = args.ArgCount >= 5 ? Int32Argument(args, 4) : 0;
  EngineWait wait(call.engine, EngineWait::Lock::Lift);
  call.result = ScriptValue::Int32(StateOf(call).Ui().ShowMessageBox(request, wait));
}

void BuiltinInput(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  InputRequest request;
  request.look = StateOf(call).Look(call.engine);
  request.message = args.Texts[0];
  request.defaultText = args.Texts[1];
  request.password = args.ArgCount >= 3 && args.Integers[2] != 0;
  // Both coordinates are needed, and whatever values they hold, -1 included, become an explicit
  // position.
  if (args.ArgCount >= 5) request.at = ScreenPoint{Int32Argument(args, 3), Int32Argument(args, 4)};
  EngineWait wait(call.engine, EngineWait::Lock::Lift);
  std::optional<std::u16string> answer = StateOf(call).Ui().ShowInput(request, wait);
  // A cancelled input gives an empty ScriptValue; a numeric answer comes back as narrow code-page
  // text and any other answer as wide text.
  if (!answer) {
    call.result = ScriptValue();
  } else if (IsNumericText(*answer)) {
    call.result = ScriptValue::Narrow(platform::WideToAnsi(*answer));
  } else {
    call.result = ScriptValue::Wide(std::move(*answer));
  }
}

void BuiltinSlctbox(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  std::vector<std::u16string> entries;
  // GatherItems collects the item texts from argument 2 onward; when it fails, the call returns
  // without setting a result.
  if (!GatherItems(call, 2, entries)) return;
  SelectRequest request;
  request.look = StateOf(call).Look(call.engine);
  request.kind = Int32Argument(args, 0);
  // Clamped so the timeout in milliseconds fits 32 bits: 2147483 s is 2147483000 ms, just under
  // 2147483647.
  request.timeoutSeconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(args.Integers[1], 0, kMaxTimeoutSeconds));
  // Leading numeric entries become the position and the next entry the message, so the list itself
  // can place the box.
  SelectList list = SplitSelectList(std::move(entries), request.kind);
  request.at = list.at;
  request.message = std::move(list.message);
  request.items = std::move(list.items);
  EngineWait wait(call.engine, EngineWait::Lock::Lift);
  const SelectAnswer answer = StateOf(call).Ui().ShowSelect(request, wait);
  call.result = SelectResult(request.kind, request.items, answer.chosen, answer.timedOut);
}

void BuiltinFukidasi(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  BalloonRequest request;
  request.text = args.Texts[0];
  request.x = Int32Argument(args, 1);
  request.y = Int32Argument(args, 2);
  request.direction = Int32Argument(args, 3);
  request.fontSize = Int32Argument(args, 4);
  request.fontName = args.Texts[5];
  request.fontColor = Int32Argument(args, 6);
  request.backColor = Int32Argument(args, 7);
  request.transparency = args.ArgCount >= 9 ? Int32Argument(args, 8) : 0;
  DialogState& state = StateOf(call);
  request.look = state.Look(call.engine);
  // The caller's thread slot is the balloon's owner, and FUKIDASI sets no result.
  state.ShowBalloon(call.engine, call.callerSlot, request);
}

void BuiltinPopupmenu(BuiltinCall& call) {
  std::vector<std::u16string> texts;
  if (!GatherItems(call, 0, texts)) return;
  PopupRequest request;
  request.items = NestPopupItems(texts);
  request.at = PositionAt(call.args, 1);
  InputBusyGuard busy(call.engine);
  // Keep leaves any input lock in place for the popup menu, unlike the other dialogs, which lift
  // it.
  EngineWait wait(call.engine, EngineWait::Lock::Keep);
  call.result = ScriptValue::Int32(StateOf(call).Ui().ShowPopupMenu(request, wait));
}

constexpr BuiltinProvision kDialogRows[] = {
    {u"MSGBOX", BuiltinMsgbox},     {u"INPUT", BuiltinInput},         {u"SLCTBOX", BuiltinSlctbox},
    {u"FUKIDASI", BuiltinFukidasi}, {u"POPUPMENU", BuiltinPopupmenu},
};

}  // namespace

std::span<const BuiltinProvision> DialogProvisions() { return kDialogRows; }

void InstallDialogs(TUScript& engine, StandardLibrary& library, std::unique_ptr<DialogUi> ui) {
  // The state is attached before the rows are provided, since every built-in reaches it through
  // StateOf.
  engine.AttachExtension(std::make_unique<DialogState>(std::move(ui)));
  library.Provide(DialogProvisions());
}

}  // namespace kobu
