#pragma once
// TUScript: the one engine object. It owns all run state from Load to EndRun;
// nothing else in the program keeps mutable engine state.
//
// The operations are defined in one file per concern (loader.cpp, blocks.cpp,
// ...); this header only gathers the state they share.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/builtin_library.h"
#include "engine/com_bridge.h"
#include "engine/declarations.h"
#include "engine/dll_bridge.h"
#include "engine/engine_extension.h"
#include "engine/engine_lock.h"
#include "engine/eval_cache.h"
#include "engine/file_slot.h"
#include "engine/frame.h"
#include "engine/indexed_name.h"
#include "engine/main_calls.h"
#include "engine/messages.h"
#include "engine/name_list.h"
#include "engine/option_table.h"
#include "engine/program_settings.h"
#include "engine/retry.h"
#include "engine/script_thread.h"
#include "engine/text_keyed_cache.h"
#include "engine/value.h"
#include "platform/host.h"

namespace kobu {

// OPTION flags and keyed options that the declarations pass sets.
struct ScriptOptions {
  bool explicitDeclarations = false;  // OPTION EXPLICIT
  bool sameString = false;            // OPTION SAMESTR
  bool optPublic = false;             // OPTION OPTPUBLIC
  bool optFinally = false;            // OPTION OPTFINALLY
  bool specialChar = false;           // OPTION SPECIALCHAR
  bool roundValue = false;            // OPTION ROUNDVALUE: no 12-place rounding

  // Keyed options (declarations pass); unset ones leave the program's settings alone.
  std::optional<std::u16string> dialogTitle;  // DLGTITLE, quotes removed, escapes expanded
  std::int32_t logFileMode = 0;               // LOGFILE
  std::optional<std::u16string> logPath;      // LOGPATH: also discards the collected log lines
  std::optional<std::int32_t> logLines;       // LOGLINES, for this run only
  std::optional<FontOption> defaultFont;      // DEFAULTFONT, for this run only
  std::optional<ScreenPoint> position;        // POSITION: stop window place (see PlaceLogWindow)
};

class TUScript {
 public:
  TUScript(platform::Host& host, Language language);
  TUScript(const TUScript&) = delete;
  TUScript& operator=(const TUScript&) = delete;
  ~TUScript();

  // ---- play sequence (loader.cpp, run.cpp)
  // Loads the program text built by BuildProgramText. Load-time errors of a
  // statement are stored in the statement behind kErrorMarker; errors found
  // after the last line are reported at once and set RunFailed.
  void Load(const std::vector<std::u16string>& lines);
  enum class SnapshotAction { Save, Restore };
  void SnapshotGlobals(SnapshotAction action);
  void Run(std::u16string_view name, const std::vector<std::u16string>& parameters);
  void EndRun();

  // Source map entry (line number, comma, statement) of a statement, unmasked.
  std::u16string SourceLine(std::size_t statement) const;

  Language language() const { return language_; }
  platform::Host& host() { return host_; }
  std::u16string_view Msg(MsgId id) const { return Message(id, language_); }

  // ---- the layers above the engine, plugged in by the application
  // (shell/engine_setup.h); the engine owns them. Without a library no name is
  // a built-in or a constant; without bridges DLL and COM calls say that they
  // are not available.
  void UseLibrary(std::unique_ptr<BuiltinLibrary> library) { library_ = std::move(library); }
  void UseComBridge(std::unique_ptr<ComBridge> bridge);
  void UseDllBridge(std::unique_ptr<DllBridge> bridge) { dll_ = std::move(bridge); }
  BuiltinLibrary* Library() const { return library_.get(); }
  DllBridge* Dll() const { return dll_.get(); }
  // Extensions are told about load, run start, run end, the message time
  // slice and shown errors in the order they were attached.
  void AttachExtension(std::unique_ptr<EngineExtension> extension) { extensions_.push_back(std::move(extension)); }
  template <typename T>
  T* Extension() const {
    for (const auto& extension : extensions_) {
      if (auto* found = dynamic_cast<T*>(extension.get())) return found;
    }
    return nullptr;
  }

  // ---- run state
  std::vector<std::u16string> Statements;
  std::vector<std::u16string> SourceLines;  // masked: every code unit XOR 0xAAAA
  std::vector<std::int32_t> StmtKinds;
  // Whether function bodies keep the decoded forms of their statements
  // (exec_form.h); off, every statement is decoded afresh each time it runs.
  bool KeepStatementForms = true;

  NameList FuncNames;
  std::vector<std::int32_t> FuncEntries;  // statement number of each definition line
  NameList ModuleNames;
  std::vector<std::int32_t> ModuleOrders;
  NameList ConstNames;
  std::vector<ScriptValue> ConstValues;
  NameList TextBlockNames;
  std::vector<std::u16string> TextBlockTexts;
  NameList DllNames;
  std::vector<std::u16string> DllDecls;

  THensuFmt GlobalFrame;
  THensuFmt SavedGlobals;  // copy for repetitions (SnapshotGlobals)

  std::atomic<bool> RunFailed{false};
  std::atomic<int> StopLevel{0};
  std::atomic<bool> ExitAllFlag{false};
  bool CheckMode = false;
  ScriptOptions Options;
  std::u16string CurrentText;  // statement last handed to the declarations pass
  std::u16string StartDirectory;

  // ---- loading and run entry (loader.cpp, run.cpp)
  std::thread::id MainThreadId;  // the thread that runs the script's main body
  bool GlobalsSaved = false;     // SnapshotGlobals(Save) has filled SavedGlobals for this load

  // ---- declarations pass (declarations.cpp)
  // Runs on every statement as Load stores it: it may blank the statement or
  // replace it with an error marker.
  void DeclareStatement(std::size_t statement);
  // Clears the pass state, the options and the tables the pass fills (Load's reset).
  void ResetDeclarations();
  // After the last line and the block pass: a module constructor may not take
  // arguments. Reports at once (RunFailed) and answers false when one does.
  bool CheckConstructorArguments();
  DeclarationState Declaring;           // open MODULE, TEXTBLOCK, function, RESULT bookkeeping
  std::vector<std::int32_t> FuncKinds;  // parallel to FuncEntries: kFunctionKind or kProcedureKind
  NameList PrivateGlobalNames;          // globals declared with DIM in a module body
  NameList PrivateHashNames;            // hash tables declared with HASHTBL in a module body

  // ---- expressions (eval*.cpp)
  // Evaluates script text in a frame. On error the value is the integer 0 and
  // the error has been reported; failed (when given) tells which.
  ScriptValue Evaluate(std::u16string_view text, THensuFmt& frame, bool* failed = nullptr);
  // Evaluates an expression with a fresh frame and answers its text (CALL
  // targets written as string expressions; only constants are known then).
  std::u16string EvaluateAtLoad(std::u16string_view text);
  // Each statement's expressions are compiled once per run and replayed from
  // here. Load (and EndRun) clear it while no script thread runs; an entry left
  // from an earlier program is keyed by its text and so never changes a result.
  ExpressionCache ExpressionCodes;
  void ResetExpressionCache() { ExpressionCodes.Clear(); }

  // ---- calls written in expressions (calls.cpp)
  // Calls `name(args)` written in an expression: a user function, a built-in,
  // a DLL function or a COM method; in CheckMode the call is checked and
  // yields 1. failed: the call could not be made and has already reported why.
  ScriptValue CallByText(std::u16string_view callText, THensuFmt& frame, bool& failed);

  // ---- member paths of automation objects (com_bridge.cpp), through the COM bridge
  // ComGet reads a member path such as OBJ.Item.Name. Failures are handled as
  // ComBridge says: the COM error flag, "COM_Error:" unless COM_ERR_IGN is in
  // force, the integer -999999. In CheckMode it yields 1 without a call.
  ScriptValue ComGet(std::u16string_view path, THensuFmt& frame);
  // A method call through a member path with its argument list (OBJ.Open(1)).
  ScriptValue ComCall(std::u16string_view path, THensuFmt& frame);
  // Assigns a property through a member path (OBJ.Item.Name = value).
  void ComPut(std::u16string_view path, const ScriptValue& value, THensuFmt& frame);

  // ---- variables and hash tables (variables*.cpp; the by-slot fast path is in variables.h)
  // Names may carry indexes: A, A[1, 2] (the same as A[1][2]), H["key"], H[0, HASH_KEY].
  ScriptValue GetValue(std::u16string_view name, THensuFmt& frame);
  // The name texts that GetValue and SetValue have split, by text.
  TextKeyedCache<ParsedIndexedName> ParsedNames;
  void SetValue(std::u16string_view name, const ScriptValue& value, bool flat, bool noAutoDeclare, THensuFmt& frame);
  // name or name[b1][b2]...: false when it reported an error.
  bool DeclareVariable(std::u16string_view declaration, THensuFmt& frame);
  void ArrayReset(std::u16string_view name, THensuFmt& frame);
  void ArrayAppend(std::u16string_view name, const ScriptValue& value, THensuFmt& frame);
  // Position of a global name in the table after module qualification, or -1.
  // Private module globals are found only from functions of their module.
  int ResolveGlobal(std::u16string_view name, const THensuFmt& frame, GlobalTable table) const;
  // Run-time DIM and HASHTBL statements, given the text after the keyword.
  void ExecuteDim(std::u16string_view list, THensuFmt& frame);
  void ExecuteHashTbl(std::u16string_view list, THensuFmt& frame);
  // The named constants and GET_ values of the library: kConstantNotFound and
  // the empty text for a name that is none (also without a library).
  double NumericConstant(std::u16string_view name);
  std::u16string TextConstant(std::u16string_view name);

  // ---- statements (exec*.cpp)
  // Executes the statement at frame.pc and advances pc past it (past the whole
  // block for a block head). Every statement first gets its time slice of
  // window messages and waits out a pause.
  void ExecuteStatement(THensuFmt& frame);
  // Executes one statement given as text (the parts of a single-line IF). A
  // statement is classified once and its kind cached at base + pc, unless
  // noCache is set.
  void ExecuteText(std::u16string_view text, THensuFmt& frame, bool noCache);
  // The body loop of a user function: statements from frame.pc to the end of
  // frame.body, until the frame exits, the run fails or stops (with
  // OPTFINALLY a stopping frame still runs its pending FINALLY parts).
  void RunFrame(THensuFmt& frame);
  // The building blocks of every wait: `rounds` zero-length sleeps, each
  // followed by processing the pending window messages, then (on the main
  // thread) the pressed-since mouse flags and the minute's log flush.
  void PumpMessages(int rounds);
  // `rounds` times ten 10 ms sleeps with message processing, then PumpMessages(2).
  void PumpSlow(int rounds);
  // Unwinding: pops the frame's TRY entries innermost first, running FINALLY
  // bodies (EXIT, EXITEXIT, stop with OPTFINALLY, an error deferred to a caller).
  void RunPendingFinally(THensuFmt& frame);
  // Set when a C++ stack budget is exceeded: deep block nesting and unbounded
  // recursion end with a run-time error instead of a stack overflow. The call
  // dispatcher checks it before entering a function.
  [[nodiscard]] bool StackExhausted();
  // Bytes of native stack that one script run may use below the point where it
  // first executed a statement. The default suits the 1 MB main-thread stack of
  // a Windows executable; hosts that give the script a bigger stack raise it.
  std::size_t StackBudget = 768 * 1024;
  std::atomic<bool> Paused{false};        // the stop window's paused state (RunState 3)
  std::int32_t ExitCode = 0;              // EXITEXIT n; the process exit status of kobuc
  std::atomic<bool> ComErrorFlag{false};  // set by every failing COM member access
  bool ComErrorIgnore = false;            // COM_ERR_IGN in force: COM failures are not reported

  // ---- call dispatcher (calls.cpp, call_user.cpp)
  // Runs a call statement: `name(args)`, or for CALL and THREAD the rest of the
  // statement. result receives a FUNCTION's RESULT (integer 0 otherwise).
  void Call(std::u16string_view callText, THensuFmt& caller, ScriptValue& result, bool threadFlag, bool callFlag);
  // Position in FuncNames of the user function `name` whose kind (kFunctionKind
  // 1, kProcedureKind 2) is in kindMask, or -1. Unless exact, a name is tried
  // qualified by the frame's module (THIS., GLOBAL., a WITH module) first.
  // module receives the module of the frame that will run the function.
  int FindFunction(std::u16string_view name, int kindMask, const THensuFmt& frame, std::u16string& module, bool exact);
  // Runs the user function defined at statement `definition` in a new frame.
  // argumentValues holds the evaluated arguments (array parameters take their
  // argument text instead). With callFlag the arguments become PARAM_STR.
  // parsed: the definition's parsed form when the caller has it at hand.
  ScriptValue CallUser(std::int32_t definition, std::u16string_view module, THensuFmt& caller,
                       const std::vector<std::u16string>& argumentTexts, const std::vector<ScriptValue>& argumentValues,
                       bool callFlag, bool threadFlag, std::int32_t kind,
                       const struct FunctionDefinition* parsed = nullptr);
  // A COM event handler: the procedure defined at `definition` runs with the
  // locals EVENT_ID and EVENT_PRM; EVENT_PRM's elements are handed back.
  void CallEvent(std::int32_t definition, std::int32_t eventId, std::vector<ScriptValue>& parameters);
  // Calls nested deeper than this end with a run-time error. Each level holds a
  // frame on the heap and a few KB of native stack (see StackBudget).
  int MaxCallDepth = 50000;
  // Harnesses (the fuzzer) bound a run by the number of statements executed;
  // when it runs out the run is stopped as by the stop button. -1: no bound.
  std::int64_t StatementBudget = -1;
  // The built-in number of a name that no user function claims, or -1.
  int LookupBuiltin(std::u16string_view name) const { return library_ ? library_->Lookup(name) : -1; }

  // ---- errors and log (errors.cpp, error_location.cpp, log.cpp)
  // The main error reporter: sets RunFailed unless a TRY takes the error.
  void ReportError(std::u16string_view message, THensuFmt* frame, bool force = false, bool catchable = true);
  void ReportWarning(std::u16string_view message, THensuFmt* frame);
  // "<file: >12行目: statement" / "<file: >at line 12: statement" for the
  // frame's current statement (TRY_ERRLINE and the second line of errors).
  std::u16string LocationText(const THensuFmt& frame);
  void WriteLog(std::u16string_view text);  // one line into the bounded log list
  void FlushLog();                          // saves the log list when it changed
  void Print(std::u16string_view text);     // PRINT output: the output window and the log
  const std::deque<std::u16string>& LogLineList() const { return logLines_; }
  std::u16string LogFilePath();  // empty when there is no log file
  std::int32_t LogLineLimit() const;
  // Filled by the shell from the settings file and the executable.
  std::int32_t LogLinesSetting = 200;         // SET/LogLines
  std::u16string LogPathSetting;              // SET/LogPath
  std::u16string ErrorSoundSetting;           // SET/ERRORSOUND
  std::u16string ProgramPath;                 // the executable; names the log file (no log file when empty)
  std::u16string ApplicationTitle = u"kobu";  // caption of error messages unless OPTION DLGTITLE
  bool SettingsInAppData = false;             // the settings (and so the log) live in the application-data folder
  bool LogFileDisabled = false;               // embed flag L: the log is never written to a file
  bool ProtectedSource = false;               // protected or embedded script: error locations name files only

  // ---- built-in library (builtins/)
  // Tick of the moment the previous general built-in call returned; 0 until the
  // first one. The call dispatcher also sets it when a function body starts, so
  // that the interpreter's own time is measured from there.
  std::atomic<std::uint64_t> LastBuiltinEnd{0};
  // Milliseconds between LastBuiltinEnd and the start of the running general
  // built-in, 0..999. Both are shared by all script threads without a lock: a
  // thread may see the gap of another thread's call.
  std::atomic<std::int64_t> BuiltinGap{999};
  std::atomic<bool> InputBusy{false};  // SCKEY or POPUPMENU is driving input (InputBusyGuard)
  bool RunsEmbeddedScript = false;     // the script is carried by the executable (GET_KOBU_NAME)
  // How the file built-ins try again a file that another program holds: the
  // messages are processed between attempts. Tests replace the sleep.
  RetryPolicy FileRetry;
  // The argument texts of built-in calls as the dispatcher cuts them, by
  // argument text (builtins/dispatch.cpp).
  TextKeyedCache<std::vector<std::u16string_view>> BuiltinArgumentTexts;
  // RANDOM's generator state (random_builtin.cpp): seeded from the clock by the
  // first draw after the engine is created (0 = not yet), then stepped
  // atomically so that script threads may draw at the same time.
  std::atomic<std::uint64_t> RandomState{0};

  // ---- window search state (automation/): which search came last and
  // whether the script acted since, so that GETID waits longer for a window
  // that an action is about to open.
  std::u16string LastSearchTitle;       // title of the previous default-wait GETID
  std::atomic<bool> SearchLock{false};  // guards LastSearchTitle against a script thread
  std::u16string LastGetIdTitle;        // title of the main thread's last GETID (ACW with ID 0)
  // Set by EXEC, CTRLWIN CLOSE/CLOSE2, a left-button release, an Enter release,
  // SCKEY and THREAD; cleared by a right-button release, a default-wait GETID
  // of a new title, and at load.
  std::atomic<bool> ActionSinceSearch{false};

  // ---- script threads (threads.cpp, script_thread.cpp)
  // One thread executes script code at a time: the main script and every
  // script thread hold Lock while they run and give it up around waits (see
  // Unlocked) and, when others wait, at their time slice.
  EngineLock Lock;
  // Takes the engine lock for the calling thread, which then runs with the
  // given bookkeeping; LeaveEngine gives it back.
  void EnterEngine(ExecutionContext& context);
  void LeaveEngine();
  // Gives the engine lock up for the lifetime of a wait and takes it back,
  // with the waiting thread's bookkeeping, afterwards. Nothing of the engine
  // may be touched in between. Does nothing on a thread without the lock.
  class Unlocked {
   public:
    explicit Unlocked(TUScript& engine);
    ~Unlocked();
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

   private:
    TUScript& engine_;
    ExecutionContext* context_;
    int depth_;
  };
  // A sleep that lets other script threads run meanwhile.
  void Sleep(unsigned milliseconds);
  bool OnMainThread() const;
  ExecutionContext& Context() { return *context_; }
  // The slot of the script thread that calls, or -1 (on the main thread at
  // once; on another thread after 21 attempts 20 ms apart, reporting
  // "System Error GetThreadNo" when report is set).
  int ThreadSlotOfCurrent(bool report);
  // Runs an operation on the main thread: directly when called there (or
  // while the main thread is stuck in a COM or form call, see MainBusy),
  // otherwise handed over and waited for with the engine lock given up.
  void RunOnMain(const std::function<void()>& operation);
  // The main thread's share of message processing: the host's messages and
  // the operations that script threads handed over.
  void ProcessMainMessages();
  // For a message loop of the system's that the main thread sits in with the
  // engine lock given up (a popup menu): whether script threads have handed
  // operations over, and running them with the lock held. The host's messages
  // belong to that loop meanwhile, so the operations' waits leave them alone.
  bool HandOversPending() { return mainCalls_.HasPending(); }
  void ServeHandOvers();
  // Set while the main thread is inside a COM member call or an HTML form
  // operation: a hand-over then could block both threads.
  std::atomic<bool> MainBusy{false};
  std::array<std::unique_ptr<CreThread>, kThreadSlotCount> ThreadSlots;
  bool ThreadsUsed = false;  // a THREAD was started in this run
  // THREAD: runs the prepared frame on a new script thread (call dispatcher).
  void StartThread(std::unique_ptr<THensuFmt> frame, THensuFmt& caller);
  // Raises the stop and waits (pumping) until every script thread has
  // finished, then frees them (EndRun).
  void StopThreads();

  // ---- syntax check (syntax_check*.cpp)
  // Walks every function once in textual order without running anything and
  // reports the first error: a load-time error marker, a missing FEND, a
  // malformed parameter list, a name read before anything declared it, a call
  // that does not fit its definition. CheckMode is set for the walk; an error
  // leaves RunFailed set.
  void Check();
  // What the evaluator does in CheckMode instead of reading a name: verifies it
  // against the check frame and the tables and reports what is wrong. A
  // variable yields Empty (the check knows no values), a constant its value.
  ScriptValue CheckNameRead(std::u16string_view name, THensuFmt& frame);
  // What the evaluator and the check do in CheckMode instead of calling: the
  // call is checked against its definition, the built-in table or the DLL
  // declarations, and its arguments as expressions.
  void CheckCall(std::u16string_view callText, THensuFmt& frame, bool threadFlag, bool callFlag);

  // ---- file built-ins (builtins/file_builtins.cpp, fget_fput.cpp, ini_builtins.cpp)
  // The files a script has open, by file ID - 1. EndRun releases what a script
  // left open without writing it back: only FCLOSE writes a file.
  FileSlotTable FileTable;
  // The main window's caption (the script's file name while it runs): an INI
  // built-in without a file uses it with the extension .INI.
  std::u16string MainCaption;
  // The program's own settings file, for the INI built-ins of a script carried
  // by the executable; owned by the shell, none in kobuc and the tests.
  ProgramSettings* OwnSettings = nullptr;

 private:
  void ResetRunState();
  // Forgets the loaded program, its caches and the globals (Load and EndRun).
  void ClearProgram();

  // ---- statements and errors (exec*.cpp, errors.cpp, log.cpp)
  // The bookkeeping of the thread that runs script code (the holder of Lock).
  ExecutionContext mainContext_;
  ExecutionContext* context_ = &mainContext_;
  MainCallQueue mainCalls_;
  bool harnessHoldsLock_ = false;      // StartThread took the engine for a caller outside Run
  bool servingInForeignLoop_ = false;  // ServeHandOvers runs: ProcessMainMessages leaves the host alone
  std::deque<std::u16string> logLines_;
  std::u16string logListPath_;  // the log file the list was read from
  bool logListLoaded_ = false;
  // File prefix of error locations per function base, for the source map it
  // was computed from (identified by its size).
  std::unordered_map<std::int32_t, std::u16string> filePrefixCache_;
  std::size_t filePrefixSourceSize_ = 0;
  bool logDirty_ = false;
  std::int64_t lastFlushMinute_ = -1;

  // ---- call dispatcher (calls.cpp, call_user.cpp)
  void RunConstructors(THensuFmt& frame);  // run.cpp: the module constructors before the main body
  // Parsed parameter lists by definition statement (calls.h), made on first use.
  std::shared_ptr<struct CallCache> callCache_;
  friend std::shared_ptr<const struct FunctionDefinition> DefinitionAt(TUScript& engine, std::int32_t definition);

  // Runs `hook` on every extension, in the order they were attached.
  template <typename Hook>
  void TellExtensions(Hook hook) {
    for (const auto& extension : extensions_) hook(*extension);
  }

  platform::Host& host_;
  Language language_;
  std::unique_ptr<BuiltinLibrary> library_;
  std::unique_ptr<ComBridge> com_;
  std::unique_ptr<DllBridge> dll_;
  std::vector<std::unique_ptr<EngineExtension>> extensions_;
};

// Load-time errors are stored in the statement behind this marker.
inline constexpr std::u16string_view kErrorMarker = u"__KOBU_ERROR_ARI__";

}  // namespace kobu
