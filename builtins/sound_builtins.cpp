#include "builtins/sound_builtins.h"

#include <algorithm>

#include "builtins/sound_state.h"
#include "engine/text_util.h"

namespace kobu {

namespace {

constexpr unsigned kBellGapMilliseconds = 80;
constexpr unsigned kPlayPollMilliseconds = 40;
constexpr int kPlayPollPumps = 10;
constexpr unsigned kCheckSleepMilliseconds = 10;
constexpr int kCheckPumps = 20;
// A watched file counts as played when it was read within this time...
constexpr std::int64_t kPlayedWithin = 15 * platform::kFileTicksPerDay;
// ... and its times are set back at least this far once it has been seen.
constexpr std::int64_t kMarkerAge = 20 * platform::kFileTicksPerDay;

std::u16string_view Unquoted(std::u16string_view text) {
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return text.substr(1, text.size() - 2);
  return text;
}

// The first event record of that name (any case), or -1.
int EventIndexOf(std::deque<SoundRecord>& events, std::u16string_view name) {
  const std::u16string_view wanted = TrimText(name);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].name.size() == wanted.size() &&
        std::equal(wanted.begin(), wanted.end(), events[i].name.begin(),
                   [](char16_t a, char16_t b) { return FoldCase(a) == FoldCase(b); })) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Listed(const std::vector<std::u16string>& files, const std::u16string& file) {
  return std::find(files.begin(), files.end(), file) != files.end();
}

// Files whose times could not be read before are tried again, last first;
// one that reads now gets both times just after its last write.
void RetryUnreadable(SoundState& state) {
  platform::SoundSystem& system = state.System();
  for (std::size_t i = state.unreadableFiles.size(); i-- > 0;) {
    const std::u16string file = state.unreadableFiles[i];
    const auto times = system.ReadTimes(file);
    if (!times) continue;
    (void)system.WriteTimes(file, times->lastWrite + 1, times->lastWrite + 1);
    state.unreadableFiles.erase(state.unreadableFiles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Whether the record's sound was played since it was last checked: its file
// was read (a player opened it) since the times were set back. The table is
// read by index after the pumps, which may let other script threads run.
bool CheckPlayed(TUScript& engine, SoundState& state, std::deque<SoundRecord>& table, std::size_t index) {
  if (table[index].file.empty()) return false;
  engine.PumpMessages(2);
  SoundRecord& record = table[index];
  platform::SoundSystem& system = state.System();
  if (Listed(state.unreadableFiles, record.file)) RetryUnreadable(state);
  const auto times = system.ReadTimes(record.file);
  const std::int64_t now = system.Now();
  bool played = false;
  if (record.primed) {
    if (times) {
      played = times->lastAccess > now - kPlayedWithin;
    } else if (!Listed(state.unreadableFiles, record.file)) {
      state.unreadableFiles.push_back(record.file);
      played = true;  // once: the next check finds it listed
    }
  } else {
    played = times && times->lastAccess > state.loadTime;
  }
  if (!times) return played;
  // Playing the file later moves its last access past this marker.
  const std::int64_t marker = std::min(times->lastWrite, now - kMarkerAge) + 1;
  if (!record.primed || played) {
    (void)system.WriteTimes(record.file, marker, marker);
    record.primed = true;
  } else {
    (void)system.WriteTimes(record.file, marker, std::nullopt);
  }
  return played;
}

void RingBell(TUScript& engine, SoundState& state) {
  if (state.beepSetting) {
    state.System().DefaultBeep();
    return;
  }
  state.System().ConsoleBell();
  engine.Sleep(kBellGapMilliseconds);
  engine.PumpMessages(1);
  state.System().ConsoleBell();
}

}  // namespace

void BuiltinSound(BuiltinCall& call) {
  TUScript& engine = call.engine;
  SoundState& state = SoundStateOf(engine);
  platform::SoundSystem& system = state.System();
  std::deque<SoundRecord>& events = state.EventSounds();
  const std::u16string_view name = TrimText(Unquoted(call.args.Texts[0]));
  if (EqualsIgnoringCase(name, u"BEEP")) {
    RingBell(engine, state);
    return;
  }
  if (name.empty()) {
    system.Close();
    return;
  }
  std::optional<std::u16string> file = SoundFileOf(system, name);
  if (!file) {
    if (const int event = EventIndexOf(events, name); event >= 0) file = events[static_cast<std::size_t>(event)].file;
  }
  if (!file || !system.Play(*file)) {
    system.DefaultBeep();
    return;
  }
  if (call.args.ArgCount < 2 || call.args.Integers[1] == 0) return;
  while (system.Playing() && engine.StopLevel <= 0 && !engine.RunFailed) {
    engine.Sleep(kPlayPollMilliseconds);
    engine.PumpMessages(kPlayPollPumps);
  }
  system.Close();
}

void BuiltinChkSnd(BuiltinCall& call) {
  TUScript& engine = call.engine;
  call.result = ScriptValue::Wide(u"");
  engine.Sleep(kCheckSleepMilliseconds);
  engine.PumpMessages(kCheckPumps);
  SoundState& state = SoundStateOf(engine);
  std::deque<SoundRecord>& events = state.EventSounds();
  if (call.args.ArgCount == 0) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (CheckPlayed(engine, state, events, i)) {
        call.result = ScriptValue::Wide(events[i].name);
        return;
      }
    }
    return;
  }
  call.result = ScriptValue::Bool(false);
  const std::u16string& name = call.args.Texts[0];
  if (const auto file = SoundFileOf(state.System(), name)) {
    std::deque<SoundRecord>& named = state.namedSounds;
    auto found = std::find_if(named.begin(), named.end(), [&](const SoundRecord& r) { return r.file == *file; });
    if (found == named.end()) found = named.insert(named.end(), SoundRecord{name, *file, false});
    const auto index = static_cast<std::size_t>(found - named.begin());
    call.result = ScriptValue::Bool(CheckPlayed(engine, state, named, index));
    return;
  }
  const int event = EventIndexOf(events, name);
  if (event < 0) return;
  const std::u16string file = events[static_cast<std::size_t>(event)].file;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].file == file && CheckPlayed(engine, state, events, i)) {
      call.result = ScriptValue::Bool(true);
      return;
    }
  }
}

}  // namespace kobu
