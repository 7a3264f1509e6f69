// Evaluates arbitrary expression texts in a frame with a few variables of
// every kind, once compiled afresh and then twice from the statement cache;
// all three results must agree, and nothing may crash or hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/value.h"
#include "platform/codepage.h"
#include "platform/host.h"

namespace {

// Drops all output and messages and pumps nothing, so evaluation runs without any window.
class SilentHost : public kobu::platform::Host {
 public:
  void ProcessMessages() override {}
  void WriteOutput(std::u16string_view) override {}
  void ShowMessage(std::u16string_view, std::u16string_view) override {}
};

void Define(kobu::TUScript& engine, std::u16string_view name, const kobu::ScriptValue& value) {
  engine.DeclareVariable(name, engine.GlobalFrame);
  engine.SetValue(name, value, false, true, engine.GlobalFrame);
}

// The fingerprint is F or K for the failure flag, then one letter for the value kind (kind 0 gives
// 'a'), then the value's text when it converts. Two rounds match only if all three agree.
std::u16string Fingerprint(const kobu::ScriptValue& value, bool failed) {
  std::u16string text = failed ? u"F" : u"K";
  text += static_cast<char16_t>(u'a' + static_cast<int>(value.Kind()));
  std::u16string body;
  if (kobu::TryValueToText(value, body)) text += body;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Empty inputs and inputs over 4096 bytes are skipped. Bit 0 of the first byte sets CheckMode
  // and bit 1 sets all three options, so 0x03 turns on both; the remaining bytes are UTF-8.
  if (size == 0 || size > 4096) return 0;
  const bool checkMode = (data[0] & 1) != 0;
  const bool options = (data[0] & 2) != 0;
  const std::u16string text =
      kobu::platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  SilentHost host;
  kobu::TUScript engine(host, kobu::Language::English);
  kobu::InstallBuiltinLibrary(engine);
  Define(engine, u"A", kobu::ScriptValue::Number(2.5));
  Define(engine, u"S", kobu::ScriptValue::Wide(u"ab<#CR>c"));
  Define(engine, u"N", kobu::ScriptValue::Narrow("12"));
  Define(engine, u"E", kobu::ScriptValue());
  kobu::ScriptArray array;
  array.elements = {kobu::ScriptValue::Number(1), kobu::ScriptValue::Wide(u"x")};
  Define(engine, u"L", kobu::ScriptValue::Array(array));
  engine.CheckMode = checkMode;
  engine.Options.sameString = options;
  engine.Options.specialChar = options;
  engine.Options.roundValue = options;

  std::u16string first;
  for (int round = 0; round < 3; ++round) {
    // The failure and exit flags are reset each round so that an error in one round cannot change
    // the next round's result.
    engine.RunFailed = false;
    engine.GlobalFrame.exitFlag = false;
    engine.GlobalFrame.pc = round == 0 ? 0 : 1;  // pc 0 is never cached
    bool failed = false;
    kobu::ScriptValue value = engine.Evaluate(text, engine.GlobalFrame, &failed);
    std::u16string print = Fingerprint(value, failed);
    if (round == 0) {
      first = print;
    } else if (print != first) {
      std::abort();
    }
  }
  return 0;
}
