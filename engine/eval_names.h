#pragma once
// Reading the names of an expression. A simple name remembers where the
// variable layer found it (a slot of the running frame, a global slot, TRUE or
// FALSE) and is read from there directly next time, after checking that the
// lookup rules would still find it there: the slot must hold that very name,
// and a global or TRUE/FALSE is only taken when the frame has no variable of
// that name and does not run a module function. Everything else goes through
// GetValue, ComGet and the checks of the variable layer.

#include "engine/eval_compile.h"
#include "engine/frame.h"
#include "engine/value.h"

namespace kobu {

class TUScript;

// The stored value that the name reads, when its slot hint still holds (no
// message can result then); null when the name needs the full lookup.
const ScriptValue* PeekExpressionName(const TUScript& engine, const THensuFmt& frame, EvalName& name);

// Reads the name into value. Dotted names go to the COM layer unless they are
// module, THIS., GLOBAL. or WITH paths. A simple name learns where it was
// found.
void ReadExpressionName(TUScript& engine, THensuFmt& frame, EvalName& name, ScriptValue& value);
// The same for a name read once: nothing to learn and nothing to check.
void ReadExpressionName(TUScript& engine, THensuFmt& frame, std::u16string_view name, NameClass nameClass,
                        ScriptValue& value);

// Assigns value to a simple name written as an assignment target, through the
// same slot hints: a variable found where the lookup rules would find it is
// written in place, anything else goes through SetValue (which declares new
// locals), and the hint is learnt from where the value landed.
void WriteExpressionName(TUScript& engine, THensuFmt& frame, EvalName& name, ScriptValue value);

}  // namespace kobu
