#pragma once
// A command run by the system's command interpreter, with its standard output
// and error captured through a pipe. The caller drives the wait (Poll between
// its own short sleeps), so that window messages, script threads and the stop
// button stay alive however long the command runs or however much it writes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace kobu::platform {

struct CommandRequest {
  std::u16string command;  // as the script wrote it; the interpreter line is built from it
  bool capture = false;    // standard output and error go to our pipe
  bool show = false;       // the command's window is shown
};

// Captured bytes beyond this are read and dropped, so that a command that
// never stops writing can neither block on a full pipe nor exhaust memory.
inline constexpr std::size_t kMaxCapturedBytes = 64u * 1024 * 1024;

class RunningCommand {
 public:
  virtual ~RunningCommand() = default;
  // Reads whatever the command has written so far without blocking; answers
  // true once the command has ended (what it wrote last has then been read).
  virtual bool Poll() = 0;
  // The captured bytes (in the system's code page), up to kMaxCapturedBytes.
  virtual const std::string& Output() const = 0;
  // The exit code once Poll answered true.
  virtual std::uint32_t ExitCode() const = 0;
  // Ends the command and whatever it started, when nobody waits for it any
  // longer and its window is hidden: it would otherwise run on unseen.
  virtual void Abandon() = 0;
};

[[nodiscard]] Result<std::unique_ptr<RunningCommand>> StartCommand(const CommandRequest& request);

// The command enclosed in double quotes when it contains a blank, unless it
// already begins with two of them: the interpreter then strips exactly the
// outer pair and runs what the script wrote.
std::u16string QuotedCommand(std::u16string_view command);

}  // namespace kobu::platform
