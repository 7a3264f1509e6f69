// The run entry: the globals' snapshot for repetitions, Run and EndRun.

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

void TUScript::Run(std::u16string_view name, const std::vector<std::u16string>& parameters) {
  auto frame = std::make_unique<THensuFmt>();
  try {
    // Give the windows that the shell just showed (the stop window) a moment
    // to paint before the script takes the thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int round = 0; round < 20; ++round) host_.ProcessMessages();
    CheckMode = false;
    MainThreadId = std::this_thread::get_id();
    // FIXME: the module constructors (order 0, 1, ... ; the procedure
    // MODULE.MODULE of each, without arguments) and then `name` with one wide
    // string argument per parameter, called the way CALL calls a script file so
    // that they become its PARAM_STR, come with the call dispatcher.
  } catch (const std::exception& error) {
    std::u16string message(Msg(MsgId::RunException));
    message.append(platform::Utf8ToWide(error.what()));
    host_.ShowMessage(message, u"kobu");
  }
  // The top frame goes here with its hash tables.
}

void TUScript::EndRun() {
  if (StopLevel < 1) StopLevel = 1;  // every loop and thread sees the stop
  // FIXME: waiting for the script threads (every 40 ms with messages pumped,
  // until all 16 slots are empty) and releasing what the script left behind
  // (mouse buttons held down, the log file, the balloon window, the image
  // caches, the speech objects, the HTML form window, the temporary file) come
  // with those subsystems. The LOGLINES and DEFAULTFONT options live in Options
  // for the run only, so clearing them below restores the settings.
  Statements.clear();
  SourceLines.clear();
  StmtKinds.clear();
  ResetDeclarations();
  ResetExpressionCache();
  GlobalFrame = THensuFmt();
  SavedGlobals = THensuFmt();
  GlobalsSaved = false;
}

}  // namespace kobu
