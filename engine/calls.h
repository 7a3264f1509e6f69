#pragma once
// Pieces of the call dispatcher shared by its files (calls.cpp, call_user.cpp,
// call_args.cpp): the parsed parameter list of a definition, argument
// splitting, parameter binding and the copy back of VAR parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/exec_form.h"

namespace kobu {

// One parameter of a FUNCTION or PROCEDURE definition: name, VAR name,
// name = default, name[] or VAR name[] (an array parameter may have a default too).
struct Parameter {
  std::u16string name;  // without VAR, brackets and default
  bool byReference = false;
  bool isArray = false;
  std::optional<std::u16string> defaultText;
};

// A definition as the dispatcher needs it, parsed once per run.
struct FunctionDefinition {
  std::u16string definitionText;  // the statement it was parsed from (validates the cache entry)
  std::vector<Parameter> parameters;
  // The statements after the definition up to the first one that is exactly
  // FEND: the body that every call's frame shares.
  std::shared_ptr<const std::vector<std::u16string>> body;
  // The decoded forms of the body's statements, made as they run.
  std::shared_ptr<StatementForms> forms;
  // For a function outside modules: that no parameter names a constant or a
  // text block, known while those two tables hold constantsSeen - 1 names in
  // all (they only grow while the program runs; 0: not known). Changed only
  // under the engine lock.
  mutable std::size_t constantsSeen = 0;
};

// The parameters of a definition statement "FUNCTION F(A, VAR B[], C = 5)".
std::vector<Parameter> ParseParameterList(std::u16string_view definition);

// The parsed definition at a statement number, parsed once per definition
// text (a call parses nothing while the program stays loaded).
std::shared_ptr<const FunctionDefinition> DefinitionAt(TUScript& engine, std::int32_t definition);

// The argument text of a call cut at commas outside quotes, brackets and
// parentheses, each piece trimmed. An empty or blank text has no arguments.
std::vector<std::u16string> SplitArguments(std::u16string_view text);

// Position of the first '.' outside quotes, parentheses and brackets, or npos.
std::size_t MemberPeriodOf(std::u16string_view text);

// Who a call goes to, in the one order that both the run (Call) and the syntax
// check (CheckCall) follow: a script function; then, for a plain call (not
// CALL, not THREAD), a built-in, a member of an automation object, a DLL
// function.
struct Callee {
  enum class Kind { Function, Builtin, Member, Dll, Unknown };
  Kind kind = Kind::Unknown;
  int index = -1;                  // function, built-in number or DLL declaration
  std::u16string module;           // a script function's module
  std::u16string_view unprefixed;  // the name without GLOBAL.
};
Callee ResolveCallee(TUScript& engine, std::u16string_view name, const THensuFmt& frame, bool threadFlag,
                     bool callFlag);

// What an argument bound to a VAR parameter has to hand back after the call.
struct ReferenceBinding {
  std::size_t parameter = 0;  // index into the parameter list
  std::u16string argumentText;
  enum class Kind { Scalar, Array, SubArray, HashTable } kind = Kind::Scalar;
  // SubArray: the first element and the element count of the slice in the
  // caller's array (its bounds never change through the callee).
  std::size_t sliceStart = 0;
  std::size_t sliceCount = 0;
};

// Binds the parameters of a definition in the new frame. argumentValues holds
// the evaluated value of every argument that is not bound to an array
// parameter. Answers false when it reported an error.
bool BindParameters(TUScript& engine, const FunctionDefinition& definition, THensuFmt& caller, THensuFmt& callee,
                    const std::vector<std::u16string>& argumentTexts, const std::vector<ScriptValue>& argumentValues,
                    std::vector<ReferenceBinding>& references);

// Hands the final values of the VAR parameters back to the caller's variables.
void CopyBackReferences(TUScript& engine, const FunctionDefinition& definition, THensuFmt& caller, THensuFmt& callee,
                        const std::vector<ReferenceBinding>& references);

}  // namespace kobu
