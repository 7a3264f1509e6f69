#include "builtins/eval_builtin.h"

#include <vector>

#include "engine/indexed_members.h"
#include "engine/name_list.h"
#include "engine/program_text.h"
#include "engine/text_util.h"
#include "platform/files.h"

namespace kobu {

namespace {

constexpr std::u16string_view kInnerQuote = u"<#_DBL>";

bool ContainsScriptExtension(std::u16string_view name) {
  return ToUpperAscii(name).find(u".KBS") != std::u16string::npos;
}

// CALL target: the procedure that the program text made of the file, named
// after its resolved path, with the argument list as written.
void EvalCall(BuiltinCall& call, std::u16string_view target) {
  const std::size_t argumentsStart = CallArgumentsStart(target);
  std::u16string path(TrimBlanks(target.substr(0, argumentsStart)));
  const std::u16string arguments(target.substr(argumentsStart));
  if (path.find(u'"') != std::u16string::npos) {
    bool failed = false;
    const ScriptValue value = call.engine.Evaluate(path, call.frame, &failed);
    if (failed || call.engine.RunFailed) return;
    path = ToUpperAscii(TrimBlanks(ValueToText(value)));
  }
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  const std::size_t nameStart = path.rfind(u'\\') == std::u16string::npos ? 0 : path.rfind(u'\\') + 1;
  if (!ContainsScriptExtension(std::u16string_view(path).substr(nameStart))) path += u".KBS";
  // The main script's CALL targets resolve against the current folder.
  path = ResolveCallTarget(path, platform::CurrentDirectory());
  const std::size_t separator = path.rfind(u'\\');
  std::u16string folder = path.substr(0, separator);
  for (char16_t& c : folder) {
    if (c == u'(') c = u'（';
    if (c == u')') c = u'）';
  }
  std::u16string procedure = ToUpperAscii(folder + u"\\" + path.substr(separator + 1));
  procedure += arguments;
  ScriptValue ignored;
  call.engine.Call(procedure, call.frame, ignored, /*threadFlag=*/false, /*callFlag=*/true);
}

}  // namespace

bool PrepareEvalText(std::u16string_view text, std::u16string& prepared) {
  std::u16string line(TrimBlanks(text));
  if (!RewriteIndexedMembers(line)) return false;
  if (line.size() >= 2 && line.front() == u'"' && line.back() == u'"') {
    const std::u16string inner = ReplaceText(std::u16string_view(line).substr(1, line.size() - 2), u"\"", kInnerQuote);
    line = u"\"" + inner + u"\"";
  }
  LinePreprocessState state;
  bool textBlockBody = false;
  prepared = PreprocessLine(line, state, nullptr, textBlockBody);
  // A text ending in '_' reads as a continued line; there is no next line.
  if (prepared.empty() && !state.pendingContinuation.empty()) prepared = state.pendingContinuation;
  return true;
}

void BuiltinEval(BuiltinCall& call) {
  TUScript& engine = call.engine;
  // EVAL can call itself through the text it is given (X = "EVAL(X)"). Reported
  // here rather than thrown: unwinding a deep native stack is costly.
  if (engine.StackExhausted()) {
    engine.ReportError(engine.Msg(MsgId::ExecTooDeep), &call.frame);
    return;
  }
  std::u16string text;
  if (!PrepareEvalText(call.args.Texts[0], text)) {
    engine.ReportError(engine.Msg(MsgId::LoadUnbalancedParentheses), &call.frame);
    return;
  }
  if (text.empty()) {
    call.result = ScriptValue();  // nothing to evaluate: Empty, not the empty text
    return;
  }
  const std::u16string_view word = FirstWord(text);
  if (word == u"THREAD") {
    ScriptValue ignored;
    engine.Call(RestAfterFirstWord(text), call.frame, ignored, /*threadFlag=*/true, /*callFlag=*/false);
    return;
  }
  if (word == u"CALL") {
    EvalCall(call, RestAfterFirstWord(text));
    return;
  }
  if (const std::size_t assign = QuotedPos(u":=", text); assign > 0) {
    text.replace(assign - 1, 2, u"=");
    engine.ExecuteText(text, call.frame, /*noCache=*/true);
    return;
  }
  bool failed = false;
  ScriptValue value = engine.Evaluate(text, call.frame, &failed);
  if (!failed) call.result = std::move(value);
}

}  // namespace kobu
