#pragma once
// The program's own settings file as the engine sees it: a script carried by
// the executable reads and writes it with the INI built-ins when they name no
// file. The shell owns the file (shell/settings_file.h).

#include <string>
#include <string_view>

namespace kobu {

class ProgramSettings {
 public:
  virtual ~ProgramSettings() = default;
  virtual std::u16string ReadSetting(std::u16string_view section, std::u16string_view key) = 0;
  virtual void WriteSetting(std::u16string_view section, std::u16string_view key, std::u16string_view value) = 0;
  virtual void DeleteSetting(std::u16string_view section, std::u16string_view key) = 0;
};

}  // namespace kobu
