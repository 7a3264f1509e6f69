// Load: turns the program text (already canonical, one line per entry, every
// CALLed file appended behind a header line) into the statement list and its
// source map, with the declarations pass on every statement and the block
// structure pass over the whole.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/escapes.h"
#include "engine/indexed_members.h"
#include "engine/quote_scanner.h"
#include "engine/text_util.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace kobu {
namespace {

constexpr char16_t kSourceMask = 0xAAAA;

std::u16string MaskedSourceEntry(long long line, std::u16string_view text) {
  std::u16string entry;
  for (char c : std::to_string(line)) entry.push_back(static_cast<char16_t>(c));
  entry.push_back(u',');
  entry.append(text);
  for (char16_t& c : entry) c = static_cast<char16_t>(c ^ kSourceMask);
  return entry;
}

// Pieces of a line cut at every ';' outside quotes, trimmed, empty ones dropped.
std::vector<std::u16string> SplitStatements(std::u16string_view line) {
  std::vector<std::u16string> pieces;
  QuoteScanner scanner;
  std::size_t start = 0;
  auto take = [&](std::size_t end) {
    std::u16string_view piece = TrimBlanks(line.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (scanner.Step(line[i]) && line[i] == u';') take(i);
  }
  take(line.size());
  return pieces;
}

bool HasSemicolonOutsideQuotes(std::u16string_view line) {
  return FindOutsideQuotes(line, u';') != std::u16string_view::npos;
}

// The header line of a CALLed file: PROCEDURE <path>.KBS()
bool IsFileHeader(std::u16string_view statement) {
  return statement.starts_with(u"PROCEDURE ") && statement.ends_with(u".KBS()");
}

class LineLoader {
 public:
  explicit LineLoader(TUScript& engine) : engine_(engine) {}

  void Line(const std::u16string& raw) {
    ++counter_;
    const bool inTextBlock = engine_.Declaring.insideTextBlock;
    std::u16string line = raw;
    if (!inTextBlock) {
      if (line.find(u"<#") != std::u16string::npos) RewriteEscapeMarkers(line);
      if (!RewriteIndexedMembers(line)) {
        std::u16string marked(kErrorMarker);
        marked.append(engine_.Msg(MsgId::LoadUnbalancedParentheses));
        Store(marked, raw, false);
        return;
      }
    }
    bool whole;
    if (inTextBlock) {
      whole = !((line.starts_with(u"ENDTEXTBLOCK;") || line.starts_with(u"ENDTEXTBLOCK ")) &&
                line.find(u';') != std::u16string::npos);
    } else {
      whole = line.starts_with(u"IF ") || line.starts_with(u"DEF_DLL ") || !HasSemicolonOutsideQuotes(line);
    }
    if (whole) {
      Store(line, line, inTextBlock);
      return;
    }
    std::vector<std::u16string> pieces = SplitStatements(line);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      // Only the first piece of a line may stand in a text block (it is the
      // ENDTEXTBLOCK that ends it); whatever follows on that line while the
      // block is still open would silently become block text.
      if (k > 0 && engine_.Declaring.insideTextBlock) {
        std::u16string marked(kErrorMarker);
        marked.append(engine_.Msg(MsgId::LoadTextBlockPiece));
        Store(marked, pieces[k], true);
      } else {
        Store(pieces[k], pieces[k], inTextBlock && k == 0);
      }
    }
  }

 private:
  // Text block lines are text: a header or a FEND among them means nothing.
  void Store(const std::u16string& statement, std::u16string_view source, bool textBlockLine) {
    if (!textBlockLine && IsFileHeader(statement)) {
      counter_ = 1;
      offset_ = 1;
      fendSeen_ = false;
    }
    const long long number = counter_ - offset_;
    engine_.Statements.push_back(statement);
    engine_.DeclareStatement(engine_.Statements.size() - 1);
    engine_.SourceLines.push_back(MaskedSourceEntry(number, source));
    // The wrapper put a FEND of its own before the first definition of every
    // file: from there on the file's lines are one further down the list.
    if (!textBlockLine && !fendSeen_ && statement == u"FEND") {
      fendSeen_ = true;
      offset_ = 2;
    }
  }

  TUScript& engine_;
  long long counter_ = 0;  // the first line (the main header) is line 0
  long long offset_ = 1;
  bool fendSeen_ = false;
};

}  // namespace

void TUScript::ClearProgram() {
  Statements.clear();
  SourceLines.clear();
  StmtKinds.clear();
  ResetDeclarations();
  ResetExpressionCache();
  // Parsed definitions and their bodies belong to the program.
  callCache_.reset();
  ParsedNames.Clear();
  BuiltinArgumentTexts.Clear();
  GlobalFrame = THensuFmt();
  SavedGlobals = THensuFmt();
  GlobalsSaved = false;
}

void TUScript::ResetRunState() {
  // Threads of an earlier run that EndRun did not see end first.
  StopThreads();
  ClearProgram();
  RunFailed = false;
  StopLevel = 0;
  ExitAllFlag = false;
  ExitCode = 0;
  // COM_ERR_IGN and the COM error flag of one play must not leak into the next.
  ComErrorFlag = false;
  ComErrorIgnore = false;
  CheckMode = false;
  ActionSinceSearch = false;
  CurrentText.clear();
  StartDirectory = platform::CurrentDirectory();
  MainThreadId = std::this_thread::get_id();
  // FIXME: the pending COM event sinks (COM events), the image caches (screen images), the key states read once and the
  // swapped-mouse-buttons flag (input emulation), the remembered system time
  // (time built-ins) and the saved FPU control word are reset here once those
  // subsystems exist.
}

void TUScript::Load(const std::vector<std::u16string>& lines) {
  try {
    ResetRunState();
    TellExtensions([this](EngineExtension& extension) { extension.OnLoad(*this); });
    LineLoader loader(*this);
    for (const std::u16string& line : lines) loader.Line(line);

    if (!Declaring.module.empty()) {
      std::u16string message(Msg(MsgId::LoadModuleOpenPrefix));
      message.append(Declaring.module);
      message.append(Msg(MsgId::LoadModuleOpenSuffix));
      ReportError(message, nullptr);
    } else if (Declaring.insideTextBlock) {
      ReportError(Msg(MsgId::LoadTextBlockOpen), nullptr);
    } else {
      MarkBlockStructure(Statements, language_);
      CheckConstructorArguments();
    }
  } catch (const std::exception& error) {
    std::u16string message(Msg(MsgId::LoadException));
    message.append(platform::Utf8ToWide(error.what()));
    ReportError(message, nullptr);
  }
  StmtKinds.assign(Statements.size(), 0);
}

}  // namespace kobu
