#pragma once
// What a DEF_DLL call needs from the machine: loading libraries, finding and
// calling stdcall functions, and the automation records (VARIANT, SAFEARRAY)
// that some parameters carry. The Win32 build implements it for real; the
// native build has no DLLs, and tests plug in a fake that looks at the
// argument block the call built.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kobu {

class ScriptValue;

// An address as the 32-bit function sees it. In the Win32 build it is the
// pointer itself; a 64-bit build (the native tests) hands out stand-ins that
// DllAddresses turns back into pointers.
using DllAddress = std::uint32_t;

class DllAddresses {
 public:
  DllAddress Publish(void* pointer);
  void* Resolve(DllAddress address) const;

 private:
  std::vector<void*> pointers_;  // 64-bit builds only
};

struct DllOutcome {
  std::uint64_t integer = 0;  // EDX:EAX
  long double real = 0;       // ST(0), when the call asked for it
  // Bytes the function removed from the stack minus the bytes it was given:
  // anything but 0 means the declaration does not fit the function.
  std::int32_t stackMismatch = 0;
  bool faulted = false;  // the function raised a structured exception
  std::uint32_t faultCode = 0;
};

class DllNative {
 public:
  virtual ~DllNative() = default;

  // nullptr when the library cannot be loaded or has no such export.
  virtual void* LoadModule(const std::string& ansiName) = 0;
  virtual void* FindFunction(void* module, const std::string& ansiName) = 0;
  // Calls with `bytes` of stack arguments (a multiple of 4); realResult: the
  // function returns its value on the floating-point stack.
  virtual DllOutcome Invoke(void* function, const std::uint8_t* arguments, std::size_t bytes, bool realResult,
                            DllAddresses& addresses) = 0;

  // An automation VARIANT record of kVariantBytes (BSTR strings, owned by the
  // record until ClearVariant).
  static constexpr std::size_t kVariantBytes = 16;
  virtual void WriteVariant(const ScriptValue& value, void* record) = 0;
  virtual ScriptValue ReadVariant(const void* record) = 0;
  virtual void ClearVariant(void* record) = 0;
  // A private SAFEARRAY of VARIANTs made from an array value (nullptr when the
  // value is no array), read back, and destroyed.
  virtual void* MakeSafeArray(const ScriptValue& value) = 0;
  virtual ScriptValue ReadSafeArray(const void* array) = 0;
  virtual void DestroySafeArray(void* array) = 0;
};

}  // namespace kobu
