#pragma once
// The engine's door to the built-in functions and named constants. The
// library sits above the engine; the application plugs one in (see
// builtins/library.h). Without one, no name is a built-in or a constant.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

class TUScript;
struct THensuFmt;
class ScriptValue;

// What a numeric constant look-up answers for a name it does not know.
inline constexpr double kConstantNotFound = -888888;

// The argument texts of a built-in call: cut at commas outside quotes,
// brackets and parentheses, each trimmed, until nothing but blanks is left (so
// "A, " has one argument and "A, , " two). The pieces are views into text.
std::vector<std::u16string_view> CutBuiltinArguments(std::u16string_view text);

class BuiltinLibrary {
 public:
  virtual ~BuiltinLibrary() = default;

  // The built-in's number, or -1. A leading GLOBAL. is dropped; case is ignored.
  virtual int Lookup(std::u16string_view name) const = 0;
  // Runs the call of built-in `number`; argumentText is the text between the
  // parentheses. The caller has set result to 0; a reported error leaves
  // RunFailed set.
  virtual void Dispatch(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                        ScriptValue& result) = 0;
  // The same for a call whose argument text the caller has already cut
  // (CutBuiltinArguments, kept with the call text so that a call that runs
  // again is not cut again). A library that does not use the pieces cuts the
  // text itself.
  virtual void DispatchArguments(TUScript& engine, int number, std::u16string_view argumentText,
                                 std::span<const std::u16string_view> arguments, THensuFmt& frame,
                                 ScriptValue& result) {
    (void)arguments;
    Dispatch(engine, number, argumentText, frame, result);
  }
  // The syntax check's look at a call `NAME(arguments)` of a built-in.
  virtual void CheckCall(TUScript& engine, std::u16string_view callText, THensuFmt& frame) = 0;
  // Named constants and system values: kConstantNotFound / the empty text for
  // a name that is none.
  virtual double NumericConstant(TUScript& engine, std::u16string_view name) = 0;
  virtual std::u16string TextConstant(TUScript& engine, std::u16string_view name) = 0;
};

}  // namespace kobu
