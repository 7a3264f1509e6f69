#pragma once
// Builds script lines the way a play does (includes, module constructors,
// evaluation at load) and loads them into an engine.

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/program_text.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu::testing {

// False when the build fails; its messages are shown on host with the
// caption "build".
inline bool LoadScript(TUScript& engine, TestHost& host, const std::vector<std::string>& source) {
  std::vector<std::u16string> lines;
  lines.reserve(source.size());
  for (const std::string& line : source) lines.push_back(platform::Utf8ToWide(line));
  ProgramFileTimes times;
  ProgramBuildOptions options;
  options.language = engine.language();
  options.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  options.runFailed = [&engine] { return engine.RunFailed.load(); };
  options.showMessage = [&host](std::u16string_view text) { host.ShowMessage(text, u"build"); };
  ProgramBuildResult built = BuildProgramText(u"", std::move(lines), times, options);
  if (!built.ok) return false;
  engine.Load(built.lines);
  return true;
}

}  // namespace kobu::testing
