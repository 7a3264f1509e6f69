#pragma once
// The state a re-execution carries into the new process: EXTR_SECTION/COM_REFILE
// holds the run-again flag, the log window's place and caption and the script
// text; COM_RESCJULE the queued schedule entries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

struct RelaunchState {
  bool runAgain = false;
  int logLeft = 0;
  int logTop = 0;
  int logWidth = 0;
  int logHeight = 0;
  std::u16string logCaption;  // cannot hold ','
  std::u16string ScriptSpec;  // the rest, commas and all
};

std::u16string FormatRelaunchState(const RelaunchState& state);
// Nothing for an empty value. Numbers that do not read are 0.
std::optional<RelaunchState> ParseRelaunchState(std::u16string_view value);

// COM_RESCJULE: "," and the queued entries joined by ","; empty when none.
std::u16string FormatQueuedEntries(const std::vector<std::u16string>& entries);
std::vector<std::u16string> ParseQueuedEntries(std::u16string_view value);

// The files in the settings folder that carry the log window's lines and the
// fired windows of the window watch across a re-execution.
inline constexpr std::u16string_view kRelaunchLogFile = u"SV_COM_H.TMP";
inline constexpr std::u16string_view kRelaunchFiredWindowsFile = u"SV_WIN_ARI.TMP";

}  // namespace kobu
