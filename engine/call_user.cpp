// Running a user function: the new frame, its parameters (or PARAM_STR for
// script files and the main body), the body loop, RESULT, VAR parameters
// handed back and an error deferred to the caller's EXCEPT.

#include <memory>
#include <string>

#include "engine/calls.h"
#include "engine/declarations.h"
#include "engine/variables.h"
#include "platform/clock.h"

namespace kobu {

namespace {

constexpr std::u16string_view kResult = u"RESULT";
constexpr std::u16string_view kParamStr = u"PARAM_STR";
constexpr std::u16string_view kEventId = u"EVENT_ID";
constexpr std::u16string_view kEventPrm = u"EVENT_PRM";

class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// Sets up a new frame for the function defined at `definition`, sharing its
// body. `locals` variables (RESULT and the parameters) fit without regrowing
// the lists.
void PrepareFrame(THensuFmt& frame, std::int32_t definition, const FunctionDefinition& parsed,
                  std::u16string_view module, std::size_t locals) {
  frame.base = definition;
  frame.module = std::u16string(module);
  frame.body = FrameBody(parsed.body, parsed.forms);
  frame.variableNames.Reserve(locals);
  frame.variableValues.reserve(locals);
  frame.variableBounds.reserve(locals);
}

// An array local with one element per value (bound -1 when there are none).
void DeclareValueArray(THensuFmt& frame, std::u16string_view name, const std::vector<ScriptValue>& values) {
  const int slot = AddVariable(frame, name, {static_cast<std::int32_t>(values.size()) - 1});
  frame.variableValues[static_cast<std::size_t>(slot)] = values;
}

ScriptValue ScalarOf(const THensuFmt& frame, std::u16string_view name) {
  const int slot = frame.variableNames.Find(name);
  if (slot < 0) return ScriptValue();
  const auto index = static_cast<std::size_t>(slot);
  if (!frame.variableBounds[index].empty() || frame.variableValues[index].empty()) return ScriptValue();
  return frame.variableValues[index][0];
}

}  // namespace

ScriptValue TUScript::CallUser(std::int32_t definition, std::u16string_view module, THensuFmt& caller,
                               const std::vector<std::u16string>& argumentTexts,
                               const std::vector<ScriptValue>& argumentValues, bool callFlag, bool threadFlag,
                               std::int32_t kind, const FunctionDefinition* parsed) {
  if (definition < 0 || static_cast<std::size_t>(definition) >= Statements.size()) return ScriptValue::Int32(0);
  if (context_->callDepth >= MaxCallDepth) {
    std::u16string message(Msg(MsgId::CallTooDeepPrefix));
    const std::string limit = std::to_string(MaxCallDepth);
    message.append(limit.begin(), limit.end());
    message += Msg(MsgId::CallTooDeepSuffix);
    ReportError(message, &caller);
    return ScriptValue::Int32(0);
  }
  if (StackExhausted()) {
    ReportError(Msg(MsgId::ExecTooDeep), &caller);
    return ScriptValue::Int32(0);
  }

  // The caller's copy keeps the definition alive; without one, this one does.
  std::shared_ptr<const FunctionDefinition> owned;
  if (!parsed) {
    owned = DefinitionAt(*this, definition);
    parsed = owned.get();
  }
  const std::size_t locals = 1 + (callFlag ? 0 : parsed->parameters.size());
  PooledFrame callee(context_->frames);
  PrepareFrame(*callee, definition, *parsed, module, locals);
  // Entering a function from the run entry starts afresh: a failed module
  // constructor does not keep the main body from running. Deeper calls leave
  // the flag alone: a script thread's error must end the main script even
  // when that is just entering a function.
  if (context_->callDepth == 0 && context_->slot < 0) RunFailed = false;
  callee->activeExceptCount = caller.activeExceptCount;
  if (kind == kFunctionKind && !threadFlag) AddVariable(*callee, kResult, {});

  std::vector<ReferenceBinding> references;
  if (callFlag) {
    DeclareValueArray(*callee, kParamStr, argumentValues);
  } else {
    if (!BindParameters(*this, *parsed, caller, *callee, argumentTexts, argumentValues, references)) {
      return ScriptValue::Int32(0);
    }
  }

  if (threadFlag) {
    StartThread(callee.Release(), caller);
    return ScriptValue::Int32(0);
  }

  {
    DepthGuard depth(context_->callDepth);
    LastBuiltinEnd = platform::TickCount();
    RunFrame(*callee);
  }

  ScriptValue result = kind == kFunctionKind ? ScalarOf(*callee, kResult) : ScriptValue::Int32(0);
  if (!references.empty()) CopyBackReferences(*this, *parsed, caller, *callee, references);
  if (callee->deferredError && caller.activeExceptCount > 0 && !RunFailed) {
    ReportError(callee->tryMessage, &caller);
  }
  return result;
}

void TUScript::CallEvent(std::int32_t definition, std::int32_t eventId, std::vector<ScriptValue>& parameters) {
  // An event that arrives while a failed run shows its error (or while the run
  // stops) must not start script code again.
  if (RunFailed || StopLevel > 0) return;
  if (definition < 0 || static_cast<std::size_t>(definition) >= Statements.size()) return;
  std::u16string module;
  for (std::size_t i = 0; i < FuncEntries.size(); ++i) {
    if (FuncEntries[i] == definition) {
      FindFunction(FuncNames.At(static_cast<int>(i)), kFunctionKind | kProcedureKind, GlobalFrame, module, true);
      break;
    }
  }
  if (context_->callDepth >= MaxCallDepth || StackExhausted()) return;
  const std::shared_ptr<const FunctionDefinition> parsed = DefinitionAt(*this, definition);
  PooledFrame frame(context_->frames);
  PrepareFrame(*frame, definition, *parsed, module, 2);
  const int idSlot = AddVariable(*frame, kEventId, {});
  frame->variableValues[static_cast<std::size_t>(idSlot)][0] = ScriptValue::Int32(eventId);
  DeclareValueArray(*frame, kEventPrm, parameters);
  {
    DepthGuard depth(context_->callDepth);
    LastBuiltinEnd = platform::TickCount();
    RunFrame(*frame);
  }
  const int slot = frame->variableNames.Find(kEventPrm);
  if (slot < 0) return;
  const auto& values = frame->variableValues[static_cast<std::size_t>(slot)];
  for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i) parameters[i] = values[i];
}

}  // namespace kobu
