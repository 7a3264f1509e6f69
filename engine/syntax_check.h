#pragma once
// The syntax check pass (TUScript::Check and the CheckMode answers of the
// evaluator) and its place in the play sequence.

#include <string_view>

#include "engine/engine.h"
#include "engine/program_text.h"

namespace kobu {

// The check step of a play, between Load and the first Run: the check runs
// when building the program reported a new or changed file (or always, when
// asked) and loading left RunFailed clear. When loading or checking failed,
// the file times forget the program, so that the next play checks again.
// Answers whether the check ran.
bool CheckAfterLoad(TUScript& engine, bool checkNeeded, ProgramFileTimes& times, bool always = false);

// ---- shared by the files of the pass (syntax_check*.cpp)

// A name as a variable may be written: no blank and none of ,+-*/=<>()!?
// outside its brackets.
bool IsWellFormedVariableName(std::u16string_view name);

// Reports prefix + name + suffix (the two languages put the name in
// different places).
void ReportNamed(TUScript& engine, MsgId prefix, std::u16string_view name, MsgId suffix, THensuFmt& frame);

// Checks the target of an assignment (or a FOR variable): a variable, array
// element or hash table entry that may be written, or a name that the check
// frame declares now. value is the checked right-hand side.
void CheckAssignmentTarget(TUScript& engine, std::u16string_view target, const ScriptValue& value, THensuFmt& frame);

}  // namespace kobu
