/*
 * Describe joins the call name, the system's message for the code when it has one, and the code
 * with our file's base name and line.
 */
#include "platform/failure.h"

#include "platform/codepage.h"

namespace kobu::platform {

std::u16string Failure::Describe() const {
  std::u16string text = Utf8ToWide(call);
  text += u": ";
  const std::u16string system = SystemErrorText(code);
  if (!system.empty()) {
    text += system;
    text += u' ';
  }
  std::string where = "(" + std::to_string(code) + ", ";
  std::string_view source(file);
  // Only what follows the last '/' or '\' is kept.
  if (const std::size_t slash = source.find_last_of("/\\"); slash != std::string_view::npos) {
    source.remove_prefix(slash + 1);
  }
  where.append(source);
  where += ":" + std::to_string(line) + ")";
  text += Utf8ToWide(where);
  return text;
}

}  // namespace kobu::platform
