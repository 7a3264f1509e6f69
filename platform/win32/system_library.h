#pragma once
// Functions of system DLLs that only some runs need (the file dialogs, the
// media player), found when first called: a DLL that the program imports is
// loaded and initialised at every start, with the DLLs it pulls in (the file
// dialogs bring the print spooler), which costs milliseconds each under Wine.

#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace kobu::platform::win32 {

// A system DLL by file name, from the system folder only.
inline UniqueModule LoadSystemLibrary(const wchar_t* fileName) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return UniqueModule();
  const std::wstring path = std::wstring(folder) + L"\\" + fileName;
  return UniqueModule(LoadLibraryW(path.c_str()));
}

// The function `name` of a loaded module as `Function`, or nullptr.
template <typename Function>
Function* SystemFunction(const UniqueModule& module, const char* name) {
  if (!module.valid()) return nullptr;
  // A DLL export has the type its declaration gives it; FARPROC is a stand-in.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
}

}  // namespace kobu::platform::win32
