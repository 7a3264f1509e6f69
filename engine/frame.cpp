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
  // Small value lists (scalars, short arrays) are kept for the next call's
  // variables; their values are released now.
  constexpr std::size_t kSpareCapacity = 16;
  constexpr std::size_t kSpareLists = 16;
  for (std::vector<ScriptValue>& values : variableValues) {
    if (values.capacity() > kSpareCapacity || spareValues.size() >= kSpareLists) continue;
    values.clear();
    spareValues.push_back(std::move(values));
  }
  variableValues.clear();
  variableBounds.clear();
  body = FrameBody();
}

}  // namespace kobu
