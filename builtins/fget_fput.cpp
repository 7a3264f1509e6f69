// FGET and FPUT: lines and fields of a file held in memory.

#include <string>
#include <vector>

#include "builtins/file_builtins.h"
#include "builtins/file_fields.h"

namespace kobu {

namespace {

using namespace file_mode;

// Mode 0 cuts fields with regard to double quotes, and mode 1 parses the line as comma text. Any
// other mode cuts at the separator alone.
constexpr std::int64_t kCommaTextMode = 1;
// Empty lines, fields or separators that one FPUT may add: a mistyped line
// or column number must not try to fill the memory.
constexpr std::int64_t kMaxPadding = 1000000;

char16_t Separator(const FileSlot& slot) { return slot.TabSeparated ? u'\t' : u','; }

// Field `column` (from 1) of a line: cut one field after another, with regard
// to double quotes in mode 0 only; mode 1 reads the line as comma text.
std::u16string ReadField(const FileSlot& slot, std::u16string_view line, std::int64_t column, std::int64_t mode) {
  if (mode == kCommaTextMode) {
    const std::vector<std::u16string> entries = slot.TabSeparated ? ParseTabText(line) : ParseCommaText(line);
    if (column > static_cast<std::int64_t>(entries.size())) return {};
    return entries[static_cast<std::size_t>(column - 1)];
  }
  const bool quoteAware = mode == 0;
  std::u16string_view rest = line;
  std::u16string field;
  // Column N takes N cuts. When the rest runs out first, the field is missing and the result is
  // empty. Example: "a, b ,c" with column 2 cuts "a" and then "b".
  for (std::int64_t n = 0; n < column; ++n) {
    if (TrimFieldBlanks(rest).empty()) return {};
    field = CutField(rest, Separator(slot), quoteAware);
  }
  // The quotes are removed only when the one quote after the first is the closing one. So "ab" in
  // quotes gives ab, while a field holding doubled quotes comes back unchanged.
  if (quoteAware && field.size() >= 2 && field.front() == u'"' && field.back() == u'"' &&
      field.find(u'"', 1) == field.size() - 1) {
    return field.substr(1, field.size() - 2);
  }
  return field;
}

// Line n with field `column` replaced by text (see FPUT).
std::u16string ReplaceField(const FileSlot& slot, std::u16string_view line, std::u16string_view text,
                            std::int64_t column, std::int64_t mode) {
  if (mode == kCommaTextMode) {
    std::vector<std::u16string> entries = slot.TabSeparated ? ParseTabText(line) : ParseCommaText(line);
    // Missing entries are added as empty texts. The whole line is then written again, which may
    // change how other entries are quoted.
    if (static_cast<std::int64_t>(entries.size()) < column) entries.resize(static_cast<std::size_t>(column));
    entries[static_cast<std::size_t>(column - 1)] = std::u16string(text);
    return slot.TabSeparated ? ToTabText(entries) : ToCommaText(entries);
  }
  const char16_t separator = Separator(slot);
  const bool quoteAware = mode == 0;
  std::u16string_view rest = line;
  std::u16string rebuilt;
  // Fields before the column are copied trimmed, and missing ones as empty, so the separators pad
  // the line: "a,b" with column 4 and text x becomes "a,b,,x".
  for (std::int64_t n = 1; n < column; ++n) {
    if (n > 1) rebuilt += separator;
    rebuilt += CutField(rest, separator, quoteAware);
  }
  if (column > 1) rebuilt += separator;
  rebuilt += text;
  (void)CutField(rest, separator, quoteAware);  // the field that the text replaces
  // Whatever follows the replaced field is appended unchanged.
  if (!TrimFieldBlanks(rest).empty()) {
    rebuilt += separator;
    rebuilt += rest;
  }
  return rebuilt;
}

}  // namespace

void BuiltinFget(BuiltinCall& call) {
  const BuiltinArgs& args = call.args;
  const std::int64_t line = args.Integers[1];
  const std::int64_t column = args.Integers[2];
  const std::int64_t mode = args.Integers[3];
  call.result = line < 0 ? ScriptValue::Int32(-1) : ScriptValue::Wide({});
  const FileSlot* slot = FileSlotOf(call.engine, args.Integers[0]);
  if (slot == nullptr || line == 0) return;
  const std::vector<std::u16string>& lines = slot->Lines;
  if (line == kLineCount) {
    call.result = ScriptValue::Int32(static_cast<std::int32_t>(lines.size()));
    return;
  }
  // Any line number of -2 or below joins all lines with CR LF, with no break after the last.
  if (line <= kAllText) {
    std::u16string text;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (n > 0) text += u"\r\n";
      text += lines[n];
    }
    call.result = ScriptValue::Wide(std::move(text));
    return;
  }
  if (line > static_cast<std::int64_t>(lines.size())) return;
  const std::u16string& text = lines[static_cast<std::size_t>(line - 1)];
  // A column of 0 or below returns the whole line. A numeric result comes back as a byte text.
  call.result = FileTextResult(column <= 0 ? text : ReadField(*slot, text, column, mode));
}

void BuiltinFput(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  FileSlot* slot = FileSlotOf(engine, args.Integers[0]);
  // An ID in range whose slot is free names no open file either.
  if (slot == nullptr || !slot->InUse()) {
    engine.ReportError(engine.Msg(MsgId::FileIdWrong), &call.frame);
    return;
  }
  const std::u16string& text = args.Texts[1];
  const std::int64_t line = args.Integers[2];
  const std::int64_t column = args.Integers[3];
  const std::int64_t mode = args.Integers[4];
  // A negative line, or a column below -1, is ignored without a message.
  if (line < 0 || column < kInsert) return;
  // FOPEN gives a write encoding of 0 to a file opened without any write bit.
  if (slot->WriteEncoding == 0) {
    std::u16string message(engine.Msg(MsgId::FileNotWritable));
    message += slot->FileName;
    engine.ReportError(message, &call.frame);
    return;
  }
  std::vector<std::u16string>& lines = slot->Lines;
  if (column > kMaxPadding || line - static_cast<std::int64_t>(lines.size()) > kMaxPadding) {
    throw BuiltinFailure(MsgId::BuiltinRangeError);
  }
  if (line == 0) {
    std::u16string appended;
    if (column > 1) appended.assign(static_cast<std::size_t>(column - 1), Separator(*slot));
    appended += text;
    lines.push_back(std::move(appended));
    return;
  }
  const auto index = static_cast<std::size_t>(line - 1);
  if (column == kInsert) {
    // The text goes before line n. A line number past the end appends the text without padding
    // lines.
    lines.insert(index < lines.size() ? lines.begin() + static_cast<std::ptrdiff_t>(index) : lines.end(), text);
    return;
  }
  // Writing past the end pads with empty lines. Column 0 replaces the whole line.
  if (lines.size() <= index) lines.resize(index + 1);
  lines[index] = column == 0 ? text : ReplaceField(*slot, lines[index], text, column, mode);
}

}  // namespace kobu
