#pragma once
// The text a script is selected with (command line, load dialog, hand-over,
// dropped file): a file name that ends at ".KBS", then its arguments and
// repeat count. The parts of SelectScript that need no file system.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

struct ScriptSelectionParts {
  std::u16string file;  // up to and including the first ".KBS", trimmed, not yet resolved
  std::vector<std::u16string> ScriptParams;
  std::int32_t RepeatCount = 0;  // 0: not given
};

// A text without ".KBS" (in any case) gets that extension: the extension of
// the whole text is replaced, or appended when it has none.
std::u16string WithScriptExtension(std::u16string_view selection);

// The path with the extension of its file name replaced (or appended).
std::u16string ChangeExtension(std::u16string_view path, std::u16string_view extension);

// Splits a script text. crSeparated: the arguments are separated by CR (the
// command line); otherwise by blanks, with double quotes grouping and removed.
// A token "-R<n>" (or "-r<n>") with an integer n sets the repeat count; any
// other token, also "-Rx", is an argument.
ScriptSelectionParts SplitScriptSelection(std::u16string_view selection, bool crSeparated);

// A script name given relative to the executable: "./" and ".\" lead into
// exeDir (which ends with a separator), "../" and "..\" into its parent.
// Other names stay as they are.
std::u16string ResolveFromExeDir(std::u16string_view name, std::u16string_view exeDir);

// The name part of a path (after the last separator).
std::u16string_view FileNameOf(std::u16string_view path);
// The folder part of a path, without the trailing separator.
std::u16string_view FolderOf(std::u16string_view path);
// An absolute path is kept; a relative one is joined to the folder.
std::u16string AbsoluteFrom(std::u16string_view folder, std::u16string_view path);

}  // namespace kobu
