/*
 * Provides the Win32 side of DEF_DLL calls. Modules are loaded and functions found by ANSI name,
 * and calls go through CallStdcall with the argument bytes already laid out by the caller. VARIANT
 * and SAFEARRAY records are converted with the shared variant helpers. Records cross the DllNative
 * interface as untyped pointers and are cast back here.
 */
#include "com/dll_native.h"

#include <ole2.h>
#include <windows.h>

#include "com/stdcall_thunk.h"
#include "com/variant.h"

namespace kobu::com {
namespace {

class Win32DllNative final : public DllNative {
 public:
  void* LoadModule(const std::string& ansiName) override { return LoadLibraryA(ansiName.c_str()); }

  void* FindFunction(void* module, const std::string& ansiName) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), ansiName.c_str()));
  }

  // Copies CallStdcall's result field by field. realResult tells it whether to read a
  // floating-point result, and the address table is not used here.
  DllOutcome Invoke(void* function, const std::uint8_t* arguments, std::size_t bytes, bool realResult,
                    DllAddresses&) override {
    const StdcallResult called = CallStdcall(function, arguments, bytes, realResult);
    DllOutcome outcome;
    outcome.integer = called.integer;
    outcome.real = called.real;
    outcome.stackMismatch = called.stackMismatch;
    outcome.faulted = called.faulted;
    outcome.faultCode = called.faultCode;
    return outcome;
  }

  // The record's memory belongs to the caller; ClearVariant releases whatever WriteVariant stored
  // in it.
  void WriteVariant(const ScriptValue& value, void* record) override {
    ValueToVariant(value, *static_cast<VARIANT*>(record));
  }
  ScriptValue ReadVariant(const void* record) override { return VariantToValue(*static_cast<const VARIANT*>(record)); }
  void ClearVariant(void* record) override { VariantClear(static_cast<VARIANT*>(record)); }

  void* MakeSafeArray(const ScriptValue& value) override { return ValueToSafeArray(value); }
  ScriptValue ReadSafeArray(const void* array) override {
    return SafeArrayToValue(const_cast<SAFEARRAY*>(static_cast<const SAFEARRAY*>(array)), VT_EMPTY);
  }
  void DestroySafeArray(void* array) override { SafeArrayDestroy(static_cast<SAFEARRAY*>(array)); }
};

}  // namespace

std::unique_ptr<DllNative> MakeWin32DllNative() { return std::make_unique<Win32DllNative>(); }

}  // namespace kobu::com
