// The run entry: the globals' snapshot for repetitions, Run and EndRun.

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "engine/engine.h"
#include "platform/codepage.h"

namespace kobu {

// Every repetition starts with the globals as loading left them. The hash
// tables keep their contents across repetitions; only their names are part
// of the snapshot.
void TUScript::SnapshotGlobals(SnapshotAction action) {
  if (action == SnapshotAction::Save) {
    SavedGlobals.variableNames = GlobalFrame.variableNames;
    SavedGlobals.variableValues = GlobalFrame.variableValues;
    SavedGlobals.variableBounds = GlobalFrame.variableBounds;
    SavedGlobals.hashNames = GlobalFrame.hashNames;
    GlobalsSaved = true;
    return;
  }
  // Restoring without a saved copy would wipe the globals.
  if (!GlobalsSaved) return;
  GlobalFrame.variableNames = SavedGlobals.variableNames;
  GlobalFrame.variableValues = SavedGlobals.variableValues;
  GlobalFrame.variableBounds = SavedGlobals.variableBounds;
  GlobalFrame.hashNames = SavedGlobals.hashNames;
  // Tables are parallel to their names; one added since the save goes with its name.
  const auto tableCount = static_cast<std::size_t>(GlobalFrame.hashNames.Count());
  if (GlobalFrame.hashTables.size() > tableCount) GlobalFrame.hashTables.resize(tableCount);
}

// Every module's constructor (the procedure MODULE.MODULE) in the order the
// modules first appear, without arguments.
void TUScript::RunConstructors(THensuFmt& frame) {
  std::vector<std::pair<std::int32_t, int>> modules;
  for (int i = 0; i < ModuleNames.Count(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::int32_t order = index < ModuleOrders.size() ? ModuleOrders[index] : i;
    modules.emplace_back(order, i);
  }
  std::stable_sort(modules.begin(), modules.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, i] : modules) {
    if (StopLevel > 0) return;
    const std::u16string& module = ModuleNames.At(i);
    // Looked up directly: a failed constructor before it must not hide it.
    const int constructor = FuncNames.Find(module + u"." + module);
    if (constructor < 0 || FuncKinds[static_cast<std::size_t>(constructor)] != kProcedureKind) continue;
    CallUser(FuncEntries[static_cast<std::size_t>(constructor)], module, frame, {}, {}, /*callFlag=*/false,
             /*threadFlag=*/false, kProcedureKind);
  }
}

void TUScript::Run(std::u16string_view name, const std::vector<std::u16string>& parameters) {
  auto frame = std::make_unique<THensuFmt>();
  // The main script holds the engine while it runs; script threads take
  // turns with it (see Unlocked).
  struct EngineHold {
    TUScript& engine;
    ~EngineHold() { engine.LeaveEngine(); }
  } hold{*this};
  EnterEngine(mainContext_);
  try {
    // Give the windows that the shell just showed (the stop window) a moment
    // to paint before the script takes the thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int round = 0; round < 20; ++round) host_.ProcessMessages();
    CheckMode = false;
    MainThreadId = std::this_thread::get_id();
    TellExtensions([this](EngineExtension& extension) { extension.OnRunStart(*this); });
    RunConstructors(*frame);
    if (StopLevel > 0) return;
    // The main body receives the parameters the way a script file receives
    // the arguments of its CALL: as PARAM_STR.
    std::vector<std::u16string> texts(parameters.begin(), parameters.end());
    std::vector<ScriptValue> values;
    values.reserve(parameters.size());
    for (const std::u16string& parameter : parameters) values.push_back(ScriptValue::Wide(parameter));
    // Looked up directly: the main body runs even after a constructor failed.
    if (const int main = FuncNames.Find(name); main >= 0) {
      const auto index = static_cast<std::size_t>(main);
      CallUser(FuncEntries[index], u"", *frame, texts, values, /*callFlag=*/true, /*threadFlag=*/false,
               FuncKinds[index]);
    }
  } catch (const std::exception& error) {
    std::u16string message(Msg(MsgId::RunException));
    message.append(platform::Utf8ToWide(error.what()));
    host_.ShowMessage(message, u"kobu");
  }
  // The top frame goes here with its hash tables.
}

void TUScript::EndRun() {
  StopThreads();  // every loop and thread sees the stop; the threads end first
  // What the script left behind in the layers above (keys and mouse buttons
  // held down, the input lock, windows, caches, objects) goes now, however
  // the run ended. The LOGLINES and DEFAULTFONT options live in Options for
  // the run only, so clearing them below restores the settings.
  TellExtensions([this](EngineExtension& extension) { extension.OnRunEnd(*this); });
  FlushLog();
  // Files a script left open are released (and unlocked) unwritten.
  for (FileSlot& slot : FileTable) slot = FileSlot();
  ClearProgram();
}

}  // namespace kobu
