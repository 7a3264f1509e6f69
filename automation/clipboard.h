#pragma once
// The clipboard as SENDSTR and the item built-ins use it. Another program may
// hold the clipboard open for a moment: each access makes up to 256 attempts,
// 3 ms apart with message processing in between, and then gives up silently.

#include <optional>
#include <string>
#include <string_view>

namespace kobu {

class TUScript;
class InputState;

// True when the text is on the clipboard.
bool SetClipboardText(TUScript& engine, InputState& state, std::u16string_view text);
// The clipboard's text (empty when it holds none); nothing when it stayed busy.
std::optional<std::u16string> GetClipboardText(TUScript& engine, InputState& state);

}  // namespace kobu
