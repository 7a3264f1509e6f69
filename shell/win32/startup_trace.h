#pragma once
// Phase marks of one start of kobu.exe for the start-up benchmark. With
// KOBU_STARTUP_TRACE naming a file, every mark's performance-counter time (in
// milliseconds, the clock the benchmark and the script's first statement
// read) is written to it when the program ends, after a line for the moment
// the process was created. Without the variable a mark costs one test.

#include <windows.h>

#include <string>
#include <vector>

namespace kobu::gui {

class StartupTrace {
 public:
  StartupTrace();
  StartupTrace(const StartupTrace&) = delete;
  StartupTrace& operator=(const StartupTrace&) = delete;

  bool Enabled() const { return !path_.empty(); }
  void Mark(const char* phase);
  // Writes the marks once; later calls do nothing.
  void Write();

 private:
  struct Entry {
    const char* phase;
    LONGLONG counter;
  };
  std::wstring path_;
  LONGLONG frequency_ = 1;
  LONGLONG created_ = 0;  // the process's creation, on the counter's scale
  std::vector<Entry> marks_;
  bool written_ = false;
};

}  // namespace kobu::gui
