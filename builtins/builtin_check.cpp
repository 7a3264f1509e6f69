// The syntax-check pass's look at a built-in call: arguments are checked as
// expressions in CheckMode, and the count against the table's minimum. The
// pass checks no maximum; the run-time limits belong to the dispatcher and to
// the built-ins themselves.

#include "builtins/dispatch.h"
#include "engine/syntax_check.h"
#include "engine/text_util.h"
#include "engine/variables.h"

namespace kobu {

namespace {

constexpr int kMaxCheckedArguments = 1000;

bool NamesConstant(TUScript& engine, std::u16string_view name, THensuFmt& frame) {
  const std::u16string_view bare = TrimBlanks(name.substr(0, name.find(u'[')));
  if (engine.ResolveGlobal(bare, frame, GlobalTable::Constants) >= 0) return true;
  if (engine.ResolveGlobal(bare, frame, GlobalTable::TextBlocks) >= 0) return true;
  if (engine.NumericConstant(bare) != kConstantNotFound) return true;
  return !engine.TextConstant(bare).empty();
}

// TOKEN writes the rest of the text back into its second argument, so that
// argument must be something that can be assigned.
void CheckTokenVariable(TUScript& engine, std::u16string_view argument, THensuFmt& frame) {
  if (argument == u"RESULT") return;
  if (!IsWellFormedVariableName(argument)) {
    std::u16string message(engine.Msg(MsgId::BuiltinBadVariableName));
    message += argument;
    engine.ReportError(message, &frame);
    return;
  }
  if (NamesConstant(engine, argument, frame)) {
    engine.ReportError(
        FramedMessage(engine, MsgId::BuiltinConstantNotAllowedPrefix, argument, MsgId::BuiltinConstantNotAllowedSuffix),
        &frame);
  }
}

}  // namespace

void CheckBuiltinCall(TUScript& engine, std::u16string_view callText, THensuFmt& frame) {
  const std::u16string_view text = TrimBlanks(callText);
  const std::size_t open = text.find(u'(');
  if (text.empty() || text.back() != u')' || open == std::u16string_view::npos) {
    engine.ReportError(engine.Msg(MsgId::BuiltinCallNotClosed), &frame);
    return;
  }
  const std::u16string_view writtenName = TrimBlanks(text.substr(0, open));
  const int number = LookupBuiltin(writtenName);
  if (number < 0) return;
  const BuiltinEntry& entry = BuiltinNames[static_cast<std::size_t>(number)];

  std::u16string rest(text.substr(open + 1, text.size() - open - 2));
  int count = 0;
  while (count < kMaxCheckedArguments && !TrimBlanks(rest).empty()) {
    const std::u16string piece = CutToken(rest, u",", false, true, true, true);
    std::u16string_view argument = TrimBlanks(piece);
    const int position = ++count;
    if (number == builtin::kToken && position == 2) {
      CheckTokenVariable(engine, argument, frame);
    } else if (!(entry.checkQuotedRaw.Has(position) && argument.find(u'"') != std::u16string_view::npos)) {
      std::u16string keyName;
      if (number == builtin::kSendKey && position >= 2 && argument.size() == 1) {
        keyName = u"VK_";
        keyName += argument;
        argument = keyName;
      }
      engine.Evaluate(argument, frame);
    }
    if (engine.RunFailed) return;
  }
  if (count < entry.minArguments) {
    engine.ReportError(
        FramedMessage(engine, MsgId::BuiltinArgumentLackingPrefix, writtenName, MsgId::BuiltinArgumentLackingSuffix),
        &frame);
  }
}

}  // namespace kobu
