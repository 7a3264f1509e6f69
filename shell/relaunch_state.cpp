/*
 * Packs the relaunch state and the queued entries into comma-joined text and reads them back. The
 * script text comes last so its commas survive, while commas in the caption are replaced.
 */
#include "shell/relaunch_state.h"

#include <cstdint>

#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

// Consumes one comma piece even when it is not a number; such a piece, or one outside the int
// range, reads as 0.
int ReadNumber(std::u16string& rest) {
  const std::u16string piece = CutToken(rest, u",");
  std::int64_t value = 0;
  if (!ParseIntegerLiteral(TrimText(piece), value) || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

}  // namespace

// Example: run again, 10, 20, 300, 200, caption "Log, A" and script "x,y" give
// "1,10,20,300,200,Log  A,x,y".
std::u16string FormatRelaunchState(const RelaunchState& state) {
  std::u16string text = state.runAgain ? u"1" : u"0";
  for (int number : {state.logLeft, state.logTop, state.logWidth, state.logHeight}) {
    text += u',';
    const std::string digits = std::to_string(number);
    text.append(digits.begin(), digits.end());
  }
  text += u',';
  // A comma would end the caption early and spill into the script text.
  for (char16_t c : state.logCaption) text += c == u',' ? u' ' : c;
  text += u',';
  text += state.ScriptSpec;
  return text;
}

std::optional<RelaunchState> ParseRelaunchState(std::u16string_view value) {
  if (value.empty()) return std::nullopt;
  std::u16string rest(value);
  RelaunchState state;
  state.runAgain = ReadNumber(rest) != 0;
  state.logLeft = ReadNumber(rest);
  state.logTop = ReadNumber(rest);
  state.logWidth = ReadNumber(rest);
  state.logHeight = ReadNumber(rest);
  state.logCaption = CutToken(rest, u",");
  state.ScriptSpec = rest;
  return state;
}

std::u16string FormatQueuedEntries(const std::vector<std::u16string>& entries) {
  std::u16string text;
  for (const std::u16string& entry : entries) {
    text += u',';
    text += entry;
  }
  return text;
}

// Empty pieces, such as the one before the leading comma that FormatQueuedEntries writes, are not
// kept.
std::vector<std::u16string> ParseQueuedEntries(std::u16string_view value) {
  std::vector<std::u16string> entries;
  std::u16string rest(value);
  while (!rest.empty()) {
    std::u16string entry = CutToken(rest, u",", true);
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace kobu
