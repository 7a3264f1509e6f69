/*
 * Lists the screen-pixel built-ins by script name, each with its handler, for the library to
 * provide.
 */
#include "automation/image_builtins.h"

#include <array>

namespace kobu {

std::span<const BuiltinProvision> ImageBuiltinRows() {
  static constexpr std::array<BuiltinProvision, 3> kRows = {{
      {u"CHKIMG", CheckImageBuiltin},
      {u"PEEKCOLOR", PeekColorBuiltin},
      {u"SAVEIMG", SaveImageBuiltin},
  }};
  return kRows;
}

}  // namespace kobu
