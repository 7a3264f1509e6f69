#include "engine/engine.h"

namespace kobu {

// FIXME: TRY handling, deferred errors across frames, the location text and
// the log come with the statement executor; until then an error ends the run
// and is shown as it is.
void TUScript::ReportError(std::u16string_view message, THensuFmt* frame, bool force, bool catchable) {
  if ((RunFailed && !force) || StopLevel > 0) return;
  RunFailed = true;
  if (frame) frame->exitFlag = true;
  host_.ShowMessage(message, u"kobu");
}

void TUScript::ReportWarning(std::u16string_view message, THensuFmt* frame) { host_.ShowMessage(message, u"kobu"); }

}  // namespace kobu
