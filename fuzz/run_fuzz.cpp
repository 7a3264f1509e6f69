// Loads and runs arbitrary script text with a statement budget. Only built-ins
// that compute (strings, numbers, dates, arrays, EVAL) are reachable: the
// harness must not touch files, windows, processes or dialogs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "engine/program_text.h"
#include "engine/text_file.h"
#include "platform/clock.h"
#include "platform/host.h"

namespace {

constexpr std::int64_t kStatementBudget = 20000;
constexpr std::uint64_t kWallBudgetMilliseconds = 2000;

class BudgetHost : public kobu::platform::Host {
 public:
  kobu::TUScript* engine = nullptr;
  std::uint64_t deadline = 0;

  // Waits (SLEEP and the like) pump messages without executing statements; the
  // wall-clock bound ends those.
  void ProcessMessages() override {
    if (engine && kobu::platform::TickCount() > deadline && engine->StopLevel < 1) engine->StopLevel = 1;
  }
  void WriteOutput(std::u16string_view) override {}
  void ShowMessage(std::u16string_view, std::u16string_view) override {}
};

const std::unordered_set<std::u16string_view>& PureBuiltins() {
  static const std::unordered_set<std::u16string_view> names = {
      u"COPY",       u"LENGTH",  u"POS",      u"TRIM",    u"CHR",        u"ASC",       u"REPLACE",   u"CHGMOJ",
      u"BETWEENSTR", u"TOKEN",   u"FORMAT",   u"STRCONV", u"ISUNICODE",  u"ENCODE",    u"DECODE",    u"LENGTHB",
      u"COPYB",      u"POSB",    u"ASCB",     u"CHRB",    u"BYTETYPE",   u"VAL",       u"CHKNUM",    u"VARTYPE",
      u"RANDOM",     u"GETTIME", u"SETCLEAR", u"RESIZE",  u"SHIFTARRAY", u"CALCARRAY", u"SAFEARRAY", u"EVAL"};
  return names;
}

// The standard library with only the built-ins that touch nothing outside
// the process: no files, windows, dialogs or sleeps.
class SandboxedLibrary final : public kobu::BuiltinLibrary {
 public:
  int Lookup(std::u16string_view name) const override { return inner_.Lookup(name); }
  void Dispatch(kobu::TUScript& engine, int number, std::u16string_view argumentText, kobu::THensuFmt& frame,
                kobu::ScriptValue& result) override {
    const bool allowed = kobu::IsMathBuiltin(number) ||
                         (number >= 0 && number < kobu::kBuiltinCount &&
                          PureBuiltins().count(kobu::BuiltinNames[static_cast<std::size_t>(number)].name) != 0);
    if (!allowed) {
      engine.ReportError(u"not reachable in the fuzz harness", &frame);
      return;
    }
    inner_.Dispatch(engine, number, argumentText, frame, result);
  }
  void CheckCall(kobu::TUScript& engine, std::u16string_view callText, kobu::THensuFmt& frame) override {
    inner_.CheckCall(engine, callText, frame);
  }
  double NumericConstant(kobu::TUScript& engine, std::u16string_view name) override {
    return inner_.NumericConstant(engine, name);
  }
  std::u16string TextConstant(kobu::TUScript& engine, std::u16string_view name) override {
    return inner_.TextConstant(engine, name);
  }

 private:
  kobu::StandardLibrary inner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::u16string> lines;
  kobu::TextEncoding encoding{};
  kobu::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size), lines, encoding);

  BudgetHost host;
  kobu::TUScript engine(host, kobu::Language::English);
  host.engine = &engine;
  engine.UseLibrary(std::make_unique<SandboxedLibrary>());
  engine.StatementBudget = kStatementBudget;
  // Keep recursion within what the fuzzer's own thread stack holds under ASan.
  engine.MaxCallDepth = 200;

  kobu::ProgramFileTimes times;
  kobu::ProgramBuildOptions options;
  options.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  options.runFailed = [&engine] { return engine.RunFailed.load(); };
  options.showMessage = [](std::u16string_view) {};
  options.baseDirectory = u"/nonexistent-kobu-fuzz";
  kobu::ProgramBuildResult program = kobu::BuildProgramText(u"", std::move(lines), times, options);
  if (!program.ok) return 0;
  engine.Load(program.lines);
  if (!engine.RunFailed) {
    host.deadline = kobu::platform::TickCount() + kWallBudgetMilliseconds;
    engine.Run(u"__MAIN__", {});
  }
  engine.EndRun();
  return 0;
}
