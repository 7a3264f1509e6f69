// kobuc: the console runner. Same engine as kobu.exe; PRINT goes to standard
// output, errors to standard error, and the exit status tells how the run ended.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shell/console_runner.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int RunConsole(const std::vector<std::u16string>& arguments) {
  kobu::ConsoleOptions options;
  std::u16string error;
  if (!kobu::ParseConsoleArguments(arguments, options, error)) {
    const std::string text = kobu::platform::WideToUtf8(error) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 2;
  }
  if (options.showVersion) {
    std::printf("kobu %s\n", KOBU_VERSION);
    return 0;
  }
  return kobu::RunConsoleScript(options, stdout, stderr);
}

}  // namespace

#ifdef _WIN32
// Wide arguments: script paths and parameters in any language, whatever the
// console code page. Output is written as UTF-8 bytes, never through the code page.
int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument(argv[i]);
    arguments.emplace_back(argument.begin(), argument.end());
  }
  return RunConsole(arguments);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kobu::platform::Utf8ToWide(argv[i]));
  return RunConsole(arguments);
}
#endif
