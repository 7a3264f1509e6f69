#pragma once
// Sounds and the files behind them: the media player that SOUND plays files
// in, the system's beeps, the sound scheme of the user's registry, and the
// file times through which CHKSND notices that a sound was played. The
// built-ins decide; this interface only does, so that tests put a recording
// stand-in in its place (and machines without an audio device still run them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace kobu::platform {

// One event of the user's sound scheme as the registry holds it.
struct SchemeSound {
  std::u16string application;  // the application's key name (".Default" for the system's own)
  std::u16string event;        // the event's key name
  std::u16string file;         // the event's ".Current" sound, as written there
};

// A file's times in the system's file-time ticks (100 ns).
struct SoundFileTimes {
  std::int64_t lastAccess = 0;
  std::int64_t lastWrite = 0;
};

inline constexpr std::int64_t kFileTicksPerDay = 864000000000;

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // Opens the file in the media player, closing what it held before, and
  // starts playing it.
  virtual Status Play(std::u16string_view file) = 0;
  // The media player is open and still playing.
  virtual bool Playing() = 0;
  // Stops and closes the media player (nothing when it is closed).
  virtual void Close() = 0;
  // The system's default beep.
  virtual void DefaultBeep() = 0;
  // One bell in a hidden console (the command interpreter echoes BEL).
  virtual void ConsoleBell() = 0;
  // Every event of every application of the current user's sound scheme.
  virtual std::vector<SchemeSound> SchemeSounds() = 0;
  virtual bool FileExists(std::u16string_view path) = 0;
  virtual std::u16string WindowsDirectory() = 0;
  // The times of an existing file, opened for reading and writing while
  // others may read and write it; nothing when that fails.
  virtual std::optional<SoundFileTimes> ReadTimes(std::u16string_view path) = 0;
  // Sets the last-access time, and the last-write time when given.
  virtual Status WriteTimes(std::u16string_view path, std::int64_t lastAccess,
                            std::optional<std::int64_t> lastWrite) = 0;
  // The present as a file time.
  virtual std::int64_t Now() = 0;
};

// The build's sound system (the native build's plays nothing and says so).
std::unique_ptr<SoundSystem> SystemSound();

}  // namespace kobu::platform
