// Commands of the native build run by /bin/sh: what the engine's wait and
// capture logic needs to be tested without Windows.
#include "platform/command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/codepage.h"

extern char** environ;

namespace kobu::platform {

namespace {

class PosixCommand final : public RunningCommand {
 public:
  PosixCommand(pid_t pid, int output) : pid_(pid), output_(output) {}
  ~PosixCommand() override {
    if (output_ >= 0) close(output_);
    if (exited_) return;
    // A command we stop waiting for gets a moment to notice its closed pipe,
    // then is ended, so that no zombie outlives the test that started it.
    for (int round = 0; round < 20; ++round) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  PosixCommand(const PosixCommand&) = delete;
  PosixCommand& operator=(const PosixCommand&) = delete;

  bool Poll() override {
    Drain();
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    Drain();
    exitCode_ = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status)) : 1;
    return true;
  }
  const std::string& Output() const override { return captured_; }
  std::uint32_t ExitCode() const override { return exitCode_; }
  void Abandon() override {
    if (!exited_) kill(-pid_, SIGKILL);  // the command's process group: what it started too
  }

 private:
  void Drain() {
    if (output_ < 0) return;
    char chunk[65536];
    for (;;) {
      const ssize_t read = ::read(output_, chunk, sizeof chunk);
      if (read <= 0) return;
      const std::size_t room = kMaxCapturedBytes - std::min(kMaxCapturedBytes, captured_.size());
      captured_.append(chunk, std::min<std::size_t>(room, static_cast<std::size_t>(read)));
    }
  }

  pid_t pid_;
  int output_;
  bool exited_ = false;
  std::string captured_;
  std::uint32_t exitCode_ = 0;
};

}  // namespace

Result<std::unique_ptr<RunningCommand>> StartCommand(const CommandRequest& request) {
  int pipeEnds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that Abandon reaches what the command started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  if (request.capture) {
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attributes);
      return KOBU_FAILURE("pipe2", errno);
    }
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  }
  const std::string command = WideToUtf8(request.command);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (spawned != 0) {
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    return KOBU_FAILURE("posix_spawn", spawned);
  }
  return std::unique_ptr<RunningCommand>(std::make_unique<PosixCommand>(pid, pipeEnds[0]));
}

}  // namespace kobu::platform
