#pragma once
// StandardLibrary: the engine's BuiltinLibrary. It knows every built-in of the
// one table (builtin_table.cpp) and the named constants; the groups of this
// layer come with their operations, and the layers above (windows and input,
// images, dialogs, COM, DLL calls) provide theirs as rows when the application
// wires the engine together. A built-in that nobody provided reports that it
// is not available in this build.

#include <array>
#include <span>
#include <string_view>

#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"
#include "engine/builtin_library.h"

namespace kobu {

// One operation that a layer supplies for a built-in of the table, by name.
struct BuiltinProvision {
  std::u16string_view name;
  BuiltinHandler handler;
};

class StandardLibrary final : public BuiltinLibrary {
 public:
  StandardLibrary();

  // Installs the operations; a name that is not in the table is a programming
  // error of the providing layer (it fails an invariant check).
  void Provide(std::span<const BuiltinProvision> rows);
  // The operation of built-in `number`, nullptr when nobody provided one.
  BuiltinHandler HandlerOf(int number) const;

  int Lookup(std::u16string_view name) const override;
  void Dispatch(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                ScriptValue& result) override;
  void DispatchArguments(TUScript& engine, int number, std::u16string_view argumentText,
                         std::span<const std::u16string_view> arguments, THensuFmt& frame,
                         ScriptValue& result) override;
  void CheckCall(TUScript& engine, std::u16string_view callText, THensuFmt& frame) override;
  double NumericConstant(TUScript& engine, std::u16string_view name) override;
  std::u16string TextConstant(TUScript& engine, std::u16string_view name) override;

 private:
  std::array<BuiltinHandler, kBuiltinCount> handlers_{};
  BuiltinArgsPool argsPool_;
};

// The engine's library when it is a StandardLibrary (the dispatcher's helpers
// and the tests reach the handlers through it), else nullptr.
StandardLibrary* StandardLibraryOf(const TUScript& engine);

// Plugs a fresh StandardLibrary into the engine and answers it, so that
// the caller can provide the rows of further layers.
StandardLibrary& InstallBuiltinLibrary(TUScript& engine);

}  // namespace kobu
