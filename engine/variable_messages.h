#pragma once
// The messages of the variable layer. The two languages often put the name in
// different places, so a message is built from a prefix row, the name and a
// suffix row.

#include <string_view>

#include "engine/engine.h"

namespace kobu {

void ReportVariableError(TUScript& engine, MsgId prefix, std::u16string_view name, MsgId suffix, THensuFmt& frame);
void ReportPrefixedError(TUScript& engine, MsgId prefix, std::u16string_view name, THensuFmt& frame);
void ReportSuffixedError(TUScript& engine, std::u16string_view name, MsgId suffix, THensuFmt& frame);

inline void ReportNotDefined(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  ReportVariableError(engine, MsgId::VarNotDefinedPrefix, name, MsgId::VarNotDefinedSuffix, frame);
}
inline void ReportOutOfRange(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  ReportVariableError(engine, MsgId::VarOutOfRangePrefix, name, MsgId::VarOutOfRangeSuffix, frame);
}

}  // namespace kobu
