// Feeds arbitrary bytes through decoding, program building and loading: the
// path every script file takes before it runs. CALL targets are resolved in an
// empty scratch folder, so the harness reads no real script files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "engine/text_file.h"
#include "platform/host.h"

namespace {

class SilentHost : public kobu::platform::Host {
 public:
  void ProcessMessages() override {}
  void WriteOutput(std::u16string_view) override {}
  void ShowMessage(std::u16string_view, std::u16string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::u16string> lines;
  kobu::TextEncoding encoding{};
  kobu::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size), lines, encoding);

  SilentHost host;
  kobu::TUScript engine(host, kobu::Language::English);
  kobu::InstallBuiltinLibrary(engine);
  kobu::ProgramFileTimes times;
  kobu::ProgramBuildOptions options;
  options.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  options.runFailed = [&engine] { return engine.RunFailed.load(); };
  options.showMessage = [](std::u16string_view) {};
  options.baseDirectory = u"/nonexistent-kobu-fuzz";
  kobu::ProgramBuildResult program = kobu::BuildProgramText(u"", std::move(lines), times, options);
  if (program.ok) engine.Load(program.lines);
  return 0;
}
