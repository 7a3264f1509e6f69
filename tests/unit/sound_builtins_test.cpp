// SOUND and CHKSND on a recording sound system: which file is played for a
// name, the beeps, the wait for the player, and CHKSND's watch of the file
// times (nothing here needs an audio device).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "builtins/sound_state.h"
#include "engine/engine.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

using Strings = std::vector<std::string>;
std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(text); }
std::u16string Wide(std::string_view text) { return platform::Utf8ToWide(text); }

constexpr std::int64_t kDay = platform::kFileTicksPerDay;
constexpr std::int64_t kNow = 1000 * kDay;

class RecordingSound final : public platform::SoundSystem {
 public:
  platform::Status Play(std::u16string_view file) override {
    log.push_back("play " + Utf8(file));
    if (playFails) return KOBU_FAILURE("mciSendStringW", 263);
    open = true;
    // A player reads the file.
    if (auto found = times.find(std::u16string(file)); found != times.end()) found->second.lastAccess = now;
    return {};
  }
  bool Playing() override {
    if (onPlaying) onPlaying();
    return open && playingPolls-- > 0;
  }
  void Close() override {
    log.push_back("close");
    open = false;
  }
  void DefaultBeep() override { log.push_back("beep"); }
  void ConsoleBell() override { log.push_back("bell"); }
  std::vector<platform::SchemeSound> SchemeSounds() override {
    ++schemeReads;
    return scheme;
  }
  bool FileExists(std::u16string_view path) override { return times.contains(std::u16string(path)); }
  std::u16string WindowsDirectory() override { return u"C:\\WINDOWS"; }
  std::optional<platform::SoundFileTimes> ReadTimes(std::u16string_view path) override {
    const auto found = times.find(std::u16string(path));
    if (found == times.end() || locked.contains(found->first)) return std::nullopt;
    return found->second;
  }
  platform::Status WriteTimes(std::u16string_view path, std::int64_t lastAccess,
                              std::optional<std::int64_t> lastWrite) override {
    auto found = times.find(std::u16string(path));
    if (found == times.end() || locked.contains(found->first)) return KOBU_FAILURE("SetFileTime", 32);
    found->second.lastAccess = lastAccess;
    if (lastWrite) found->second.lastWrite = *lastWrite;
    return {};
  }
  std::int64_t Now() override { return now; }

  // A second later someone plays the file (a player reads it).
  void Played(const std::u16string& file) {
    now += 10000000;
    times.at(file).lastAccess = now;
  }

  Strings log;
  bool open = false;
  bool playFails = false;
  int playingPolls = 0;
  std::function<void()> onPlaying;
  int schemeReads = 0;
  std::vector<platform::SchemeSound> scheme;
  std::map<std::u16string, platform::SoundFileTimes> times;
  std::map<std::u16string, bool> locked;
  std::int64_t now = kNow;
};

const std::u16string kChimes = u"C:\\WINDOWS\\MEDIA\\CHIMES.WAV";
const std::u16string kChord = u"C:\\WINDOWS\\MEDIA\\CHORD.WAV";
const std::u16string kOwn = u"D:\\SOUNDS\\A.WAV";

class SoundBuiltinTest : public ::testing::Test {
 protected:
  SoundBuiltinTest() {
    InstallBuiltinLibrary(engine);
    auto recording = std::make_unique<RecordingSound>();
    sound = recording.get();
    // Files last written 30 days ago and read 10 days ago, before the load.
    for (const auto& file : {kChimes, kChord, kOwn}) sound->times[file] = {kNow - 10 * kDay, kNow - 30 * kDay};
    sound->scheme = {{u".Default", u"SystemAsterisk", u"%SystemRoot%\\media\\chord.wav"},
                     {u"Explorer", u"Navigating", u"missing.wav"},
                     {u"Explorer", u"EmptyRecycleBin", u"chimes.wav"},
                     {u".Default", u"SystemHand", u"chord.wav"}};
    SoundStateOf(engine).UseSoundSystem(std::move(recording));
    engine.Load({});
  }

  std::string Call(std::u16string_view name, std::string_view arguments) {
    ScriptValue result;
    DispatchBuiltin(engine, LookupBuiltin(name), Wide(arguments), engine.GlobalFrame, result);
    return Utf8(ValueToText(result));
  }
  std::string Chksnd(std::string_view arguments = "") { return Call(u"CHKSND", arguments); }

  testing::TestHost host;
  TUScript engine{host, Language::English};
  RecordingSound* sound = nullptr;
};

TEST_F(SoundBuiltinTest, SoundFindsFilesMediaAndEventSounds) {
  const struct {
    std::string_view arguments;
    Strings log;
  } cases[] = {
      {R"("d:\sounds\a.wav")", {"play D:\\SOUNDS\\A.WAV"}},
      {R"(" chimes.wav ")", {"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV"}},
      {R"("<#DBL>chimes.wav<#DBL>")", {"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV"}},
      {R"("%SystemRoot%\Media\Chimes.wav")", {"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV"}},
      {R"("systemasterisk")", {"play C:\\WINDOWS\\MEDIA\\CHORD.WAV"}},
      {R"("Explorer\EmptyRecycleBin")", {"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV"}},
      {R"("Explorer\Navigating")", {"beep"}},  // its file does not exist
      {R"("nowhere.wav")", {"beep"}},
      {R"("")", {"close"}},
      {"", {"close"}},
      {R"("Beep")", {"bell", "bell"}},
  };
  for (const auto& c : cases) {
    sound->log.clear();
    Call(u"SOUND", c.arguments);
    EXPECT_EQ(sound->log, c.log) << c.arguments;
  }
  EXPECT_EQ(sound->schemeReads, 1);  // the scheme is read once per load
}

TEST_F(SoundBuiltinTest, TheBeepSettingAndAFailedPlayBeep) {
  SoundStateOf(engine).beepSetting = true;
  Call(u"SOUND", R"("BEEP")");
  sound->playFails = true;
  Call(u"SOUND", R"("chimes.wav")");
  EXPECT_EQ(sound->log, (Strings{"beep", "play C:\\WINDOWS\\MEDIA\\CHIMES.WAV", "beep"}));
}

TEST_F(SoundBuiltinTest, WaitingEndsWhenThePlayerStopsOrTheRunStops) {
  sound->playingPolls = 3;
  Call(u"SOUND", R"("chimes.wav", TRUE)");
  EXPECT_EQ(sound->log, (Strings{"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV", "close"}));
  EXPECT_LT(sound->playingPolls, 0);
  // A sound that never ends: the stop ends the wait.
  sound->log.clear();
  sound->playingPolls = 1000000;
  int polls = 0;
  sound->onPlaying = [&] {
    if (++polls == 5) engine.StopLevel = 1;
  };
  Call(u"SOUND", R"("chimes.wav", TRUE)");
  EXPECT_EQ(polls, 5);
  EXPECT_EQ(sound->log, (Strings{"play C:\\WINDOWS\\MEDIA\\CHIMES.WAV", "close"}));
}

TEST_F(SoundBuiltinTest, ChksndOfAFileSeesEachPlayOnce) {
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");  // read before the load: not played
  // The first look sets both times back, to 20 days ago at most.
  EXPECT_EQ(sound->times[kOwn].lastWrite, kNow - 30 * kDay + 1);
  EXPECT_EQ(sound->times[kOwn].lastAccess, kNow - 30 * kDay + 1);
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  sound->Played(kOwn);
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "1");
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  EXPECT_EQ(Chksnd(R"("nowhere.wav")"), "0");
  // Played after the load and before the first look counts.
  sound->Played(kChimes);
  EXPECT_EQ(Chksnd(R"("chimes.wav")"), "1");
}

TEST_F(SoundBuiltinTest, ChksndWithoutANameNamesTheFirstEventPlayed) {
  EXPECT_EQ(Chksnd(), "");  // primes every event record
  sound->Played(kChord);
  sound->Played(kChimes);
  EXPECT_EQ(Chksnd(), "SystemAsterisk");
  // The records after it were not looked at: EmptyRecycleBin is still pending.
  EXPECT_EQ(Chksnd(), "Explorer\\EmptyRecycleBin");
  EXPECT_EQ(Chksnd(), "");
  // By event name (any case): the records of that event's file.
  sound->Played(kChord);
  EXPECT_EQ(Chksnd(R"("systemhand")"), "1");
  EXPECT_EQ(Chksnd(R"("SystemHand")"), "0");
}

TEST_F(SoundBuiltinTest, ChksndCountsAFileThatCannotBeReadOnceAndRecoversIt) {
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  sound->locked[kOwn] = true;
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "1");
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  sound->locked.erase(kOwn);
  // Readable again: its times are set just after its last write.
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  EXPECT_EQ(SoundStateOf(engine).unreadableFiles.size(), 0u);
  sound->Played(kOwn);
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "1");
}

TEST_F(SoundBuiltinTest, LoadingEmptiesTheTables) {
  EXPECT_EQ(Chksnd(R"("d:\sounds\a.wav")"), "0");
  EXPECT_EQ(Chksnd(), "");
  engine.Load({});
  EXPECT_TRUE(SoundStateOf(engine).namedSounds.empty());
  EXPECT_EQ(Chksnd(), "");
  EXPECT_EQ(sound->schemeReads, 2);
}

}  // namespace
}  // namespace kobu
