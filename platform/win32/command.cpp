#include "platform/command.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform {

namespace {

using win32::UniqueHandle;

// A large pipe lets most commands finish without waiting for our next read.
constexpr DWORD kPipeBytes = 1000000;
constexpr DWORD kReadChunk = 64 * 1024;

class Win32Command final : public RunningCommand {
 public:
  Win32Command(UniqueHandle process, UniqueHandle job, UniqueHandle output)
      : process_(std::move(process)), job_(std::move(job)), output_(std::move(output)) {}

  bool Poll() override {
    // Read before looking at the process: what it wrote just before it ended
    // must not be lost, and a full pipe must never hold it up.
    Drain();
    if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) return false;
    Drain();
    DWORD code = 0;
    if (GetExitCodeProcess(process_.get(), &code)) exitCode_ = code;
    return true;
  }
  const std::string& Output() const override { return captured_; }
  std::uint32_t ExitCode() const override { return exitCode_; }
  void Abandon() override {
    // The job holds what the interpreter started too; without one (the job
    // could not be made) the interpreter at least ends.
    if (!job_ || !TerminateJobObject(job_.get(), 1)) TerminateProcess(process_.get(), 1);
  }

 private:
  void Drain() {
    if (!output_) return;
    std::vector<char> chunk(kReadChunk);
    for (;;) {
      DWORD available = 0;
      // Only what is there: a grandchild that keeps the pipe open after the
      // command ended must not hold the read up.
      if (!PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
      DWORD read = 0;
      if (!ReadFile(output_.get(), chunk.data(), std::min<DWORD>(available, kReadChunk), &read, nullptr) || read == 0)
        return;
      const std::size_t room = kMaxCapturedBytes - std::min(kMaxCapturedBytes, captured_.size());
      captured_.append(chunk.data(), std::min<std::size_t>(room, read));
    }
  }

  UniqueHandle process_;
  UniqueHandle job_;
  UniqueHandle output_;
  std::string captured_;
  std::uint32_t exitCode_ = 0;
};

Status InheritablePipe(UniqueHandle& read, UniqueHandle& write, DWORD bytes) {
  SECURITY_ATTRIBUTES security{sizeof(security), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &security, bytes)) return KOBU_WIN32_FAILURE("CreatePipe");
  read.reset(readEnd);
  write.reset(writeEnd);
  return {};
}

}  // namespace

Result<std::unique_ptr<RunningCommand>> StartCommand(const CommandRequest& request) {
  UniqueHandle outputRead, outputWrite, inputRead, inputWrite;
  if (request.capture) {
    if (Status made = InheritablePipe(outputRead, outputWrite, kPipeBytes); !made) return made.failure();
    // The child gets an input that is already at its end, so that a command
    // that asks for a key ends instead of waiting for ever.
    if (Status made = InheritablePipe(inputRead, inputWrite, 0); !made) return made.failure();
    SetHandleInformation(outputRead.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inputWrite.get(), HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = request.show ? SW_SHOWNORMAL : SW_HIDE;
  if (request.capture) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead.get();
    startup.hStdOutput = outputWrite.get();
    startup.hStdError = outputWrite.get();
  }
  std::u16string line = u"CMD /C " + QuotedCommand(request.command);
  std::wstring commandLine(line.begin(), line.end());
  PROCESS_INFORMATION created{};
  // Started suspended so that it is in its job before it can start anything.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &created))
    return KOBU_WIN32_FAILURE("CreateProcessW");
  UniqueHandle thread(created.hThread);
  UniqueHandle process(created.hProcess);
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
  ResumeThread(thread.get());
  // Our copies of the child's ends go now: the pipe then belongs to the child.
  outputWrite.reset();
  inputRead.reset();
  inputWrite.reset();
  return std::unique_ptr<RunningCommand>(
      std::make_unique<Win32Command>(std::move(process), std::move(job), std::move(outputRead)));
}

}  // namespace kobu::platform
