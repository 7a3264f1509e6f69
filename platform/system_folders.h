#pragma once
// Folders of the system and of the running program, read at each call.

#include <string>

namespace kobu::platform {

// The Windows directory and the system directory, without a trailing
// separator. Natively: the file-system root and the system library folder.
std::u16string WindowsDirectory();
std::u16string SystemDirectory();

// Full path of the running executable; empty when it cannot be found.
std::u16string ExecutablePath();

}  // namespace kobu::platform
