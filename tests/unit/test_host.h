#pragma once
// A headless host for engine tests: no window messages, and everything the
// engine would show is captured (as UTF-8, so that failures read well).

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/host.h"

namespace kobu::testing {

// Engine text in UTF-8, so that comparisons and failures read well.
inline std::string Utf8(std::u16string_view text) { return platform::WideToUtf8(text); }

class TestHost : public platform::Host {
 public:
  struct Shown {
    std::string text;
    std::string caption;
  };

  void ProcessMessages() override {
    ++pumpCount;
    if (onPump) onPump();
  }
  void WriteOutput(std::u16string_view text) override { output.push_back(platform::WideToUtf8(text)); }
  void ShowMessage(std::u16string_view text, std::u16string_view caption) override {
    messages.push_back({platform::WideToUtf8(text), platform::WideToUtf8(caption)});
  }

  std::vector<std::string> output;  // PRINT lines in display form
  std::vector<Shown> messages;      // errors and other messages
  // Script threads pump their own messages too.
  std::atomic<long> pumpCount{0};
  // Runs inside ProcessMessages (on whichever thread pumps): how a test plays
  // the stop window.
  std::function<void()> onPump;
};

}  // namespace kobu::testing
