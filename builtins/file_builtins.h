#pragma once
// The file and INI built-ins: text files held in memory between FOPEN and
// FCLOSE (FGET, FPUT, FDELLINE), directory listings (GETDIR) and INI values
// (READINI, WRITEINI, DELETEINI).

#include <cstdint>
#include <string>
#include <string_view>

#include "builtins/builtin_args.h"

namespace kobu {

// The F_ mode bits and pseudo numbers that scripts pass.
namespace file_mode {
inline constexpr std::int32_t kExists = 1;
inline constexpr std::int32_t kRead = 2;
inline constexpr std::int32_t kWrite = 4;
inline constexpr std::int32_t kWrite1 = 8;
inline constexpr std::int32_t kWrite8 = 16;
inline constexpr std::int32_t kWrite8B = 32;
inline constexpr std::int32_t kWrite16 = 64;
inline constexpr std::int32_t kNoCr = 128;
inline constexpr std::int32_t kTab = 256;
inline constexpr std::int32_t kExclusive = 512;
inline constexpr std::int32_t kAnyWrite = kWrite | kWrite1 | kWrite8 | kWrite8B | kWrite16;
inline constexpr std::int64_t kLineCount = -1;
inline constexpr std::int64_t kAllText = -2;
inline constexpr std::int64_t kInsert = -1;
}  // namespace file_mode

// file_builtins.cpp
void BuiltinFopen(BuiltinCall& call);
void BuiltinFclose(BuiltinCall& call);
void BuiltinFdelline(BuiltinCall& call);
// fget_fput.cpp
void BuiltinFget(BuiltinCall& call);
void BuiltinFput(BuiltinCall& call);
// getdir_builtin.cpp
void BuiltinGetdir(BuiltinCall& call);
// ini_builtins.cpp
void BuiltinReadIni(BuiltinCall& call);
void BuiltinWriteIni(BuiltinCall& call);
void BuiltinDeleteIni(BuiltinCall& call);

// Shared by the file built-ins: the slot of a file ID (1-32), or nullptr.
FileSlot* FileSlotOf(TUScript& engine, std::int64_t id);
// A text that is a number (no blanks around it) comes back as a byte text,
// any other text as it is.
ScriptValue FileTextResult(std::u16string text);
// The name without the double quotes around it.
std::u16string_view Unquoted(std::u16string_view name);

}  // namespace kobu
