/*
 * Runs one selected script: reads and builds the program text, loads and checks it, starts the
 * main body up to RepeatCount times, then ends the run. A missing or unreadable file, or a failed
 * build, returns with assembled false before anything is loaded. Only an assembled program reaches
 * afterRepetitions and EndRun.
 */
#include "shell/script_play.h"

#include "engine/engine.h"
#include "engine/syntax_check.h"
#include "platform/files.h"
#include "shell/script_selection.h"

namespace kobu {

ScriptPlayResult PlayScript(TUScript& engine, const ScriptPlay& play, ProgramFileTimes& times) {
  ScriptPlayResult result;
  const std::u16string folder(FolderOf(play.ScriptPath));
  ProgramBuildOptions build;
  build.language = engine.language();
  build.evaluateAtLoad = [&engine](std::u16string_view text) { return engine.EvaluateAtLoad(text); };
  build.runFailed = [&engine] { return engine.RunFailed.load(); };
  build.showMessage = play.showMessage;
  build.pump = [&engine] { engine.host().ProcessMessages(); };
  build.baseDirectory = folder;

  std::vector<std::u16string> lines;
  if (!platform::FileExists(play.ScriptPath) || !ReadScriptFile(play.ScriptPath, lines, build)) {
    play.showMessage(std::u16string(engine.Msg(MsgId::FileNotFound)) + play.ScriptPath);
    return result;
  }
  ProgramBuildResult program = BuildProgramText(play.ScriptPath, std::move(lines), times, build);
  if (!program.ok) return result;
  result.assembled = true;

  // Globals are saved right after the load only when repeating. They are restored after each round
  // that did not fail, so every round starts from the loaded values.
  const std::int32_t repeat = play.RepeatCount < 1 ? 1 : play.RepeatCount;
  engine.Load(program.lines);
  if (repeat > 1) engine.SnapshotGlobals(TUScript::SnapshotAction::Save);
  CheckAfterLoad(engine, program.checkNeeded, times);
  if (engine.RunFailed) times.Forget();
  for (std::int32_t round = 0; round < repeat && !engine.RunFailed; ++round) {
    // A script may change the current directory; each repetition starts in its folder.
    if (!folder.empty()) platform::ChangeCurrentDirectory(folder);
    ++result.repetitions;
    engine.Run(u"__MAIN__", play.ScriptParams);
    if (engine.RunFailed) break;
    if (repeat > 1) engine.SnapshotGlobals(TUScript::SnapshotAction::Restore);
    if (engine.ExitAllFlag) {
      // EXITEXIT ends one repetition, not the ones after it.
      engine.ExitAllFlag = false;
      engine.StopLevel = 0;
    }
    // A stop level still raised after the round, once EXITEXIT's has been cleared, ends the
    // remaining rounds.
    if (engine.StopLevel > 0) break;
  }
  if (play.afterRepetitions) play.afterRepetitions();
  result.failed = engine.RunFailed;
  result.exitCode = engine.ExitCode;
  engine.EndRun();
  return result;
}

}  // namespace kobu
