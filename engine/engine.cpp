/*
 * Builds the engine with a COM bridge that reports calls as unavailable, and holds small members
 * kept out of the per-concern files: unmasking source map entries and handing constant lookups to
 * the library.
 */
#include "engine/engine.h"

namespace kobu {

TUScript::TUScript(platform::Host& host, Language language)
    : host_(host), language_(language), com_(std::make_unique<UnavailableComBridge>()) {
  // Between file retries the engine processes 20 rounds of window messages.
  FileRetry.pump = [this] { PumpMessages(20); };
}

TUScript::~TUScript() = default;

std::u16string TUScript::SourceLine(std::size_t statement) const {
  if (statement >= SourceLines.size()) return {};
  std::u16string text = SourceLines[statement];
  // Each stored code unit was XORed with 0xAAAA, so a second XOR restores the text.
  for (char16_t& c : text) c = static_cast<char16_t>(c ^ 0xAAAA);
  return text;
}

double TUScript::NumericConstant(std::u16string_view name) {
  return library_ ? library_->NumericConstant(*this, name) : kConstantNotFound;
}

std::u16string TUScript::TextConstant(std::u16string_view name) {
  return library_ ? library_->TextConstant(*this, name) : std::u16string();
}

}  // namespace kobu
