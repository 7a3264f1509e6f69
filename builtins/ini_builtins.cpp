// READINI, WRITEINI and DELETEINI: values of INI files through the INI store,
// which handles ANSI and UTF-8 files alike.

#include <optional>
#include <span>
#include <string>

#include "builtins/file_builtins.h"
#include "engine/ini_file.h"
#include "engine/ini_store.h"

namespace kobu {

namespace {

// The main window's caption before a script gives it its file name.
constexpr std::u16string_view kStartCaption = u"KOBU Pro";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::size_t NameStart(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

std::u16string WithIniExtension(std::u16string_view caption) {
  std::u16string name(caption);
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot >= NameStart(name)) name.erase(dot);
  name += u".INI";
  return name;
}

// The INI file that the last argument names. Empty: the file named after the
// main window's caption, or, for a script embedded in the executable, the
// program's own settings file (the empty name).
std::u16string IniFileName(const TUScript& engine, std::u16string_view given) {
  std::u16string file(Unquoted(given));
  if (file.empty()) {
    if (engine.RunsEmbeddedScript) return {};
    return WithIniExtension(engine.MainCaption.empty() ? kStartCaption : std::u16string_view(engine.MainCaption));
  }
  if (file.find(u'.', NameStart(file)) == std::u16string::npos && !IsSeparator(file.back())) file += u".INI";
  return file;
}

// The INI files that scripts name; the program's own settings file when the
// name is empty (and there is one).
class IniAccess {
 public:
  IniAccess(TUScript& engine, std::u16string file) : engine_(engine), file_(std::move(file)) {
    store_.retry = engine.FileRetry;
    if (!file_.empty()) path_ = ResolveAgainstCurrentDirectory(file_);
  }
  // No settings to use: an embedded script in a host without a settings file.
  bool Unavailable() const { return file_.empty() && engine_.OwnSettings == nullptr; }
  const std::u16string& File() const { return file_; }

  std::u16string Read(std::u16string_view section, std::u16string_view key) {
    if (file_.empty()) return engine_.OwnSettings->ReadSetting(section, key);
    return store_.Read(path_, section, key);
  }
  // Scripts' own INI files have no second location: a failed write is found
  // out by reading the key back.
  void Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    if (file_.empty()) {
      engine_.OwnSettings->WriteSetting(section, key, value);
      return;
    }
    const IniWrite write{section, key, value};
    (void)store_.Write(path_, std::span(&write, 1));
  }
  void Delete(std::u16string_view section, std::u16string_view key) {
    if (file_.empty()) {
      engine_.OwnSettings->DeleteSetting(section, key);
      return;
    }
    store_.Delete(path_, section, key);
  }

 private:
  TUScript& engine_;
  std::u16string file_;
  std::u16string path_;
  IniStore store_;
};

}  // namespace

void BuiltinReadIni(BuiltinCall& call) {
  IniAccess ini(call.engine, IniFileName(call.engine, call.args.Texts[2]));
  if (ini.Unavailable()) return;
  call.result = FileTextResult(ini.Read(call.args.Texts[0], call.args.Texts[1]));
}

void BuiltinWriteIni(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  IniAccess ini(engine, IniFileName(engine, args.Texts[3]));
  if (ini.Unavailable()) return;
  const std::u16string &section = args.Texts[0], &key = args.Texts[1], &value = args.Texts[2];
  ini.Write(section, key, value);
  if (ini.File().empty()) return;
  // The settings routines drop a write to a named file that fails; a script
  // must hear about it. What the file should now give back is what an empty
  // INI file gives after the same write (values are trimmed, cut at a line
  // break; names that cannot be stored are refused and not checked).
  IniFile expected;
  expected.Parse({});
  if (expected.Write(section, key, value) != IniFile::WriteResult::Written) return;
  if (ini.Read(section, key) == expected.Read(section, key)) return;
  std::u16string message = ini.File();
  message += engine.Msg(MsgId::FileCannotWrite);
  engine.ReportWarning(message, &call.frame);
}

void BuiltinDeleteIni(BuiltinCall& call) {
  IniAccess ini(call.engine, IniFileName(call.engine, call.args.Texts[2]));
  if (ini.Unavailable()) return;
  ini.Delete(call.args.Texts[0], call.args.Texts[1]);
}

}  // namespace kobu
