#pragma once
// The Win32 machine side of DEF_DLL calls.

#include <memory>

#include "builtins/dll_native.h"

namespace kobu::com {

std::unique_ptr<DllNative> MakeWin32DllNative();

}  // namespace kobu::com
