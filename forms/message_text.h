#pragma once
// The message of MSGBOX as the box shows it: cut to its limit, line breaks
// made uniform, and the web and mail addresses found in it, which the box lays
// as links over the text.

#include <string>
#include <string_view>
#include <vector>

namespace kobu {

struct MessageLink {
  std::u16string target;      // what a click opens
  int line = 0;               // the line (from 0) it starts on
  std::u16string lineBefore;  // that line's text before it, control characters trimmed
};

struct PreparedMessage {
  std::u16string text;
  std::vector<MessageLink> links;
};

inline constexpr std::size_t kMessageLimit = 64000;
// Longer messages are shown as they are, without links.
inline constexpr std::size_t kLinkedMessageLimit = 10000;

// withLinks is false for the engine's own error reports.
PreparedMessage PrepareMessage(std::u16string_view text, bool withLinks);

}  // namespace kobu
