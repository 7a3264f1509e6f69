// The call dispatcher: every call of a script, in a statement or inside an
// expression, resolves here to a user function, a built-in, a DLL function or
// a COM method.

#include "engine/calls.h"

#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/declarations.h"
#include "engine/exec_internal.h"
#include "engine/script_path.h"
#include "engine/text_keyed_cache.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr std::u16string_view kThisPrefix = u"THIS.";
constexpr std::u16string_view kGlobalPrefix = u"GLOBAL.";
constexpr int kAnyKind = kFunctionKind | kProcedureKind;

// The module of a qualified function name "MODULE.NAME"; empty for a global
// function (script file procedures have periods in their paths, but no module).
std::u16string ModuleOf(const TUScript& engine, std::u16string_view name) {
  const std::size_t period = name.find(u'.');
  if (period == std::u16string_view::npos || period == 0) return {};
  const int module = engine.ModuleNames.Find(name.substr(0, period));
  return module < 0 ? std::u16string() : engine.ModuleNames.At(module);
}

// The module a WITH target names, or empty.
std::u16string WithModule(const TUScript& engine, const THensuFmt& frame) {
  if (!frame.withTarget.IsString()) return {};
  const std::u16string target = ValueToText(frame.withTarget);
  const int module = engine.ModuleNames.Find(target);
  return module < 0 ? std::u16string() : engine.ModuleNames.At(module);
}

// The parameter items of a DLL declaration "LONG, VAR DWORD[]):LIB.DLL" (the
// text after the name's parenthesis) in step with the arguments: an item with
// '[' takes its argument's text.
std::vector<bool> DllArrayItems(std::u16string_view declaration) {
  std::vector<bool> arrays;
  if (declaration.find(u'[') == std::u16string_view::npos) return arrays;
  std::u16string_view trimmed = TrimBlanks(declaration);
  if (trimmed.starts_with(u'(')) trimmed.remove_prefix(1);
  std::u16string list(trimmed);
  for (;;) {
    char16_t delimiter = 0;
    const std::u16string item = CutTokenDelim(list, u",)", false, false, false, false, delimiter);
    arrays.push_back(item.find(u'[') != std::u16string::npos);
    if (delimiter != u',') break;
  }
  return arrays;
}

// A call text as Call reads it: the name, the text between the parentheses
// and that text cut into arguments.
struct CallShape {
  std::u16string_view text;  // trimmed
  std::u16string_view name;
  std::u16string_view argumentText;
  std::vector<std::u16string> arguments;
  // The same text as a built-in reads it, views into text.
  std::vector<std::u16string_view> builtinArguments;

  // The callee of a plain call found the last time (see KeptCalleeOf), valid
  // while the function table has stamp - 1 entries. Changed only under the
  // engine lock; a call holds its own reference, so that a call made while
  // it evaluates its arguments may replace it.
  mutable std::size_t stamp = 0;
  mutable std::shared_ptr<const struct KeptCallee> kept;
};

// A callee kept for a call text; for a script function also its definition
// and, from the second call on, the arguments' compiled code (a text met
// once, as EVAL makes them, is not worth compiling).
struct KeptCallee {
  Callee callee;
  std::shared_ptr<const FunctionDefinition> definition;
  std::vector<FormExpression> argumentCodes;
};

void ReadCallShape(CallShape& shape, std::u16string_view callText, bool callFlag) {
  const std::u16string_view text = TrimBlanks(callText);
  std::size_t open = text.find(u'(');
  // A script file may also be called as "CALL FILE.KBS, 1, 2".
  if (open == std::u16string_view::npos && callFlag) {
    const std::size_t comma = QuotedPos(u",", text);
    if (comma > 0) open = comma - 1;
  }
  shape.text = text;
  shape.name = TrimBlanks(text.substr(0, open));
  shape.argumentText = {};
  if (open != std::u16string_view::npos) {
    shape.argumentText = text.substr(open + 1);
    if (text[open] == u'(' && !shape.argumentText.empty()) shape.argumentText.remove_suffix(1);
  }
  shape.arguments = SplitArguments(shape.argumentText);
  shape.builtinArguments = CutBuiltinArguments(shape.argumentText);
}

void ReadPlainCallShape(CallShape& shape, std::u16string_view callText) { ReadCallShape(shape, callText, false); }

}  // namespace

struct CallCache {
  std::mutex mutex;
  std::unordered_map<std::int32_t, std::shared_ptr<const FunctionDefinition>> definitions;
  // Calls written in expressions and statements, by call text. CALL's texts
  // are read differently and are not kept: a CALL statement runs its text
  // once per execution anyway.
  TextKeyedCache<CallShape> shapes;
  // Argument lists of finished calls, emptied, for the next calls to fill
  // instead of allocating (see ArgumentValues).
  std::vector<std::vector<ScriptValue>> spareArguments;
};

namespace {

// The argument values of one call in a list taken from the cache's spares and
// given back, emptied, when the call ends. Only the thread that holds the
// engine lock takes or gives back.
class ArgumentValues {
 public:
  ArgumentValues(CallCache& cache, std::size_t count) : cache_(cache) {
    if (!cache_.spareArguments.empty()) {
      values_ = std::move(cache_.spareArguments.back());
      cache_.spareArguments.pop_back();
    }
    values_.resize(count);
  }
  ~ArgumentValues() {
    constexpr std::size_t kSpareLists = 64;
    constexpr std::size_t kSpareCapacity = 16;
    values_.clear();
    if (cache_.spareArguments.size() < kSpareLists && values_.capacity() <= kSpareCapacity) {
      cache_.spareArguments.push_back(std::move(values_));
    }
  }
  ArgumentValues(const ArgumentValues&) = delete;
  ArgumentValues& operator=(const ArgumentValues&) = delete;

  std::vector<ScriptValue>& values() { return values_; }

 private:
  CallCache& cache_;
  std::vector<ScriptValue> values_;
};

CallCache& CacheOf(std::shared_ptr<CallCache>& cache) {
  // Created by the first call, which runs on the main thread before any script thread exists.
  if (!cache) cache = std::make_shared<CallCache>();
  return *cache;
}

// A plain call (no CALL, no THREAD, a name without a period, made outside
// modules) goes to a script function or a built-in by the function table
// alone, and while the program runs that table only grows (CALLed files add
// to it): its size says whether the callee found last time is still the one.
// Null for every other call, which is resolved afresh.
std::shared_ptr<const KeptCallee> KeptCalleeOf(TUScript& engine, const CallShape& shape, const THensuFmt& caller,
                                               bool threadFlag, bool callFlag) {
  if (threadFlag || callFlag || engine.CheckMode || !caller.module.empty() ||
      shape.name.find(u'.') != std::u16string_view::npos) {
    return nullptr;
  }
  const std::size_t stamp = static_cast<std::size_t>(engine.FuncNames.Count()) + 1;
  if (shape.stamp == stamp) {
    const KeptCallee& known = *shape.kept;
    if (known.callee.kind != Callee::Kind::Function || known.argumentCodes.size() == shape.arguments.size()) {
      return shape.kept;
    }
    auto compiled = std::make_shared<KeptCallee>(KeptCallee{known.callee, known.definition, {}});
    compiled->argumentCodes.reserve(shape.arguments.size());
    for (const std::u16string& argument : shape.arguments) {
      // An empty argument evaluates to Empty without code.
      compiled->argumentCodes.push_back({argument, argument.empty() ? nullptr : CompileKept(argument)});
    }
    shape.kept = std::move(compiled);
    return shape.kept;
  }
  auto kept = std::make_shared<KeptCallee>();
  kept->callee = ResolveCallee(engine, shape.name, caller, threadFlag, callFlag);
  if (kept->callee.kind == Callee::Kind::Function) {
    kept->definition = DefinitionAt(engine, engine.FuncEntries[static_cast<std::size_t>(kept->callee.index)]);
  }
  const bool keep = kept->callee.kind == Callee::Kind::Function || kept->callee.kind == Callee::Kind::Builtin;
  shape.stamp = keep ? stamp : 0;
  shape.kept = keep ? std::move(kept) : nullptr;
  return shape.kept;
}

}  // namespace

std::shared_ptr<const FunctionDefinition> DefinitionAt(TUScript& engine, std::int32_t definition) {
  CallCache& cache = CacheOf(engine.callCache_);
  const std::u16string& text = engine.Statements[static_cast<std::size_t>(definition)];
  const std::lock_guard lock(cache.mutex);
  std::shared_ptr<const FunctionDefinition>& entry = cache.definitions[definition];
  // A statement number names another definition after the next Load.
  if (!entry || entry->definitionText != text) {
    auto parsed = std::make_shared<FunctionDefinition>();
    parsed->definitionText = text;
    parsed->parameters = ParseParameterList(text);
    const auto first = engine.Statements.begin() + definition + 1;
    auto last = first;
    while (last != engine.Statements.end() && *last != u"FEND") ++last;
    parsed->body = std::make_shared<const std::vector<std::u16string>>(first, last);
    parsed->forms = std::make_shared<StatementForms>(parsed->body->size());
    entry = std::move(parsed);
  }
  return entry;
}

int TUScript::FindFunction(std::u16string_view name, int kindMask, const THensuFmt& frame, std::u16string& module,
                           bool exact) {
  module.clear();
  if (RunFailed) return -1;
  const auto matches = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < FuncKinds.size() &&
           (FuncKinds[static_cast<std::size_t>(index)] & kindMask) != 0;
  };
  if (!exact && (!frame.module.empty() || name.find(u'.') != std::u16string_view::npos)) {
    std::u16string qualified;
    if (name.starts_with(u'.')) {
      const std::u16string target = WithModule(*this, frame);
      if (!target.empty()) qualified = target + std::u16string(name);
    } else if (StartsWithIgnoringCase(name, kThisPrefix)) {
      if (!frame.module.empty()) qualified = frame.module + std::u16string(name.substr(kThisPrefix.size() - 1));
    } else if (StartsWithIgnoringCase(name, kGlobalPrefix)) {
      name.remove_prefix(kGlobalPrefix.size());
    } else if (name.find(u'.') == std::u16string_view::npos) {
      qualified = frame.module + u"." + std::u16string(name);
    }
    if (!qualified.empty()) {
      const int index = FuncNames.Find(qualified);
      if (matches(index)) {
        module = ModuleOf(*this, FuncNames.At(index));
        return index;
      }
    }
  }
  const int index = FuncNames.Find(name);
  if (!matches(index)) return -1;
  module = ModuleOf(*this, FuncNames.At(index));
  return index;
}

Callee ResolveCallee(TUScript& engine, std::u16string_view name, const THensuFmt& frame, bool threadFlag,
                     bool callFlag) {
  Callee callee;
  callee.unprefixed = StartsWithIgnoringCase(name, kGlobalPrefix) ? name.substr(kGlobalPrefix.size()) : name;
  callee.index = engine.FindFunction(name, kAnyKind, frame, callee.module, /*exact=*/callFlag);
  if (callee.index >= 0) {
    callee.kind = Callee::Kind::Function;
  } else if (callFlag || threadFlag) {
    callee.kind = Callee::Kind::Unknown;
  } else if ((callee.index = engine.LookupBuiltin(callee.unprefixed)) >= 0) {
    callee.kind = Callee::Kind::Builtin;
  } else if (IsMemberPath(engine, frame, name)) {
    callee.kind = Callee::Kind::Member;
  } else if ((callee.index = engine.ResolveGlobal(callee.unprefixed, frame, GlobalTable::DllFunctions)) >= 0) {
    callee.kind = Callee::Kind::Dll;
  }
  return callee;
}

void TUScript::Call(std::u16string_view callText, THensuFmt& caller, ScriptValue& result, bool threadFlag,
                    bool callFlag) {
  result = ScriptValue::Int32(0);
  if (caller.exitFlag || RunFailed) return;
  // Whatever the call took, the caller's next statement looks at the clock.
  struct ClockDueAfterCall {
    const THensuFmt& caller;
    ~ClockDueAfterCall() { ClockDueNow(caller); }
  } clockDue{caller};
  try {
    CallShape spare;
    const CallShape& shape = callFlag ? (ReadCallShape(spare, callText, true), spare)
                                      : CacheOf(callCache_).shapes.Get(callText, spare, ReadPlainCallShape);
    const std::u16string_view text = shape.text;
    const std::u16string_view name = shape.name;
    const std::u16string_view argumentText = shape.argumentText;

    const std::shared_ptr<const KeptCallee> kept = KeptCalleeOf(*this, shape, caller, threadFlag, callFlag);
    Callee resolved;
    if (!kept) resolved = ResolveCallee(*this, name, caller, threadFlag, callFlag);
    const Callee& callee = kept ? kept->callee : resolved;
    if (callee.kind == Callee::Kind::Builtin) {
      library_->DispatchArguments(*this, callee.index, argumentText, shape.builtinArguments, caller, result);
      return;
    }
    if (callee.kind == Callee::Kind::Member) {
      result = ComCall(text, caller);
      return;
    }
    const std::u16string& module = callee.module;
    const int function = callee.kind == Callee::Kind::Function ? callee.index : -1;
    const int dll = callee.kind == Callee::Kind::Dll ? callee.index : -1;

    const std::vector<std::u16string>& argumentTexts = shape.arguments;
    std::shared_ptr<const FunctionDefinition> definition;
    std::vector<bool> dllArrays;
    const std::vector<FormExpression>* argumentCodes =
        kept && kept->argumentCodes.size() == argumentTexts.size() ? &kept->argumentCodes : nullptr;
    if (function >= 0) {
      definition = kept ? kept->definition : DefinitionAt(*this, FuncEntries[static_cast<std::size_t>(function)]);
    } else if (dll >= 0) {
      dllArrays = DllArrayItems(DllDecls[static_cast<std::size_t>(dll)]);
    }

    ArgumentValues lease(CacheOf(callCache_), argumentTexts.size());
    std::vector<ScriptValue>& argumentValues = lease.values();
    for (std::size_t i = 0; i < argumentTexts.size(); ++i) {
      if (StopLevel > 0 || RunFailed) return;
      const std::u16string& argument = argumentTexts[i];
      if (callFlag && argument.find(u"<#") != std::u16string::npos) {
        argumentValues[i] = ScriptValue::Wide(argument);
        continue;
      }
      if ((definition && i < definition->parameters.size() && definition->parameters[i].isArray) ||
          (i < dllArrays.size() && dllArrays[i])) {
        continue;
      }
      bool failed = false;
      argumentValues[i] = argumentCodes ? EvaluateForm(*this, caller, (*argumentCodes)[i], &failed)
                                        : Evaluate(argument, caller, &failed);
      if (failed || RunFailed) return;
    }

    if (function >= 0) {
      const auto index = static_cast<std::size_t>(function);
      result = CallUser(FuncEntries[index], module, caller, argumentTexts, argumentValues, callFlag, threadFlag,
                        FuncKinds[index], definition.get());
      return;
    }
    if (dll >= 0) {
      std::u16string_view declared = DllNames.At(dll);
      if (const std::size_t period = declared.rfind(u'.'); period != std::u16string_view::npos)
        declared.remove_prefix(period + 1);
      if (!dll_) {
        ReportError(std::u16string(Msg(MsgId::CallDllUnavailable)) + std::u16string(declared), &caller);
        return;
      }
      dll_->Call(*this, declared, DllDecls[static_cast<std::size_t>(dll)], result, caller, argumentTexts,
                 argumentValues);
      return;
    }
    // The statement in the location line shows the call; the name after the
    // colon says which of its calls is unknown.
    ReportError(std::u16string(Msg(MsgId::CallUndefined)) + std::u16string(name), &caller);
  } catch (const std::exception& error) {
    ReportException(*this, caller, u"", error.what());
  }
}

ScriptValue TUScript::CallByText(std::u16string_view callText, THensuFmt& frame, bool& failed) {
  failed = false;
  if (CheckMode) {
    // The syntax check verifies the call against its definition or the
    // built-in table instead of making it.
    CheckCall(callText, frame, /*threadFlag=*/false, /*callFlag=*/false);
    failed = RunFailed;
    return ScriptValue::Int32(1);
  }
  const std::int32_t pc = frame.pc;
  ScriptValue result;
  Call(callText, frame, result, /*threadFlag=*/false, /*callFlag=*/false);
  // A failed run, a TRY that moved this frame, or an error that ended the frame
  // for a caller's EXCEPT: the expression that made the call goes no further.
  failed = RunFailed || frame.pc != pc || frame.exitFlag;
  return result;
}

}  // namespace kobu
