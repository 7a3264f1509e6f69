#include "platform/sound.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/system_folders.h"

namespace kobu::platform {

namespace {

// The native build has no media player, beep or sound scheme: a sound fails
// (SOUND then beeps, which is silent here) and CHKSND never hears one.
class NoSound final : public SoundSystem {
 public:
  Status Play(std::u16string_view) override { return KOBU_FAILURE("media player", ENOSYS); }
  bool Playing() override { return false; }
  void Close() override {}
  void DefaultBeep() override {}
  void ConsoleBell() override {}
  std::vector<SchemeSound> SchemeSounds() override { return {}; }
  bool FileExists(std::u16string_view path) override { return platform::FileExists(path); }
  std::u16string WindowsDirectory() override { return platform::WindowsDirectory(); }
  std::optional<SoundFileTimes> ReadTimes(std::u16string_view) override { return std::nullopt; }
  Status WriteTimes(std::u16string_view, std::int64_t, std::optional<std::int64_t>) override {
    return KOBU_FAILURE("file times", ENOSYS);
  }
  std::int64_t Now() override { return 0; }
};

}  // namespace

std::unique_ptr<SoundSystem> SystemSound() { return std::make_unique<NoSound>(); }

}  // namespace kobu::platform
