// FOPEN, FCLOSE and FDELLINE: a file is loaded whole when it is opened and
// written back whole, through a temporary file and a rename, when it is closed.

#include "builtins/file_builtins.h"

#include <optional>
#include <string>

#include "engine/numeric_text.h"
#include "engine/retry.h"
#include "engine/text_file.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace kobu {

namespace {

using namespace file_mode;

// More than two arguments is reported as an error, and the built-in then returns with its result
// untouched.
bool TooManyArguments(BuiltinCall& call) {
  if (call.args.ArgCount <= 2) return false;
  call.engine.ReportError(call.engine.Msg(MsgId::FileTooManyArguments), &call.frame);
  return true;
}

bool Exists(std::u16string_view name) {
  if (name.empty()) return false;
  // A name ending in a slash or backslash asks for a folder only. Any other name may be a file or
  // a folder.
  if (name.back() == u'\\' || name.back() == u'/') return platform::DirectoryExists(name);
  return platform::FileExists(name) || platform::DirectoryExists(name);
}

// Loads an existing file into the slot; with exclusive the file stays open in
// the slot's LockedStream. Opening for writing fails up front when the file
// could not be written back.
bool LoadIntoSlot(TUScript& engine, FileSlot& slot, bool write, bool exclusive, TextEncoding& detected) {
  const std::u16string& name = slot.FileName;
  if (exclusive) {
    // Each attempt opens the held stream and reads it whole. A failed read closes the stream, so
    // the next attempt opens it afresh.
    return Retry(engine.FileRetry, [&] {
      if (!slot.LockedStream.Open(name, write, /*create=*/false)) return false;
      std::optional<std::string> bytes = slot.LockedStream.ReadAll();
      if (!bytes) {
        slot.LockedStream.Close();
        return false;
      }
      DecodeTextFile(*bytes, slot.Lines, detected);
      return true;
    });
  }
  TextFileOptions once;
  // One attempt per LoadTextFile call, so its own retries do not multiply with those of
  // engine.FileRetry.
  once.retry.attempts = 1;
  return Retry(engine.FileRetry, [&] {
    // The attempt fails when the file is held exclusively. When writing is asked, it also fails if
    // the file cannot be opened for writing.
    if (platform::FileHeldExclusively(name)) return false;
    if (write && !platform::CanOpenForWriting(name)) return false;
    return LoadTextFile(name, slot.Lines, detected, once);
  });
}

int WriteEncodingFor(std::int32_t mode, TextEncoding detected) {
  // Plain F_WRITE keeps the encoding found on reading. Each later test overrides the earlier ones,
  // so F_WRITE16 wins over all others. No write bit at all gives 0.
  int encoding = (mode & kWrite) ? static_cast<int>(detected) : 0;
  if (mode & kWrite1) encoding = static_cast<int>(TextEncoding::AnsiOnly);
  if (mode & kWrite8) encoding = static_cast<int>(TextEncoding::Utf8);
  if (mode & kWrite8B) encoding = static_cast<int>(TextEncoding::Utf8Bom);
  if (mode & kWrite16) encoding = static_cast<int>(TextEncoding::Utf16Le);
  return encoding;
}

// The old content stays in place unless the new one was written completely.
bool WriteBack(TUScript& engine, FileSlot& slot) {
  // The encoding runs once, outside the retried step, so every attempt writes the same bytes.
  const std::string bytes =
      EncodeTextFile(slot.Lines, static_cast<TextEncoding>(slot.WriteEncoding), engine.language(), !slot.NoFinalBreak);
  // Our own hold would refuse the rename that replaces the file.
  slot.LockedStream.Close();
  return Retry(engine.FileRetry, [&] {
    return !platform::FileHeldExclusively(slot.FileName) && platform::ReplaceFileContent(slot.FileName, bytes);
  });
}

}  // namespace

FileSlot* FileSlotOf(TUScript& engine, std::int64_t id) {
  // IDs 1 to kFileSlotCount map to table entries from 0 onward. Any other ID gives nullptr.
  if (id < 1 || id > kFileSlotCount) return nullptr;
  return &engine.FileTable[static_cast<std::size_t>(id - 1)];
}

ScriptValue FileTextResult(std::u16string text) {
  if (IsNumericText(text, /*keepBlanks=*/true)) return ScriptValue::Narrow(platform::WideToAnsi(text));
  return ScriptValue::Wide(std::move(text));
}

std::u16string_view Unquoted(std::u16string_view name) {
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') return name.substr(1, name.size() - 2);
  return name;
}

void BuiltinFopen(BuiltinCall& call) {
  if (TooManyArguments(call)) return;
  TUScript& engine = call.engine;
  const std::u16string name(Unquoted(call.args.Texts[0]));
  std::int32_t mode = Int32Argument(call.args, 1);
  // F_EXISTS must be the whole mode, and it answers without taking a slot.
  if (mode == kExists) {
    call.result = ScriptValue::Bool(Exists(name));
    return;
  }
  FileSlot* free = nullptr;
  for (FileSlot& slot : engine.FileTable) {
    if (!slot.InUse()) {
      free = &slot;
      break;
    }
  }
  // When every slot is in use, the script gets 0 and an error. From here on, a failure gives -1.
  if (free == nullptr) {
    engine.ReportError(
        FramedMessage(engine, MsgId::FileTooManyOpenPrefix, std::u16string(u"32"), MsgId::FileTooManyOpenSuffix),
        &call.frame);
    call.result = ScriptValue::Int32(0);
    return;
  }
  call.result = ScriptValue::Int32(-1);
  // Mode 0 means read. A mode with none of read, exclusive or a write bit, such as F_NOCR alone,
  // is an error.
  if (mode == 0) mode = kRead;
  const bool write = (mode & kAnyWrite) != 0;
  const bool exclusive = (mode & kExclusive) != 0;
  if ((mode & (kRead | kExclusive)) == 0 && !write) {
    engine.ReportError(engine.Msg(MsgId::FileOpenModeWrong), &call.frame);
    return;
  }
  // A nameless file can be neither read nor written back.
  if (name.empty()) return;

  // The file is opened into a local slot. That slot is moved into the table only on success, so a
  // failure leaves the free slot unused.
  FileSlot opened;
  opened.FileName = name;
  TextEncoding detected = TextEncoding::Ansi;
  if ((mode & (kRead | kExclusive)) == 0) {
    // Write only: the old content will be replaced, so it is not read.
  } else if (platform::FileExists(name)) {
    if (!LoadIntoSlot(engine, opened, write, exclusive, detected)) return;
  } else if (write && exclusive) {
    if (!opened.LockedStream.Open(name, /*write=*/true, /*create=*/true)) return;
  } else if (!write) {
    return;
  }
  opened.WriteEncoding = WriteEncodingFor(mode, detected);
  opened.NoFinalBreak = (mode & kNoCr) != 0;
  opened.Exclusive = exclusive;
  opened.TabSeparated = (mode & kTab) != 0;
  *free = std::move(opened);
  // The ID is the table index plus one.
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(free - engine.FileTable.data()) + 1);
}

void BuiltinFclose(BuiltinCall& call) {
  if (TooManyArguments(call)) return;
  TUScript& engine = call.engine;
  call.result = ScriptValue::Bool(true);
  FileSlot* slot = FileSlotOf(engine, call.args.Integers[0]);
  if (slot == nullptr || !slot->InUse()) return;
  // Files without a write encoding are not written. The slot is freed whether or not the write
  // succeeded, so a failed write loses the changes.
  const bool written = slot->WriteEncoding == 0 || WriteBack(engine, *slot);
  const std::u16string name = slot->FileName;
  *slot = FileSlot();
  if (written) return;
  call.result = ScriptValue::Bool(false);
  // A nonzero second argument silences the warning, but the result is still false.
  if (call.args.Numbers[1] != 0) return;
  std::u16string message = name;
  message += engine.Msg(MsgId::FileCannotWrite);
  engine.ReportWarning(message, &call.frame);
}

void BuiltinFdelline(BuiltinCall& call) {
  if (TooManyArguments(call)) return;
  FileSlot* slot = FileSlotOf(call.engine, call.args.Integers[0]);
  if (slot == nullptr) return;
  const std::int64_t line = call.args.Integers[1];
  // Line numbers start at 1. A number out of range is an error whose message shows the number.
  if (line < 1 || line > static_cast<std::int64_t>(slot->Lines.size())) {
    call.engine.ReportError(
        FramedMessage(call.engine, MsgId::FileLineMissingPrefix,
                      ValueToText(ScriptValue::Number(static_cast<double>(line))), MsgId::FileLineMissingSuffix),
        &call.frame);
    return;
  }
  // Later lines move up by one.
  slot->Lines.erase(slot->Lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
}

}  // namespace kobu
