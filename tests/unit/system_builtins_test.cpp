/*
 * Tests the system builtins DOSCMD, KINDOFOS, CPUUSERATE and POFF through the engine's own
 * dispatcher, with a headless test host that records shown messages and counts message pumps. The
 * fixture installs the builtin library into a new engine. Each call looks a builtin up by name,
 * passes its arguments as script text, and turns the result into UTF-8 text for comparison. An
 * error is read from the global frame only once the host has shown a message. POFF runs against a
 * recording power control placed in the system state, which notes each request and performs none
 * of them.
 */
#include "builtins/system_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "builtins/system_state.h"
#include "engine/engine.h"
#include "platform/codepage.h"
#include "platform/command.h"
#include "test_host.h"

namespace kobu {
namespace {

std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(text); }

class SystemBuiltinTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for every test, so each test starts with a new engine that has the
  // library installed.
  SystemBuiltinTest() { InstallBuiltinLibrary(engine); }

  ScriptValue Call(std::u16string_view name, std::u16string_view arguments) {
    ScriptValue result;
    // The arguments are unparsed script text, such as "exit 3", FALSE, FALSE, 1, and they are
    // evaluated in the global frame. The builtin writes its result into the local value.
    DispatchBuiltin(engine, LookupBuiltin(name), arguments, engine.GlobalFrame, result);
    return result;
  }
  std::string CallText(std::u16string_view name, std::u16string_view arguments) {
    return Utf8(ValueToText(Call(name, arguments)));
  }
  // With no message shown this returns empty text, and the tests read empty text as "no error
  // raised".
  std::string LastError() const { return host.messages.empty() ? std::string() : Utf8(engine.GlobalFrame.tryMessage); }

  testing::TestHost host;
  // Members are constructed in declaration order, so host already exists when the engine is given
  // a reference to it.
  TUScript engine{host, Language::English};
};

// ---- DOSCMD

// The same behaviour asked of the two command interpreters.
#ifdef _WIN32
constexpr std::u16string_view kTwoLines = u"\"echo one& echo two\"";
// cmd's echo ends each line with CR LF, so the captured text keeps both characters.
constexpr std::string_view kTwoLinesOutput = "one\r\ntwo\r\n";
// A /L loop from 0 with step 0 never reaches its end value of 1, so the command never exits.
constexpr std::u16string_view kEndless = u"\"for /L %i in (0,0,1) do @echo endless\"";
#else
constexpr std::u16string_view kTwoLines = u"\"printf 'one\\ntwo\\n'\"";
constexpr std::string_view kTwoLinesOutput = "one\ntwo\n";
// yes prints its word forever, so this command never exits either.
constexpr std::u16string_view kEndless = u"\"yes endless\"";
#endif

TEST_F(SystemBuiltinTest, DoscmdCapturesOutputOrTheExitCode) {
  EXPECT_EQ(CallText(u"DOSCMD", kTwoLines), kTwoLinesOutput);
  // With 1 as the fourth argument, the result is the exit code (3) rather than the captured
  // output.
  EXPECT_EQ(CallText(u"DOSCMD", u"\"exit 3\", FALSE, FALSE, 1"), "3");
  EXPECT_EQ(LastError(), "");
}

TEST_F(SystemBuiltinTest, DoscmdCapturesNothingWhenShownOrNotWaiting) {
  // Each suffix either shows the window (TRUE as the third argument), passes 2000 as the second
  // argument, or passes -1 as the fourth. In every case the result must be empty text.
  const struct { std::u16string_view extra; } cases[] = {{u", FALSE, TRUE"}, {u", 2000"}, {u", FALSE, FALSE, -1"}};
  for (const auto& c : cases) {
    const std::u16string arguments = std::u16string(kTwoLines) + std::u16string(c.extra);
    EXPECT_EQ(CallText(u"DOSCMD", arguments), "") << Utf8(c.extra);
  }
}

TEST_F(SystemBuiltinTest, DoscmdStopEndsTheWaitForACommandThatNeverEnds) {
  // The hook sets the engine's stop level on the 21st pump, acting as the stop window would.
  // DOSCMD must notice this while it waits and then return.
  host.onPump = [this] {
    if (host.pumpCount > 20) engine.StopLevel = 1;
  };
  EXPECT_EQ(CallText(u"DOSCMD", kEndless), "");
  // Shows that the wait kept pumping messages until the stop came, instead of returning at once.
  EXPECT_GT(host.pumpCount, 20);
}

TEST_F(SystemBuiltinTest, DoscmdRejectsAWaitBeyond32Bits) {
  // 5000000000 is larger than any 32-bit unsigned value (at most 4294967295), so the wait argument
  // fails the range check.
  Call(u"DOSCMD", u"\"exit 0\", 5000000000");
  EXPECT_EQ(LastError(), "Range check error");
}

#ifndef _WIN32
TEST_F(SystemBuiltinTest, DoscmdReadsMoreThanThePipeHoldsAndBlanksNulCharacters) {
  // The command writes three million 'a' bytes, more than a pipe holds, so DOSCMD has to keep
  // reading while the command runs. It then writes x, a NUL and y.
  const std::string big = CallText(u"DOSCMD", u"\"head -c 3000000 /dev/zero | tr '\\0' a; printf 'x\\0y'\"");
  ASSERT_EQ(big.size(), 3000003u);
  // 3000003 minus 2999998 leaves the last five characters: two 'a's, then x, then a space where
  // the NUL was, then y.
  EXPECT_EQ(big.substr(2999998), "aax y");
}
#endif

// A command with no blank is left alone. A command with blanks is wrapped in one pair of quotes. A
// command that already starts and ends with a quote is not wrapped again, while one that only
// starts with a quote still is.
TEST(CommandQuoting, CommandsWithBlanksAreQuotedOnce) {
  const struct {
    std::u16string_view command;
    std::u16string_view quoted;
  } cases[] = {
      {u"dir", u"dir"},
      {u"dir /b", u"\"dir /b\""},
      {u"\"\"c:\\a b\\x.exe\" arg\"", u"\"\"c:\\a b\\x.exe\" arg\""},
      {u"\"c:\\a b\\x.exe\" arg", u"\"\"c:\\a b\\x.exe\" arg\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuotedCommand(c.command), c.quoted) << Utf8(c.command);
}

// ---- KINDOFOS

TEST(WindowsVersion, CodesFollowTheVersionTable) {
  // Each row gives the major, minor, platform id and workstation flag, with the code expected
  // back. Rows that differ only in the workstation flag check that the flag alone can change the
  // code.
  const struct {
    std::uint32_t major, minor, platformId;
    bool workstation;
    std::int32_t code;
  } cases[] = {
      {4, 0, 1, true, 1},  {4, 10, 1, true, 2},  {4, 90, 1, true, 3},  {4, 0, 2, true, 11},  {5, 0, 2, true, 12},
      {5, 1, 2, true, 13}, {5, 2, 2, false, 14}, {6, 0, 2, true, 20},  {6, 0, 2, false, 21}, {6, 1, 2, false, 21},
      {6, 1, 2, true, 22}, {6, 3, 2, true, 23},  {10, 0, 2, true, 60},
  };
  for (const auto& c : cases) {
    platform::OsVersion version;
    version.major = c.major;
    version.minor = c.minor;
    version.platformId = c.platformId;
    version.workstation = c.workstation;
    EXPECT_EQ(WindowsVersionCode(version), c.code) << c.major << "." << c.minor;
  }
}

TEST_F(SystemBuiltinTest, KindOfOsItemsAreTheVersionFields) {
  const platform::OsVersion version = platform::QueryOsVersion();
  EXPECT_EQ(CallText(u"KINDOFOS", u"OS_MAJOR"), std::to_string(version.major));
  EXPECT_EQ(CallText(u"KINDOFOS", u"OS_BUILDNUMBER"), std::to_string(version.build));
  EXPECT_EQ(CallText(u"KINDOFOS", u"OS_PLATFORM"), std::to_string(version.platformId));
  // An empty item returns the combined code from WindowsVersionCode rather than a single field.
  EXPECT_EQ(CallText(u"KINDOFOS", u""), std::to_string(WindowsVersionCode(version)));
}

// ---- CPUUSERATE

TEST_F(SystemBuiltinTest, CpuUseRateIsAPercentageAndStopsWithTheRun) {
  // The value starts outside 0..100, so a conversion that left it untouched would fail the range
  // checks below.
  double first = -2;
  ASSERT_TRUE(ValueToNumber(Call(u"CPUUSERATE", u""), first));
  EXPECT_GE(first, 0);
  EXPECT_LE(first, 100);
  // The first call leaves a CPU meter in the engine's system state.
  EXPECT_TRUE(SystemStateOf(engine).cpuMeter);
  // Ending the run must release the meter and reset the stored load to -1.
  SystemStateOf(engine).OnRunEnd(engine);
  EXPECT_FALSE(SystemStateOf(engine).cpuMeter);
  EXPECT_EQ(SystemStateOf(engine).cpuLoad, -1);
}

// ---- POFF, through a stand-in that records what the system would be asked

class RecordingPower final : public platform::PowerControl {
 public:
  explicit RecordingPower(std::vector<std::string>& calls) : calls_(calls) {}
  platform::Status EnableShutdownPrivilege() override { return Note("privilege"); }
  platform::Status Suspend(bool standby, bool force) override {
    // Forcing appends " force" to the name, so Suspend(true, true) records "standby force".
    return Note(std::string(standby ? "standby" : "hibernate") + (force ? " force" : ""));
  }
  platform::Status SetMonitorPower(int level) override { return Note("monitor " + std::to_string(level)); }
  platform::Status KeepDisplayOn() override { return Note("display required"); }
  platform::Status StartScreenSaver() override { return Note("screen saver"); }
  platform::Status ExitSystem(std::uint32_t flags) override { return Note("exit " + std::to_string(flags)); }

 private:
  // Appends the description to the vector owned by the test and returns a default-constructed
  // Status. POFF reports no error for that Status.
  platform::Status Note(std::string call) {
    calls_.push_back(std::move(call));
    return {};
  }
  std::vector<std::string>& calls_;
};

// Each row lists every request POFF makes, in order, so an extra request or a missing one fails
// the row.
TEST_F(SystemBuiltinTest, PoffAsksTheSystemForExactlyTheOperationGiven) {
  // The privilege is requested first in every row. Combined flags show which operation wins:
  // suspend over power off, and monitor power over reboot. P_LOGOFF without P_FORCE makes no exit
  // request, and P_MONIPOWER3 also asks to keep the display on.
  const struct {
    std::u16string_view arguments;
    std::vector<std::string> calls;
  } cases[] = {
      {u"0", {"privilege", "exit 9"}},
      {u"P_POWEROFF", {"privilege", "exit 9"}},
      {u"P_REBOOT + P_FORCE", {"privilege", "exit 6"}},
      {u"P_SHUTDOWN", {"privilege", "exit 1"}},
      {u"P_LOGOFF", {"privilege"}},
      {u"P_LOGOFF + P_FORCE", {"privilege", "exit 4"}},
      {u"P_SUSPEND", {"privilege", "hibernate"}},
      {u"P_SUSPEND2 + P_FORCE", {"privilege", "standby force"}},
      {u"P_SUSPEND + P_POWEROFF", {"privilege", "hibernate"}},
      {u"P_MONIPOWER2", {"privilege", "monitor 2"}},
      {u"P_MONIPOWER2 + P_REBOOT", {"privilege", "monitor 2"}},
      {u"P_MONIPOWER + P_MONIPOWER3", {"privilege", "monitor 1"}},
      {u"P_MONIPOWER3", {"privilege", "monitor -1", "display required"}},
      {u"P_SCREENSAVE", {"privilege", "screen saver"}},
      {u"P_KOBU_REEXEC, TRUE", {"privilege", "reexecute 1"}},
      {u"P_KOBU_REEXEC", {"privilege", "reexecute 0"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> calls;
    SystemState& state = SystemStateOf(engine);
    // Each row gets a new recorder in place of the power control, so its list starts empty.
    state.UsePowerControl(std::make_unique<RecordingPower>(calls));
    // Re-execution goes through this callback, not through the power control. It is recorded in
    // the same list with its keep flag.
    state.requestReexecute = [&calls](bool keep) { calls.push_back(keep ? "reexecute 1" : "reexecute 0"); };
    Call(u"POFF", c.arguments);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(calls, c.calls) << Utf8(c.arguments);
  }
}

}  // namespace
}  // namespace kobu
