/*
 * Decides whether a starting process takes mutex A, takes mutex B or refuses, from the start mode,
 * the NotMultiplex setting and which mutexes already exist. NotMultiplexValue turns the setting
 * text into the number that decision reads.
 */
#include "shell/instance_rule.h"

#include <string>

#include "engine/text_util.h"
#include "engine/variables.h"
#include "shell/command_line.h"

namespace kobu {

namespace {

InstanceDecision OneInstance(bool mutexAExists, int notMultiplex) {
  if (mutexAExists) return {InstanceAction::Refuse, notMultiplex >= 0};
  return {InstanceAction::CreateA, false};
}

}  // namespace

InstanceDecision DecideInstance(int startMode, int notMultiplex, bool mutexAExists, bool mutexBExists) {
  if (startMode < kStartRunOnce) return OneInstance(mutexAExists, notMultiplex);
  if (notMultiplex == 1 || notMultiplex == -1) return OneInstance(mutexAExists, notMultiplex);
  // Under 2 or -2, a second run takes B while A is held; for example, -2 with both mutexes held
  // refuses without a message.
  if (notMultiplex == 2 || notMultiplex == -2) {
    if (!mutexAExists) return {InstanceAction::CreateA, false};
    if (mutexBExists) return {InstanceAction::Refuse, notMultiplex > 0};
    return {InstanceAction::CreateB, false};
  }
  // Any other value, 0 included, starts without creating either mutex.
  return {};
}

int NotMultiplexValue(std::u16string_view setting) {
  std::u16string rest(TrimText(setting));
  const std::u16string piece = CutToken(rest, u" ;/,");
  std::int64_t value = 0;
  if (!ParseIntegerLiteral(TrimText(piece), value) || value < -1000 || value > 1000) return 0;
  return static_cast<int>(value);
}

}  // namespace kobu
