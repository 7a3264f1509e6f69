#include "builtins/library.h"

#include "builtins/constants.h"
#include "builtins/dispatch.h"

namespace kobu {

void InstallBuiltinLibrary(TUScript& engine) {
  engine.NumericConstantLookup = NumericConstant;
  engine.TextConstantLookup = TextConstant;
  engine.LookupBuiltinHook = LookupBuiltin;
  engine.DispatchBuiltinHook = DispatchBuiltin;
  engine.CheckBuiltinCallHook = CheckBuiltinCall;
}

}  // namespace kobu
