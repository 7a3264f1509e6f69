/*
 * Tries clipboard access up to 256 times. After each failed attempt it sleeps 3 ms and pumps
 * messages, so the engine keeps handling messages while another program holds the clipboard.
 * Reading pumps messages once before its first attempt.
 */
#include "automation/clipboard.h"

#include "automation/input_state.h"
#include "engine/engine.h"

namespace kobu {

namespace {

constexpr int kClipboardAttempts = 256;
constexpr unsigned kRetryMilliseconds = 3;

void WaitBeforeRetry(TUScript& engine) {
  engine.Sleep(kRetryMilliseconds);
  engine.PumpMessages(3);
}

}  // namespace

bool SetClipboardText(TUScript& engine, InputState& state, std::u16string_view text) {
  for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
    if (state.Device().SetClipboardText(text)) return true;
    WaitBeforeRetry(engine);
  }
  return false;
}

std::optional<std::u16string> GetClipboardText(TUScript& engine, InputState& state) {
  engine.PumpMessages(2);
  for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
    platform::Result<std::u16string> text = state.Device().ClipboardText();
    // A successful read of empty text returns an empty string; only failure on every attempt gives
    // nothing.
    if (text) return std::move(text.value());
    WaitBeforeRetry(engine);
  }
  return std::nullopt;
}

}  // namespace kobu
