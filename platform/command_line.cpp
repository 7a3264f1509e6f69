/*
 * Builds the interpreter's command text, adding quotes only when needed.
 */
#include "platform/command.h"

namespace kobu::platform {

std::u16string QuotedCommand(std::u16string_view command) {
  const bool hasBlank = command.find(u' ') != std::u16string_view::npos;
  // For example, a b becomes "a b", while ab stays unchanged.
  if (!hasBlank || command.starts_with(u"\"\"")) return std::u16string(command);
  std::u16string quoted(u"\"");
  quoted += command;
  quoted += u'"';
  return quoted;
}

}  // namespace kobu::platform
