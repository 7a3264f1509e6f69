// A small DLL with stdcall functions for every kind of DEF_DLL parameter, for
// the end-to-end tests of DLL calls (built next to kobuc.exe).
#include <ole2.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

// Exports the functions under their unmangled C names.
#define EXPORT extern "C" __declspec(dllexport)

EXPORT int __stdcall AddThree(int a, int b, int c) { return a + b + c; }

// y is widened to double before the multiply. For example, 1.5 and 2.0f give 3.0.
EXPORT double __stdcall MultiplyReal(double x, float y) { return x * y; }
EXPORT float __stdcall HalfFloat(float x) { return x / 2; }
EXPORT long double __stdcall HalfExtended(long double x) { return x / 2; }
EXPORT long long __stdcall NegateLong(long long x) { return -x; }
// The cast wraps, so 65535 becomes 0, and 255 becomes 0 for the byte version below.
EXPORT unsigned short __stdcall WordPlusOne(unsigned short x) { return static_cast<unsigned short>(x + 1); }
EXPORT unsigned char __stdcall BytePlusOne(unsigned char x) { return static_cast<unsigned char>(x + 1); }
EXPORT char __stdcall NextChar(char c) { return static_cast<char>(c + 1); }
EXPORT unsigned int __stdcall DwordEcho(unsigned int x) { return x; }

// Texts.
EXPORT int __stdcall AnsiLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : -1; }
// A null pointer gives -1, which tells it apart from an empty text's 0.
EXPORT int __stdcall WideLength(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : -1; }
// String literals have static storage, so the returned pointer stays valid after the call.
EXPORT const char* __stdcall Greeting() { return "hello"; }
EXPORT const wchar_t* __stdcall WideGreeting() { return L"wide hello"; }
// Writes "filled" into the buffer and uppercases nothing else.
EXPORT int __stdcall FillText(char* buffer, int size) {
  // Six letters plus the terminator need 7 bytes. A smaller buffer is left untouched and 0 comes
  // back. Otherwise 6, the length without the terminator, is returned.
  if (!buffer || size < 7) return 0;
  std::memcpy(buffer, "filled", 7);
  return 6;
}

// VAR parameters.
EXPORT void __stdcall TwiceAll(int* i, double* d, unsigned short* w, long long* l) {
  // Each pointer is checked on its own, so any of them may be null.
  if (i) *i *= 2;
  if (d) *d *= 2;
  // The product wraps at 16 bits, so 40000 becomes 14464.
  if (w) *w = static_cast<unsigned short>(*w * 2);
  if (l) *l *= 2;
}

// Arrays: doubles every element, answers the sum before.
EXPORT int __stdcall DoubleInts(int* values, int count) {
  // The sum is taken before the doubling. For example, {1, 2, 3} returns 6 and leaves {2, 4, 6}. A
  // count of 0 or less returns 0.
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += values[i];
    values[i] *= 2;
  }
  return sum;
}
EXPORT double __stdcall SumDoubles(const double* values, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += values[i];
  return sum;
}

// Structures.
struct Pair {
  int x;
  int y;
};
EXPORT BOOL __stdcall SwapPair(Pair* pair) {
  const int x = pair->x;
  pair->x = pair->y;
  pair->y = x;
  return TRUE;
}
struct WordDouble {
  unsigned short w;
  double d;
};
EXPORT int __stdcall WordDoubleOffset(WordDouble* value) {
  value->w = 7;
  value->d = 2.5;
  // Returning the size lets the test compare this layout with its own.
  return static_cast<int>(sizeof(WordDouble));
}
#pragma pack(push, 1)
// Packed to 1 byte, i sits right after b at offset 1, and the structure is 5 bytes.
struct PackedByteInt {
  unsigned char b;
  int i;
};
#pragma pack(pop)
EXPORT int __stdcall PackedSum(PackedByteInt* value) {
  value->b = 1;
  // The test sees its value only if its own i is also at offset 1.
  return value->i;
}
struct Inner {
  unsigned char b;
  int i;
};
struct Outer {
  int id;
  Inner* inner;
  char name[4];
  wchar_t wide[3];
};
// Fills the nested members and upper-cases the inline texts.
EXPORT int __stdcall FillNested(Outer* outer) {
  outer->inner->b = 200;
  // An id of 4, for example, leaves b at 200 and i at 40 in the caller's Inner.
  outer->inner->i = outer->id * 10;
  // Only ASCII a to z move down by 32. Every element, terminator included, is visited, and zeros
  // stay zero.
  for (char& c : outer->name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (wchar_t& c : outer->wide) c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - 32 : c);
  return outer->id;
}

// VARIANT and SAFEARRAY.
EXPORT void __stdcall EchoVariant(VARIANT* result, VARIANT* value) { VariantCopy(result, value); }
// Returns the type tag, for example VT_BSTR (8) for a text.
EXPORT int __stdcall VariantKind(VARIANT* value) { return value->vt; }
EXPORT void __stdcall SetVariantText(VARIANT* value) {
  // Clearing first frees whatever the VARIANT held before.
  VariantClear(value);
  value->vt = VT_BSTR;
  value->bstrVal = SysAllocString(L"set by dll");
}
// Registers an object in the running object table under a file name, as a
// document server registers an open document; returns the cookie for Revoke.
EXPORT int __stdcall RegisterRunning(VARIANT* object, const wchar_t* name) {
  IRunningObjectTable* table = nullptr;
  IMoniker* moniker = nullptr;
  DWORD cookie = 0;
  // Anything but a dispatch object, or a failed lookup, returns cookie 0.
  if (object->vt == VT_DISPATCH && SUCCEEDED(GetRunningObjectTable(0, &table)) &&
      SUCCEEDED(CreateFileMoniker(name, &moniker))) {
    // With this flag, the table keeps a strong reference to the object until it is revoked.
    table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object->pdispVal, moniker, &cookie);
  }
  if (moniker) moniker->Release();
  if (table) table->Release();
  return static_cast<int>(cookie);
}
EXPORT void __stdcall RevokeRunning(int cookie) {
  IRunningObjectTable* table = nullptr;
  if (SUCCEEDED(GetRunningObjectTable(0, &table))) {
    table->Revoke(static_cast<DWORD>(cookie));
    table->Release();
  }
}
EXPORT int __stdcall SafeArrayCount(SAFEARRAY* array) {
  if (!array) return -1;
  LONG low = 0;
  // If the bound calls fail, these defaults make the count 0. Only dimension 1 is measured, so
  // bounds 0 to 4 give 5.
  LONG high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  return static_cast<int>(high - low + 1);
}

// Failures on purpose.
EXPORT int __stdcall Crash(int value) {
  // volatile keeps the write through the null pointer from being optimized away.
  volatile int* nowhere = nullptr;
  *nowhere = value;
  return value;
}
EXPORT int __stdcall DivideByZero(int value) {
  // The exception is raised without any division, so the return is reached only if a handler
  // resumes execution.
  RaiseException(EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0, nullptr);
  return value;
}
