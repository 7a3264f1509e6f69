// DOSCMD: a command through the command interpreter, its output captured
// while it runs. The pipe is read between short sleeps, so a command that
// writes more than the pipe holds never blocks on it, and the stop button or
// a failed run ends the wait.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "builtins/system_builtins.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/command.h"

namespace kobu {

namespace {

constexpr unsigned kPollMilliseconds = 10;
// The system's "wait for ever" value: a no-wait argument of -1 means it.
constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// The wait limit of the no-wait argument in milliseconds (none: wait until the
// command ends). A value outside 32 bits is a range error.
std::optional<std::uint64_t> WaitLimit(const BuiltinArgs& args) {
  if (args.ArgCount < 2 || args.Integers[1] == 0) return std::nullopt;
  const auto milliseconds = static_cast<std::uint32_t>(Int32Argument(args, 1));
  if (milliseconds == kWaitForever) return std::nullopt;
  return milliseconds;
}

std::u16string CapturedText(const std::string& bytes) {
  std::u16string text = platform::AnsiToWide(bytes);
  std::replace(text.begin(), text.end(), u'\0', u' ');
  return text;
}

}  // namespace

void BuiltinDoscmd(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  const std::optional<std::uint64_t> limit = WaitLimit(args);
  const bool noWait = args.ArgCount >= 2 && args.Integers[1] != 0;
  const bool show = args.ArgCount >= 3 && args.Integers[2] != 0;
  const std::int64_t kind = args.ArgCount >= 4 ? args.Integers[3] : 0;
  platform::CommandRequest request;
  request.command = args.Texts[0];
  request.show = show;
  request.capture = !noWait && !show && kind >= 0;
  // No messages of its own: a command that cannot start gives "".
  platform::Result<std::unique_ptr<platform::RunningCommand>> started = platform::StartCommand(request);
  if (!started) return;
  platform::RunningCommand& command = *started.value();
  const std::uint64_t start = platform::TickCount();
  bool ended = command.Poll();
  while (!ended) {
    if (engine.StopLevel > 0 || engine.RunFailed) {
      // A hidden command whose output nobody will read is not left running.
      if (request.capture) command.Abandon();
      return;
    }
    if (limit && platform::TickCount() - start >= *limit) break;
    engine.Sleep(kPollMilliseconds);
    engine.PumpMessages(1);
    ended = command.Poll();
  }
  if (!request.capture || !ended) return;
  if (kind == 1) {
    call.result = ScriptValue::Number(command.ExitCode());
  } else {
    call.result = ScriptValue::Wide(CapturedText(command.Output()));
  }
}

}  // namespace kobu
