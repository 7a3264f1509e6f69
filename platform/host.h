#pragma once
// What the engine needs from whoever hosts it: the message pump of the main
// thread, an output sink for PRINT and the shell's own message display. The
// GUI and kobuc each provide one; tests use the headless one.

#include <string>
#include <string_view>

namespace kobu::platform {

class Host {
 public:
  virtual ~Host() = default;

  // Processes the window messages pending for the calling thread. Expensive
  // under Wine (an empty PeekMessage costs ~45 us): callers time-slice it.
  virtual void ProcessMessages() = 0;

  // PRINT output as the log receives it (CR LF as <#CR>, TAB as <#TAB>, cut at
  // 64000 characters). The log window shows its display form (DisplayText:
  // 1024 characters and "...").
  virtual void WriteOutput(std::u16string_view text) = 0;

  // A message the engine or the shell shows to the user (load errors, run-time
  // errors); the GUI shows a box, kobuc writes it to standard error.
  virtual void ShowMessage(std::u16string_view text, std::u16string_view caption) = 0;

  // Re-execution (POFF with P_KOBU_REEXEC): the GUI saves its state, starts
  // the program again and ends this process once the current message is
  // handled; runAgain makes the new process run the script again. Hosts
  // without a process of their own to restart ignore it.
  virtual void RequestReExecute(bool runAgain) {}
};

}  // namespace kobu::platform
