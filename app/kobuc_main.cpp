// kobuc: the console runner. Same engine as kobu.exe; PRINT goes to standard
// output, errors to standard error, and the exit status tells how the run ended.

#include <cstdio>
#include <cstring>

namespace {

int RunConsole(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kobu %s\n", KOBU_VERSION);
      return 0;
    }
  }
  std::printf("kobu %s\n", KOBU_VERSION);
  std::fprintf(stderr, "kobuc: running scripts is not available yet\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) { return RunConsole(argc, argv); }
