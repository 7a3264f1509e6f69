// READINI, WRITEINI and DELETEINI: values of INI files through the settings
// routines, which handle ANSI and UTF-8 files alike.

#include <optional>
#include <string>

#include "builtins/file_builtins.h"
#include "shell/ini_file.h"
#include "shell/settings_file.h"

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

// The settings routines on files that scripts name; the program's own settings
// file when the name is empty (and there is one).
class IniAccess {
 public:
  IniAccess(TUScript& engine, std::u16string file)
      : engine_(engine), file_(std::move(file)), named_(u"", u"kobu.exe", u"") {
    named_.SetMessagePump([&engine] { engine.PumpMessages(1); });
  }
  // No settings to use: an embedded script in a host without a settings file.
  bool Unavailable() const { return file_.empty() && engine_.ProgramSettings == nullptr; }
  SettingsFile& Settings() { return file_.empty() ? *engine_.ProgramSettings : named_; }
  const std::u16string& File() const { return file_; }

 private:
  TUScript& engine_;
  std::u16string file_;
  SettingsFile named_;
};

}  // namespace

void BuiltinReadIni(BuiltinCall& call) {
  IniAccess ini(call.engine, IniFileName(call.engine, call.args.Texts[2]));
  if (ini.Unavailable()) return;
  call.result = FileTextResult(ini.Settings().ReadSetting(call.args.Texts[0], call.args.Texts[1], ini.File()));
}

void BuiltinWriteIni(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  IniAccess ini(engine, IniFileName(engine, args.Texts[3]));
  if (ini.Unavailable()) return;
  const std::u16string &section = args.Texts[0], &key = args.Texts[1], &value = args.Texts[2];
  ini.Settings().WriteSetting(section, key, value, ini.File());
  if (ini.File().empty()) return;
  // The settings routines drop a write to a named file that fails; a script
  // must hear about it. What the file should now give back is what an empty
  // INI file gives after the same write (values are trimmed, cut at a line
  // break; names that cannot be stored are refused and not checked).
  IniFile expected;
  expected.Parse({});
  if (expected.Write(section, key, value) != IniFile::WriteResult::Written) return;
  if (ini.Settings().ReadSetting(section, key, ini.File()) == expected.Read(section, key)) return;
  std::u16string message = ini.File();
  message += engine.Msg(MsgId::FileCannotWrite);
  engine.ReportWarning(message, &call.frame);
}

void BuiltinDeleteIni(BuiltinCall& call) {
  IniAccess ini(call.engine, IniFileName(call.engine, call.args.Texts[2]));
  if (ini.Unavailable()) return;
  ini.Settings().DeleteSetting(call.args.Texts[0], call.args.Texts[1], ini.File());
}

}  // namespace kobu
