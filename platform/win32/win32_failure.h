#pragma once
// Failure records of Win32 and COM calls (see platform/failure.h).

#include <windows.h>

#include "platform/failure.h"

// The failure of the Win32 call `call` that has just returned, with its GetLastError.
#define KOBU_WIN32_FAILURE(call) KOBU_FAILURE((call), ::GetLastError())
// The failure of a COM call that returned `hresult`.
#define KOBU_HRESULT_FAILURE(call, hresult) KOBU_FAILURE((call), static_cast<std::uint32_t>(hresult))
