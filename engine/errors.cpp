// Run-time errors and warnings: TRY handling, errors deferred to a caller's
// EXCEPT, the log line and the message shown to the user.

#include <string>

#include "engine/exec_internal.h"
#include "engine/name_list.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

// Load errors carry their number ("SyntaxError-45") into the log only; the
// user sees the hyphen and up to three digits as blanks.
std::u16string HideSyntaxErrorNumber(std::u16string text) {
  constexpr std::u16string_view kTag = u"SYNTAXERROR-";
  const std::size_t found = ToUpperAscii(text).find(kTag);
  if (found == std::u16string::npos) return text;
  std::size_t i = found + kTag.size() - 1;
  text[i++] = u' ';
  for (int digits = 0; digits < 3 && i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++digits) text[i++] = u' ';
  return text;
}

// An EXCEPT in a caller will take the error: this frame ends after its FINALLY
// parts and the caller raises the message again at its own statement.
void DeferToCaller(TUScript& engine, THensuFmt& frame) {
  frame.deferredError = true;
  engine.RunPendingFinally(frame);
  frame.exitFlag = true;
}

std::u16string Caption(const TUScript& engine) {
  return engine.Options.dialogTitle ? *engine.Options.dialogTitle : engine.ApplicationTitle;
}

}  // namespace

void TUScript::ReportError(std::u16string_view message, THensuFmt* frame, bool force, bool catchable) {
  if ((RunFailed && !force) || StopLevel > 0) return;
  THensuFmt& target = frame ? *frame : GlobalFrame;
  // Once an error has ended this frame for a caller's EXCEPT, what follows in
  // the frame (the evaluator's own complaint about the failed call) is noise.
  if (target.deferredError && !force) return;
  const std::u16string trimmed(TrimText(message));
  target.tryMessage = trimmed;
  target.tryLine = LocationText(target);
  if (catchable) {
    if (HandleErrorByTry(*this, target)) return;
    if (target.activeExceptCount > 0) {
      DeferToCaller(*this, target);
      return;
    }
  }
  std::u16string full = trimmed;
  full += u'\r';
  full += target.tryLine;
  WriteLog(full);
  // Set before the modal message: nothing that its message loop dispatches may
  // run script code of a failed run, and every script thread stops.
  RunFailed = true;
  const std::u16string shown = HideSyntaxErrorNumber(std::move(full));
  const std::u16string caption = Caption(*this);
  // The sound and the message belong to the main thread's windows.
  RunOnMain([&] {
    TellExtensions([this](EngineExtension& extension) { extension.OnErrorShown(*this); });
    host_.ShowMessage(shown, caption);
  });
}

void TUScript::ReportWarning(std::u16string_view message, THensuFmt* frame) {
  if (RunFailed || StopLevel > 0) return;
  THensuFmt& target = frame ? *frame : GlobalFrame;
  if (target.deferredError) return;
  const std::u16string trimmed(TrimText(message));
  target.tryMessage = trimmed;
  target.tryLine = LocationText(target);
  const bool hadTry = !target.tryStack.empty();
  if (HandleErrorByTry(*this, target)) return;
  if (target.activeExceptCount > 0) {
    DeferToCaller(*this, target);
    return;
  }
  const std::u16string caption = Caption(*this);
  RunOnMain([&] { host_.ShowMessage(trimmed, caption); });
  if (hadTry) RunFailed = true;
}

}  // namespace kobu
