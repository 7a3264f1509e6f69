#pragma once
// One text file a script has open (FOPEN to FCLOSE): loaded whole into lines,
// changed in memory and written back whole when it is closed.

#include <array>
#include <string>
#include <vector>

#include "platform/file_lock.h"

namespace kobu {

struct FileSlot {
  int WriteEncoding = 0;      // 0: not writable; otherwise the TextEncoding code used on FCLOSE
  bool NoFinalBreak = false;  // F_NOCR: the last line break is not written
  bool Exclusive = false;     // F_EXCLUSIVE: held against other programs while open
  bool TabSeparated = false;  // F_TAB: fields are separated by TAB instead of comma
  std::u16string FileName;    // as the script gave it, quotes removed; empty: the slot is free
  std::vector<std::u16string> Lines;
  platform::ExclusiveFile LockedStream;  // open only while Exclusive

  bool InUse() const { return !FileName.empty(); }
};

// A script's file ID is the slot's position + 1.
inline constexpr int kFileSlotCount = 32;
using FileSlotTable = std::array<FileSlot, kFileSlotCount>;

}  // namespace kobu
