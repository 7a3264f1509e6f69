#include "com/stdcall_thunk.h"

#include <windows.h>

#include <cstddef>

namespace {

// Filled by the thunk; its layout is fixed because the assembly writes it.
struct ThunkOut {
  std::uint32_t eax;        // 0
  std::uint32_t edx;        // 4
  std::int32_t mismatch;    // 8: stack pointer after the call minus the expected one
  std::uint32_t faulted;    // 12
  std::uint32_t faultCode;  // 16
  std::uint32_t wantReal;   // 20
  unsigned char real[12];   // 24: ST(0) as stored by fstpt
};
static_assert(offsetof(ThunkOut, real) == 24);

}  // namespace

extern "C" {
void kobu_stdcall_thunk(void* function, const void* arguments, std::uint32_t bytes, ThunkOut* out);
void kobu_stdcall_thunk_resume();
EXCEPTION_DISPOSITION kobu_stdcall_fault_handler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context,
                                                 void* dispatcher);
}

// The thunk's frame, below the saved EBP: EBX, ESI, EDI, then an exception
// registration record (previous, handler) that makes a fault inside the
// function land in kobu_stdcall_fault_handler. Below that a guard zone of 64
// bytes, so that a function declared with too few arguments, which reads and
// may write its parameter slots beyond the block, does not overwrite the saved
// registers. The expected stack pointer after the call (all arguments removed,
// as stdcall does) stays in EBX, which the function must preserve.
asm(R"(
  .text
  .globl _kobu_stdcall_thunk
  .globl _kobu_stdcall_thunk_resume
_kobu_stdcall_thunk:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl $_kobu_stdcall_fault_handler
  pushl %fs:0
  movl %esp, %fs:0
  subl $64, %esp
  movl 16(%ebp), %ecx
  subl %ecx, %esp
  movl %esp, %edi
  movl 12(%ebp), %esi
  cld
  rep movsb
  movl %esp, %ebx
  addl 16(%ebp), %ebx
  call *8(%ebp)
  movl 20(%ebp), %esi
  movl %eax, 0(%esi)
  movl %edx, 4(%esi)
  movl %esp, %ecx
  subl %ebx, %ecx
  movl %ecx, 8(%esi)
  cmpl $0, 20(%esi)
  je 1f
  fstpt 24(%esi)
1:
  fnstsw %ax
  testw $0x3800, %ax
  jz _kobu_stdcall_thunk_resume
  fstp %st(0)
_kobu_stdcall_thunk_resume:
  movl -20(%ebp), %ecx
  movl %ecx, %fs:0
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

extern "C" EXCEPTION_DISPOSITION kobu_stdcall_fault_handler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                            void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) return ExceptionContinueSearch;
  const auto registration = reinterpret_cast<std::uintptr_t>(establisher);
  const std::uintptr_t frame = registration + 20;  // the thunk's EBP
  ThunkOut* out = *reinterpret_cast<ThunkOut**>(frame + 20);
  out->faulted = 1;
  out->faultCode = record->ExceptionCode;
  out->eax = 0;
  out->edx = 0;
  // Let the function's own frames run their termination handlers, then go on
  // in the thunk as if the function had returned.
  RtlUnwind(establisher, nullptr, record, nullptr);
  const std::uintptr_t stack = registration - 64;
  asm volatile(
      "movl %0, %%ebp\n\t"
      "movl %1, %%esp\n\t"
      "jmp _kobu_stdcall_thunk_resume" ::"a"(frame),
      "c"(stack));
  __builtin_unreachable();
}

namespace kobu::com {

StdcallResult CallStdcall(void* function, const std::uint8_t* arguments, std::size_t bytes, bool realResult) {
  ThunkOut out{};
  out.wantReal = realResult ? 1 : 0;
  kobu_stdcall_thunk(function, arguments, static_cast<std::uint32_t>(bytes), &out);
  StdcallResult result;
  result.integer = (static_cast<std::uint64_t>(out.edx) << 32) | out.eax;
  result.faulted = out.faulted != 0;
  result.faultCode = out.faultCode;
  result.stackMismatch = result.faulted ? 0 : out.mismatch;
  if (realResult && !result.faulted) {
    long double real = 0;
    __builtin_memcpy(&real, out.real, 10);
    result.real = real;
  }
  return result;
}

}  // namespace kobu::com
