#pragma once
// Whole text files as lists of lines, for scripts, the log and the file
// built-ins. Reading detects the encoding; writing replaces the file through a
// temporary copy, so a failed write keeps the old content.

#include <string>
#include <string_view>
#include <vector>

#include "engine/messages.h"
#include "engine/retry.h"

namespace kobu {

// The codes are shared with the scripts' file modes.
enum class TextEncoding {
  Ansi = 4,      // read: system code page detected; write: automatic (ANSI when lossless, else UTF-8)
  AnsiOnly = 8,  // write: system code page, unconditionally
  Utf8 = 16,     // UTF-8 without BOM
  Utf8Bom = 32,  // EF BB BF, then UTF-8
  Utf16Le = 64,  // FF FE, then UTF-16 little endian
};

// Lines end at CR LF, LF or CR; a line break at the very end starts no further
// line, so an empty file is an empty list.
void SplitLines(std::u16string_view text, std::vector<std::u16string>& lines);

// UTF-16LE bytes (without the BOM) as text; a stray last byte becomes U+FFFD.
std::u16string DecodeUtf16Le(std::string_view bytes);

// Decodes file content: FF FE is UTF-16LE, EF BB BF is UTF-8 (just the three
// bytes: nothing, reported as ANSI), well-formed UTF-8 with a non-ASCII byte is
// UTF-8, anything else is the system code page. UTF-16BE is not recognised.
void DecodeTextFile(std::string_view bytes, std::vector<std::u16string>& lines, TextEncoding& encoding);

// Encodes lines for writing, each followed by CR LF (the last one only when
// finalLineBreak is set). With Ansi (automatic) and Japanese messages, U+00A5
// is folded to a backslash before the round-trip test through the system code
// page; text that fails it is written unfolded as UTF-8 without BOM.
std::string EncodeTextFile(const std::vector<std::u16string>& lines, TextEncoding encoding, Language language,
                           bool finalLineBreak = true);

struct TextFileOptions {
  // A file that another program holds is tried again; the caller's pump keeps
  // its windows alive meanwhile.
  RetryPolicy retry;
  bool finalLineBreak = true;  // SaveTextFile only
};

// Reads a whole file. A file that exists but cannot be read is retried; when
// it still fails (or does not exist) the answer is false and lines is empty.
[[nodiscard]] bool LoadTextFile(std::u16string_view path, std::vector<std::u16string>& lines, TextEncoding& encoding,
                                const TextFileOptions& options = {});

// Writes the lines in the encoding, replacing the file; retried like reading.
[[nodiscard]] bool SaveTextFile(std::u16string_view path, const std::vector<std::u16string>& lines,
                                TextEncoding encoding, Language language, const TextFileOptions& options = {});

}  // namespace kobu
