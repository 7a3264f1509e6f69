#pragma once
// Calling built-ins: the dispatcher that the call machinery hands a built-in
// call to, the argument vector it builds, the syntax-check of a call, and the
// helpers that the built-in groups share (the compensated wait, item lists
// gathered from raw arguments, the result arrays, the input lock).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"

namespace kobu {

// ---- calling (dispatch.cpp)

// A call whose name LookupBuiltin found: the math group directly, every other
// built-in through CallBuiltin with BuiltinGap and LastBuiltinEnd kept up to
// date around it. argumentText is the text between the parentheses. The
// caller sets result to 0 beforehand; a reported error leaves RunFailed set.
// handler: the built-in's operation (nullptr: not available in this build).
void DispatchBuiltin(TUScript& engine, int number, BuiltinHandler handler, std::u16string_view argumentText,
                     THensuFmt& frame, ScriptValue& result);
// The same for a call whose arguments the engine has cut already; the argument
// vector comes from pool.
void DispatchBuiltin(TUScript& engine, int number, BuiltinHandler handler,
                     std::span<const std::u16string_view> arguments, THensuFmt& frame, ScriptValue& result,
                     BuiltinArgsPool& pool);
// The same with the operation that the engine's library holds.
void DispatchBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                     ScriptValue& result);

// Builds BuiltinArgs from the argument text and runs the built-in's operation.
// result starts as the empty string, which is what a built-in that returns
// nothing yields.
void CallBuiltin(TUScript& engine, int number, BuiltinHandler handler, std::u16string_view argumentText,
                 THensuFmt& frame, ScriptValue& result);
void CallBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame, ScriptValue& result);

// The argument vector alone: arguments cut at commas outside quotes, brackets
// and parentheses, evaluated unless raw, converted, and checked against the
// text rule. number must be a general built-in. False when the call ends here
// (an error was reported, or the run is stopping).
bool BuildBuiltinArgs(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                      BuiltinArgs& args);
bool BuildBuiltinArgs(TUScript& engine, int number, std::span<const std::u16string_view> arguments, THensuFmt& frame,
                      BuiltinArgs& args);

// The math group: up to three arguments, each evaluated and read as a number
// (absent ones are 0); arguments after the third are ignored.
void CallMathBuiltin(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                     ScriptValue& result);

// The gap as the dispatcher records it: ticks since the previous general
// built-in returned, clipped to 0..999; 999 before the first one.
std::int64_t BuiltinGapFor(std::uint64_t now, std::uint64_t lastEnd);

// True for the built-ins that show windows, drive input or touch files through
// handles: called on a script thread, they run on the main thread.
bool IsMainThreadBuiltin(int number);

// ---- syntax check (builtin_check.cpp)

// The check pass's look at one call `NAME(arguments)` whose name is a built-in:
// each argument is checked as an expression (CheckMode), TOKEN's variable is
// checked as a variable, and the number of arguments against the minimum.
// Errors are reported and leave RunFailed set.
void CheckBuiltinCall(TUScript& engine, std::u16string_view callText, THensuFmt& frame);

// ---- helpers for the built-in groups (builtin_wait.cpp, gather_items.cpp, result_arrays.cpp)

// The compensated wait of MMV, BTN and ACW: the time the interpreter spent
// since the previous built-in (BuiltinGap) is taken off the requested wait.
// Answers the milliseconds to sleep: the remainder, 1 when the gap used up the
// wait by less than 10 ms, 0 beyond that.
std::int64_t CompensatedMilliseconds(std::int64_t requested, std::int64_t gap);
// Sleeps CompensatedMilliseconds(requested, engine.BuiltinGap). A long wait is
// cut into slices with message processing in between and ends early when the
// run stops or fails.
void CompensatedWait(TUScript& engine, std::int64_t requested);

// SCKEY and POPUPMENU hold InputBusy while they drive input; a second caller
// waits, processing messages in 2 ms steps, until the first one is done.
class InputBusyGuard {
 public:
  explicit InputBusyGuard(TUScript& engine);
  ~InputBusyGuard();
  InputBusyGuard(const InputBusyGuard&) = delete;
  InputBusyGuard& operator=(const InputBusyGuard&) = delete;

 private:
  TUScript& engine_;
};

// The item list of SLCTBOX, POPUPMENU, RECOSTATE and DROPFILE, from the raw
// argument texts args.Texts[firstIndex ..] (0-based): an array (with leading
// indexes selecting a sub-array) gives its elements, a hash table its values,
// anything else is evaluated. Entries that are blank are dropped. False when an
// evaluation failed (it has been reported).
bool GatherItems(BuiltinCall& call, int firstIndex, std::vector<std::u16string>& items);

// Global arrays that built-ins fill with a list of results.
enum class ResultArray { AllItemList, AllWinId, AllOleItem, AllImgX, AllImgY, GetdirFiles, EventPrm };
std::u16string_view ResultArrayName(ResultArray array);
// One of the names above (the check pass accepts them undeclared).
bool IsResultArrayName(std::u16string_view name);
// Empties the global array, creating it (upper bound -1) when it does not exist.
void ResetResultArray(TUScript& engine, ResultArray array);
void AppendResultArray(TUScript& engine, ResultArray array, const ScriptValue& value);

}  // namespace kobu
