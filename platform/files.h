#pragma once
// File-system services the engine needs. Paths are UTF-16 as on Windows; the
// native build converts them to UTF-8 and accepts '\' as a separator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobu::platform {

std::u16string CurrentDirectory();  // without a trailing separator
// Not named SetCurrentDirectory: <windows.h> defines that name as a macro.
bool ChangeCurrentDirectory(std::u16string_view path);

bool FileExists(std::u16string_view path);
bool DirectoryExists(std::u16string_view path);

// Last-write time as a monotonic-comparable count (100 ns units on Windows);
// nullopt when the file does not exist.
std::optional<std::int64_t> FileWriteTime(std::u16string_view path);

// The whole file; nullopt when it cannot be opened for reading (reading shares
// the file with writers).
std::optional<std::string> ReadWholeFile(std::u16string_view path);

// Replaces the file's content so that a failure or a crash mid-write never
// leaves a half-written file: the bytes go to a temporary file in the target's
// folder, which is then renamed over the target.
bool ReplaceFileContent(std::u16string_view path, std::string_view bytes);

// The per-user application data folder (CSIDL_APPDATA), with "\KOBU" appended
// when asked.
std::u16string AppDataFolder(bool withKobuSubfolder);

// The platform's path separator ('\\' on Windows, '/' natively).
char16_t PathSeparator();

}  // namespace kobu::platform
