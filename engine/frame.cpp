#include "engine/frame.h"

namespace kobu {

void THensuFmt::Reset() {
  static const THensuFmt fresh;  // the defaults, read only
  exitFlag = fresh.exitFlag;
  breakCount = fresh.breakCount;
  continueCount = fresh.continueCount;
  loopDepth = fresh.loopDepth;
  pc = fresh.pc;
  base = fresh.base;
  imageX = fresh.imageX;
  imageY = fresh.imageY;
  time = fresh.time;
  activeExceptCount = fresh.activeExceptCount;
  deferredError = fresh.deferredError;
  tryMessage.clear();
  tryLine.clear();
  module.clear();
  withTarget = ScriptValue();
  withStack.clear();
  loopStack.clear();
  tryStack.clear();
  hashNames.Clear();
  hashTables.clear();
  variableNames.Clear();
  variableValues.clear();
  variableBounds.clear();
  body = FrameBody();
}

}  // namespace kobu
