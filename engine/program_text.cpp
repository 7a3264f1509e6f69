#include "engine/program_text.h"

#include <exception>
#include <optional>
#include <unordered_set>

#include "engine/name_list.h"
#include "engine/quote_scanner.h"
#include "engine/text_file.h"
#include "engine/text_util.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {
namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';

bool ContainsIgnoringCase(std::u16string_view text, std::u16string_view part) {
  return ToUpperAscii(text).find(part) != std::u16string::npos;
}

std::u16string CutComment(std::u16string_view line) {
  const std::size_t at = QuotedPos(u"//", line);
  return std::u16string(at == 0 ? line : line.substr(0, at - 1));
}

std::u16string BlanksToSpaces(std::u16string_view line) {
  std::u16string result(line);
  QuoteScanner scanner;
  for (char16_t& c : result) {
    if (scanner.Step(c) && (c == u'\t' || c == kIdeographicSpace)) c = u' ';
  }
  return result;
}

// Upper case outside string literals. With the member exception, a name that
// follows a period keeps its case, so COM members reach the object as written.
std::u16string UpperOutsideQuotes(std::u16string_view line, bool memberException) {
  std::u16string result(line);
  QuoteScanner scanner;
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char16_t c = result[i];
    if (!scanner.Step(c)) continue;
    if (memberException && c == u'.') {
      while (i + 1 < result.size() && IsAsciiNameChar(result[i + 1])) ++i;
      continue;
    }
    result[i] = UpperAscii(c);
  }
  return result;
}

// The first word of a source line: up to the first space or ';'.
std::u16string_view FirstWordOfLine(std::u16string_view line) { return FirstWord(line, u" ;"); }

std::u16string_view SecondWord(std::u16string_view line) {
  const std::size_t space = line.find(u' ');
  if (space == std::u16string_view::npos) return {};
  std::u16string_view rest = TrimBlanks(line.substr(space + 1));
  return rest.substr(0, rest.find_first_of(u" ;"));
}

// Index of "CALL " outside quotes at the start of the line or after a space
// or ';' (compared without regard to case), npos if none.
std::size_t FindCallKeyword(std::u16string_view line) {
  QuoteScanner scanner;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!scanner.Step(line[i])) continue;
    if ((i == 0 || line[i - 1] == u' ' || line[i - 1] == u';') && StartsWithIgnoringCase(line.substr(i), u"CALL ")) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

bool IsDefinitionWord(std::u16string_view word) {
  return word == u"FUNCTION" || word == u"PROCEDURE" || word == u"MODULE" || word == u"CLASS";
}

std::u16string NumberText(int number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string WithBackslashes(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

bool IsAbsoluteFolder(std::u16string_view folder) {
  return folder.starts_with(u'\\') || (folder.size() >= 2 && folder[1] == u':');
}

// The parent of a folder. A folder written relatively (a CALL target taken as
// written, such as DIR\FILE) is relative to the current directory: it is made
// absolute first, so that the parent of DIR is the current directory and not
// DIR itself.
std::u16string ParentFolder(std::u16string_view folder) {
  std::u16string absolute(folder);
  if (!IsAbsoluteFolder(folder)) absolute = WithBackslashes(platform::CurrentDirectory()) + u"\\" + absolute;
  const std::size_t at = absolute.rfind(u'\\');
  const std::u16string_view last = std::u16string_view(absolute).substr(at + 1);
  // A folder that ends in ".." or "." is not left by cutting its last part.
  if (last == u".." || last == u".") return absolute + u"\\..";
  return absolute.substr(0, at);
}

// The parts of a CALL target: where the path ends and the argument list begins.
struct CallTarget {
  std::u16string path;       // folder and file name
  std::u16string arguments;  // "(...)" or ", ..." as written, possibly empty
};

CallTarget SplitCallTarget(std::u16string_view target) {
  const std::size_t argumentsStart = CallArgumentsStart(target);
  return {std::u16string(TrimBlanks(target.substr(0, argumentsStart))), std::u16string(target.substr(argumentsStart))};
}

// Resolves a CALL path: a bare name and ".\" lead into the base folder, each
// "..\" to its parent; any other path is taken as written.
std::u16string ResolveCallPath(std::u16string_view path, std::u16string_view base) {
  if (path.find(u'\\') == std::u16string_view::npos) return std::u16string(base) + u"\\" + std::u16string(path);
  if (!path.starts_with(u".\\") && !path.starts_with(u"..\\")) return std::u16string(path);
  std::u16string folder(base);
  for (;;) {
    if (path.starts_with(u".\\")) {
      path.remove_prefix(2);
    } else if (path.starts_with(u"..\\")) {
      folder = ParentFolder(folder);
      path.remove_prefix(3);
    } else {
      break;
    }
  }
  return folder + u"\\" + std::u16string(path);
}

// A directory as part of a procedure name: '(' would start the argument list.
std::u16string FullWidthParentheses(std::u16string folder) {
  for (char16_t& c : folder) {
    if (c == u'(') c = u'（';
    if (c == u')') c = u'）';
  }
  return folder;
}

class ProgramBuilder {
 public:
  ProgramBuilder(const ProgramBuildOptions& options, std::u16string base) : options_(options), base_(std::move(base)) {}

  bool Build(std::u16string_view mainPath, std::vector<std::u16string>& lines) {
    if (!WrapFileBody(lines, u"__MAIN__", options_)) return false;
    lines_ = &lines;
    if (!mainPath.empty()) {
      if (std::optional<std::int64_t> time = platform::FileWriteTime(mainPath)) {
        files_.emplace_back(ToUpperAscii(mainPath), *time);
      } else {
        untimedMain_ = true;
      }
    } else {
      untimedMain_ = true;
    }
    // The list grows while it is walked: appended files are processed by the
    // same loop.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (auto header = headers_.find(i); header != headers_.end()) {
        base_ = header->second;
        // A continuation left open at the end of the previous file has no
        // line of its own file to join.
        state_.pendingContinuation.clear();
      }
      bool textBlockBody = false;
      std::u16string line = PreprocessLine(lines[i], state_, &modules_, textBlockBody);
      lines[i] = line;
      if (textBlockBody) continue;
      if (const std::size_t call = FindCallKeyword(line); call != std::u16string::npos) {
        if (!RewriteCall(lines[i], call)) return false;
      }
    }
    return true;
  }

  bool untimedMain() const { return untimedMain_; }
  std::vector<std::pair<std::u16string, std::int64_t>>& files() { return files_; }

 private:
  void Show(std::u16string_view text) {
    if (options_.showMessage) options_.showMessage(text);
  }

  bool RewriteCall(std::u16string& line, std::size_t call) {
    const std::size_t targetStart = call + 5;
    std::u16string_view rest = std::u16string_view(line).substr(targetStart);
    const std::size_t semicolon = QuotedPos(u";", rest);
    std::u16string target(TrimBlanks(semicolon == 0 ? rest : rest.substr(0, semicolon - 1)));
    const std::optional<std::u16string> tail =
        semicolon == 0 ? std::nullopt : std::optional<std::u16string>(rest.substr(semicolon));

    CallTarget parts = SplitCallTarget(target);
    // Only a file name written as a string expression is evaluated: quoted
    // arguments are passed on to the called file as they stand.
    if (parts.path.find(u'"') != std::u16string::npos) {
      if (!options_.evaluateAtLoad) return false;
      const std::u16string arguments = parts.arguments;
      parts = SplitCallTarget(ToUpperAscii(options_.evaluateAtLoad(parts.path)));
      if (options_.runFailed && options_.runFailed()) return false;
      parts.arguments += arguments;
    }
    // Only the path turns '/' into '\': in the arguments it divides.
    std::u16string path = WithBackslashes(parts.path);
    const std::size_t nameStart = path.rfind(u'\\') == std::u16string::npos ? 0 : path.rfind(u'\\') + 1;
    if (!ContainsIgnoringCase(std::u16string_view(path).substr(nameStart), u".KBS")) path += u".KBS";
    path = ResolveCallPath(path, base_);

    const std::size_t separator = path.rfind(u'\\');
    const std::u16string folder = path.substr(0, separator);
    std::u16string name = path.substr(separator + 1);
    // A ';' or ',' never belongs to the name (the list or statement follows).
    name = std::u16string(TrimBlanks(std::u16string_view(name).substr(0, name.find_first_of(u",;"))));
    const std::u16string key = ToUpperAscii(folder + u"\\" + name);
    const std::u16string procedure = ToUpperAscii(FullWidthParentheses(folder) + u"\\" + name);

    line = line.substr(0, targetStart) + procedure + parts.arguments;
    if (tail) line += u";" + *tail;

    if (!loadedKeys_.insert(key).second) return true;
    return AppendFile(key, folder, procedure);
  }

  bool AppendFile(const std::u16string& key, const std::u16string& folder, const std::u16string& procedure) {
    std::vector<std::u16string> fileLines;
    const std::optional<std::int64_t> time = platform::FileWriteTime(key);
    if (!platform::FileExists(key) || !ReadScriptFile(key, fileLines, options_)) {
      Show(std::u16string(Message(MsgId::FileNotFound, options_.language)) + key);
      return false;
    }
    files_.emplace_back(key, time.value_or(0));
    if (!WrapFileBody(fileLines, procedure, options_)) return false;
    headers_.emplace(lines_->size(), folder);
    lines_->insert(lines_->end(), std::make_move_iterator(fileLines.begin()), std::make_move_iterator(fileLines.end()));
    return true;
  }

  const ProgramBuildOptions& options_;
  std::u16string base_;
  std::vector<std::u16string>* lines_ = nullptr;
  LinePreprocessState state_;
  ModuleNumbers modules_;
  std::unordered_set<std::u16string> loadedKeys_;
  // Line index of each appended file's header → that file's folder.
  std::unordered_map<std::size_t, std::u16string> headers_;
  std::vector<std::pair<std::u16string, std::int64_t>> files_;
  bool untimedMain_ = false;
};

}  // namespace

bool ProgramFileTimes::Update(std::vector<std::pair<std::u16string, std::int64_t>> files) {
  bool changed = false;
  for (const auto& [path, time] : files) {
    bool known = false;
    for (const auto& [rememberedPath, rememberedTime] : files_) {
      if (rememberedPath == path) {
        known = time <= rememberedTime;
        break;
      }
    }
    if (!known) changed = true;
  }
  files_ = std::move(files);
  return changed;
}

int ModuleNumbers::Number(std::u16string_view name) {
  const std::u16string upper = ToUpperAscii(name);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == upper) return static_cast<int>(i);
  }
  names_.push_back(upper);
  return static_cast<int>(names_.size() - 1);
}

std::u16string PreprocessLine(std::u16string_view raw, LinePreprocessState& state, ModuleNumbers* modules,
                              bool& textBlockBody) {
  textBlockBody = false;
  std::u16string line = CutComment(raw);
  if (!state.inTextBlock) {
    line = std::u16string(TrimBlanks(line));
    if (!line.empty() && line.back() == u'_') {
      line.pop_back();
      state.pendingContinuation += line;
      return {};
    }
    if (!state.pendingContinuation.empty()) {
      line = CutComment(state.pendingContinuation + line);
      state.pendingContinuation.clear();
    }
  }
  line = std::u16string(TrimBlanks(BlanksToSpaces(TrimBlanks(line))));
  const std::u16string word = ToUpperAscii(FirstWordOfLine(line));

  if (state.inTextBlock) {
    if (word != u"ENDTEXTBLOCK") {
      // A text block's body is data: comments, blanks and case stay.
      textBlockBody = true;
      return std::u16string(raw);
    }
    state.inTextBlock = false;
  } else if (word == u"TEXTBLOCK") {
    state.inTextBlock = true;
    return ToUpperAscii(line);
  }

  if (StartsWithIgnoringCase(line, u"DEF_DLL ")) return u"DEF_DLL" + line.substr(7);
  if (StartsWithIgnoringCase(line, u"PROCEDURE ")) return UpperOutsideQuotes(line, false);
  if (line.find(kIdeographicSpace) != std::u16string::npos) {
    if (const std::size_t call = FindCallKeyword(line); call != std::u16string::npos) {
      return UpperOutsideQuotes(line.substr(0, call + 5), true) +
             ToUpperAscii(TrimBlanks(std::u16string_view(line).substr(call + 5)));
    }
  }
  std::u16string result = UpperOutsideQuotes(line, true);
  if (modules != nullptr && (word == u"MODULE" || word == u"CLASS")) {
    result += u" " + NumberText(modules->Number(SecondWord(result)));
  }
  return result;
}

bool WrapFileBody(std::vector<std::u16string>& lines, std::u16string_view name, const ProgramBuildOptions& options) {
  LinePreprocessState state;
  bool definitionFound = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool textBlockBody = false;
    const std::u16string line = PreprocessLine(lines[i], state, nullptr, textBlockBody);
    if (textBlockBody) continue;
    const std::u16string_view word = FirstWordOfLine(line);
    if (word == u"FEND") {
      if (options.showMessage) options.showMessage(Message(MsgId::FendPosition, options.language));
      return false;
    }
    if (IsDefinitionWord(word)) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), u"FEND");
      definitionFound = true;
      break;
    }
  }
  lines.insert(lines.begin(), u"PROCEDURE " + std::u16string(name) + u"()");
  if (!definitionFound) lines.emplace_back(u"FEND");
  return true;
}

bool ReadScriptFile(std::u16string_view path, std::vector<std::u16string>& lines, const ProgramBuildOptions& options) {
  TextEncoding encoding = TextEncoding::Ansi;
  TextFileOptions fileOptions;
  fileOptions.retry.pump = options.pump;
  if (!LoadTextFile(path, lines, encoding, fileOptions)) return false;
  if (options.decodeProtected) lines = options.decodeProtected(std::move(lines));
  return true;
}

ProgramBuildResult BuildProgramText(std::u16string_view mainPath, std::vector<std::u16string> mainLines,
                                    ProgramFileTimes& times, const ProgramBuildOptions& options) {
  ProgramBuildResult result;
  try {
    std::u16string base = options.baseDirectory.empty() ? platform::CurrentDirectory() : options.baseDirectory;
    ProgramBuilder builder(options, WithBackslashes(std::move(base)));
    if (!builder.Build(mainPath, mainLines)) return result;
    const bool changed = times.Update(std::move(builder.files()));
    result.checkNeeded = changed || builder.untimedMain();
    result.lines = std::move(mainLines);
    result.ok = true;
  } catch (const std::exception& error) {
    if (options.showMessage) {
      options.showMessage(u"creUscrptFil:" + platform::Utf8ToWide(error.what()));
    }
    result = {};
  }
  return result;
}

std::size_t CallArgumentsStart(std::u16string_view target) {
  // The file name begins after the last separator outside quotes and outside
  // parentheses (an argument may hold a path, and a folder "(x86)" has
  // balanced ones); its argument list starts at the first '(' or ',' after it.
  QuoteScanner outer(QuoteScanner::kParentheses);
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < target.size(); ++i) {
    const char16_t c = target[i];
    if (outer.Step(c) && (c == u'\\' || c == u'/')) nameStart = i + 1;
  }
  QuoteScanner scanner;
  for (std::size_t i = nameStart; i < target.size(); ++i) {
    const char16_t c = target[i];
    if (scanner.Step(c) && (c == u'(' || c == u',')) return i;
  }
  return target.size();
}

std::u16string ResolveCallTarget(std::u16string_view path, std::u16string_view base) {
  return ResolveCallPath(path, base);
}

}  // namespace kobu
