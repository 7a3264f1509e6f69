// TRY at run time: the markers in normal flow and the unwinding that EXIT,
// BREAK/CONTINUE, stop and errors do through a frame's TRY stack.
//
// Every TRY statement pushes an entry; FINALLY and EXCEPT reached in normal
// flow pop it. When control leaves a TRY any other way, the entry is popped by
// whoever moves control: the error reporter (HandleErrorByTry), EXIT and stop
// (RunPendingFinally), BREAK and CONTINUE (LeaveTryBlocksOfLoop).

#include "engine/block_markers.h"
#include "engine/exec_internal.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

std::optional<TryEntry> PopTryEntry(THensuFmt& frame) {
  if (frame.tryStack.empty()) return std::nullopt;
  const TryEntry entry = frame.tryStack.back();
  frame.tryStack.pop_back();
  return entry;
}

void LowerActiveExcepts(THensuFmt& frame) {
  if (frame.activeExceptCount > 0) --frame.activeExceptCount;
}

// Runs a FINALLY or EXCEPT body: the statements after the handler up to, not
// including, the ENDTRY.
RangeEnd RunHandlerBody(TUScript& engine, THensuFmt& frame, const TryEntry& entry) {
  const std::int32_t end = entry.EndTry();
  if (entry.toHandler <= 0 || entry.handlerToEnd <= 0 || end >= static_cast<std::int32_t>(frame.body.size())) {
    return RangeEnd::Done;  // no body that could be run
  }
  return RunRange(engine, frame, entry.Handler() + 1, end);
}

}  // namespace

std::optional<TryEntry> ParseTryStatement(std::u16string_view text, std::int32_t pc, std::size_t bodySize) {
  std::u16string fields(RestAfterFirstWord(text));
  TryEntry entry;
  entry.pc = pc;
  std::int32_t* const targets[] = {&entry.kind, &entry.toHandler, &entry.handlerToEnd};
  for (std::int32_t* target : targets) {
    const std::optional<std::int32_t> number = ParseDistance(CutToken(fields, u" ", /*skipEmpty=*/true));
    if (!number) return std::nullopt;
    *target = *number;
  }
  if (!TrimBlanks(fields).empty() || (entry.kind != kTryFinally && entry.kind != kTryExcept)) return std::nullopt;
  if (entry.toHandler <= 0 || entry.handlerToEnd <= 0 || entry.EndTry() >= static_cast<std::int64_t>(bodySize)) {
    return std::nullopt;
  }
  return entry;
}

void ExecuteTry(TUScript& engine, THensuFmt& frame, const std::optional<TryEntry>& entry) {
  if (!entry) {
    engine.ReportError(engine.Msg(MsgId::BlockTryFailure), &frame);
    return;
  }
  frame.tryStack.push_back(*entry);
  frame.tryMessage.clear();
  frame.tryLine.clear();
  if (entry->kind == kTryExcept) ++frame.activeExceptCount;
}

void ExecuteHandlerMarker(TUScript& engine, THensuFmt& frame, bool isExcept) {
  const std::optional<TryEntry> entry = PopTryEntry(frame);
  if (!entry || entry->kind != (isExcept ? kTryExcept : kTryFinally)) {
    engine.ReportError(engine.Msg(isExcept ? MsgId::ExecExceptMismatch : MsgId::ExecFinallyMismatch), &frame);
    return;
  }
  if (isExcept) {
    // The TRY body ended without an error: skip the EXCEPT body.
    LowerActiveExcepts(frame);
    frame.pc = entry->EndTry() - 1;
  }
  // A FINALLY body simply runs on.
}

void ExecuteTryMarker(TUScript& engine, THensuFmt& frame, std::u16string_view text) {
  const std::u16string_view word = FirstWord(text);
  if (word != marker::kTry) {
    ExecuteHandlerMarker(engine, frame, word == marker::kExcept);
    return;
  }
  ExecuteTry(engine, frame, ParseTryStatement(text, frame.pc, frame.body.size()));
}

void TUScript::RunPendingFinally(THensuFmt& frame) {
  const int stopLevel = StopLevel;
  if (Options.optFinally) StopLevel = 0;
  const std::int32_t pc = frame.pc;
  while (std::optional<TryEntry> entry = PopTryEntry(frame)) {
    if (entry->kind == kTryExcept) {
      LowerActiveExcepts(frame);
      continue;
    }
    RunHandlerBody(*this, frame, *entry);
    if (RunFailed || frame.exitFlag) break;
  }
  frame.pc = pc;
  if (Options.optFinally && StopLevel < stopLevel) StopLevel = stopLevel;
}

bool LeaveTryBlocksOfLoop(TUScript& engine, THensuFmt& frame, std::int32_t loopHead) {
  const std::int32_t pc = frame.pc;
  while (!frame.tryStack.empty()) {
    if (frame.tryStack.back().pc <= loopHead) break;  // this TRY encloses the loop
    const std::optional<TryEntry> entry = PopTryEntry(frame);
    if (entry->kind == kTryExcept) {
      LowerActiveExcepts(frame);
      continue;
    }
    const RangeEnd end = RunHandlerBody(engine, frame, *entry);
    if (end == RangeEnd::Left) {
      --frame.pc;
      return false;
    }
    if (end == RangeEnd::Stopped) return false;
  }
  frame.pc = pc;
  return true;
}

void SettleTryEntries(TUScript& engine, THensuFmt& frame, std::int32_t loopHead) {
  while (!frame.tryStack.empty()) {
    const TryEntry entry = frame.tryStack.back();
    if (entry.pc <= loopHead) break;
    frame.tryStack.pop_back();
    if (entry.kind == kTryExcept) LowerActiveExcepts(frame);
  }
}

bool HandleErrorByTry(TUScript& engine, THensuFmt& frame) {
  const std::int32_t pc = frame.pc;
  while (std::optional<TryEntry> entry = PopTryEntry(frame)) {
    if (entry->kind == kTryExcept) {
      LowerActiveExcepts(frame);
      frame.deferredError = false;
    }
    const RangeEnd end = RunHandlerBody(engine, frame, *entry);
    if (end == RangeEnd::Left) {
      // An error inside the handler body was taken by a TRY further out.
      --frame.pc;
      return true;
    }
    // BREAK, CONTINUE, EXIT or a failure inside the handler body: it decides.
    if (end == RangeEnd::Stopped) return true;
    if (entry->kind == kTryExcept) {
      frame.pc = entry->EndTry() - 1;  // go on after the ENDTRY
      return true;
    }
    // FINALLY bodies run while the error travels outward.
  }
  frame.pc = pc;
  return false;
}

}  // namespace kobu
