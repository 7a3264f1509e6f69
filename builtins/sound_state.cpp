/*
 * Turns sound names into existing file paths and keeps the per-run sound state used by SOUND and
 * CHKSND. SoundFileOf case-folds and trims the name, then tries it as given, with %SYSTEMROOT%
 * expanded, and under the Windows MEDIA folder, in that order. EventSounds reads the scheme once,
 * keeping only sounds whose files resolve. OnLoad empties both record tables and stamps loadTime,
 * so the scheme is read again on next use while unreadableFiles carries over. SoundStateOf fails
 * verification when no SoundState is attached.
 */
#include "builtins/sound_state.h"

#include "engine/engine.h"
#include "engine/text_util.h"
#include "platform/verify.h"

namespace kobu {

namespace {

std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldCase(c);
  return folded;
}

}  // namespace

std::optional<std::u16string> SoundFileOf(platform::SoundSystem& system, std::u16string_view name) {
  const std::u16string file = Folded(TrimText(name));
  if (file.empty()) return std::nullopt;
  if (system.FileExists(file)) return file;
  const std::u16string windows = system.WindowsDirectory();
  if (const std::u16string expanded = ReplaceText(file, u"%SYSTEMROOT%", windows); system.FileExists(expanded)) {
    return expanded;
  }
  if (const std::u16string media = windows + u"\\MEDIA\\" + file; system.FileExists(media)) return media;
  return std::nullopt;
}

std::u16string EventSoundName(std::u16string_view application, std::u16string_view event) {
  // The .DEFAULT check ignores case: ".default" with "Open" gives "Open", while "Explorer" with
  // "Navigating" gives "Explorer\Navigating".
  if (EqualsIgnoringCase(application, u".DEFAULT")) return std::u16string(event);
  std::u16string name(application);
  name += u'\\';
  name += event;
  return name;
}

std::deque<SoundRecord>& SoundState::EventSounds() {
  if (eventsRead_) return eventSounds_;
  eventsRead_ = true;
  for (const platform::SchemeSound& sound : system_->SchemeSounds()) {
    if (auto file = SoundFileOf(*system_, sound.file)) {
      eventSounds_.push_back(SoundRecord{EventSoundName(sound.application, sound.event), std::move(*file), false});
    }
  }
  return eventSounds_;
}

void SoundState::OnLoad(TUScript&) {
  eventSounds_.clear();
  eventsRead_ = false;
  namedSounds.clear();
  loadTime = system_->Now();
}

SoundState& SoundStateOf(const TUScript& engine) {
  SoundState* state = engine.Extension<SoundState>();
  KOBU_VERIFY(state != nullptr);
  return *state;
}

}  // namespace kobu
