#pragma once
// The engine's door to functions declared with DEF_DLL. The DLL layer sits
// above the engine and is plugged in by the application; without it a call of
// a declared function reports that DLL calls are not available.

#include <string>
#include <string_view>
#include <vector>

namespace kobu {

class TUScript;
struct THensuFmt;
class ScriptValue;

// A DLL call has this many argument positions at least: those the call does
// not write are integer 0 with an empty text.
inline constexpr std::size_t kDllArgumentSlots = 64;

class DllBridge {
 public:
  virtual ~DllBridge() = default;

  // name: the function as declared, without its module prefix; declaration:
  // the DEF_DLL text; the arguments as the call wrote them (one text and one
  // value each; positions up to kDllArgumentSlots beyond them count as
  // integer 0 with an empty text). An argument for a parameter declared with
  // [] carries its text only (the bridge reads and writes the array by name).
  virtual void Call(TUScript& engine, std::u16string_view name, std::u16string_view declaration, ScriptValue& result,
                    THensuFmt& frame, const std::vector<std::u16string>& argumentTexts,
                    const std::vector<ScriptValue>& argumentValues) = 0;
};

}  // namespace kobu
