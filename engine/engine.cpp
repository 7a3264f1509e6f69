#include "engine/engine.h"

#include "builtins/library.h"

namespace kobu {

TUScript::TUScript(platform::Host& host, Language language) : host_(host), language_(language) {
  InstallBuiltinLibrary(*this);
}

TUScript::~TUScript() = default;

std::u16string TUScript::SourceLine(std::size_t statement) const {
  if (statement >= SourceLines.size()) return {};
  std::u16string text = SourceLines[statement];
  for (char16_t& c : text) c = static_cast<char16_t>(c ^ 0xAAAA);
  return text;
}

}  // namespace kobu
