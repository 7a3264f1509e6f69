#pragma once
// The run state of SOUND and CHKSND: the sound system (tests put a recording
// one in), the user's event sounds read once from the sound scheme, the sound
// files that CHKSND calls name directly, the files whose times could not be
// read, and the moment the program was loaded.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_extension.h"
#include "platform/sound.h"

namespace kobu {

// One sound that CHKSND watches: an event of the scheme (its name) or a file
// named in a call (the name as written), the file it plays, and whether the
// file's times have been set up for watching.
struct SoundRecord {
  std::u16string name;
  std::u16string file;
  bool primed = false;
};

class SoundState final : public EngineExtension {
 public:
  SoundState() : system_(platform::SystemSound()) {}

  platform::SoundSystem& System() { return *system_; }
  void UseSoundSystem(std::unique_ptr<platform::SoundSystem> system) { system_ = std::move(system); }

  // The program setting Beep is on: BEEP sounds the system's default beep
  // rather than the console bell.
  bool beepSetting = false;

  // The event sounds whose files exist, built on first use; records are only
  // appended, so an index stays valid while the engine is given up.
  std::deque<SoundRecord>& EventSounds();
  std::deque<SoundRecord> namedSounds;
  std::vector<std::u16string> unreadableFiles;
  std::int64_t loadTime = 0;  // file time of the program's load

  void OnLoad(TUScript& engine) override;

 private:
  std::unique_ptr<platform::SoundSystem> system_;
  std::deque<SoundRecord> eventSounds_;
  bool eventsRead_ = false;
};

// The engine's SoundState (InstallBuiltinLibrary attaches one).
SoundState& SoundStateOf(const TUScript& engine);

// A sound name made a file: trimmed and upper-cased, an existing file as it
// is, else with %SYSTEMROOT% as the Windows directory, else in the Windows
// directory's MEDIA folder. Nothing when none of these exists.
std::optional<std::u16string> SoundFileOf(platform::SoundSystem& system, std::u16string_view name);

// The name under which an event of the scheme is known: the event for the
// system's own application (.Default), else application\event.
std::u16string EventSoundName(std::u16string_view application, std::u16string_view event);

}  // namespace kobu
