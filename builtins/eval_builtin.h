#pragma once
// EVAL(text): runs a statement given as text (THREAD, CALL, an assignment
// written with :=) or evaluates an expression and yields its value.

#include "builtins/builtin_args.h"

namespace kobu {

void BuiltinEval(BuiltinCall& call);

// The text prepared like a script line: indexed members F(X).Y as F[X].Y, a
// quoted text re-quoted with its inner quotes escaped, canonical case and
// blanks. False when the parentheses before a ")." cannot be matched.
bool PrepareEvalText(std::u16string_view text, std::u16string& prepared);

}  // namespace kobu
