// STRCONV: the system's locale mapping (case, kana, width) with the script's
// SC_ flags as the mapping flags.

#include <cstdint>

#include "builtins/string_builtins.h"
#include "platform/text_map.h"

namespace kobu {

void BuiltinStrConv(BuiltinCall& call) {
  const auto flags = static_cast<std::uint32_t>(Int32Argument(call.args, 1));
  std::u16string mapped;
  // Flags the system refuses leave the text as it is.
  if (!platform::MapText(call.args.Texts[0], flags, mapped)) mapped = call.args.Texts[0];
  call.result = ScriptValue::Wide(std::move(mapped));
}

}  // namespace kobu
