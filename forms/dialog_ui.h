#pragma once
// The script dialogs as the built-ins ask for them: what to show and what the
// user answered. The Win32 build shows real windows (forms/win32/); kobuc
// --no-dialogs and the native build write the text out and answer as if the
// user had cancelled (text_only_dialogs.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/option_table.h"
#include "forms/message_text.h"

namespace kobu::platform {
class Host;
}

namespace kobu {

// Title, font and language, common to the modal dialogs.
struct DialogLook {
  std::u16string title;
  std::u16string fontName;    // empty: the form's font
  std::int32_t fontSize = 0;  // 0: the form's size
  Language language = Language::English;
};

struct MessageBoxRequest {
  DialogLook look;
  PreparedMessage message;
  std::int32_t buttons = 1;       // BTN_ bits, at least one
  std::optional<ScreenPoint> at;  // centred when absent
  std::int32_t focusButton = 0;   // a BTN_ value; 0: the designed default
};

struct InputRequest {
  DialogLook look;
  std::u16string message;
  std::u16string defaultText;
  bool password = false;
  std::optional<ScreenPoint> at;
};

struct SelectRequest {
  DialogLook look;
  std::int32_t kind = 0;  // SLCT_ bits
  std::int32_t timeoutSeconds = 0;
  std::optional<ScreenPoint> at;
  std::u16string message;
  std::vector<std::u16string> items;
};

struct SelectAnswer {
  std::vector<int> chosen;  // item indexes from 0, ascending
  bool timedOut = false;
};

struct BalloonRequest {
  std::u16string text;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t direction = 0;
  std::int32_t fontSize = 0;
  std::u16string fontName;
  std::int32_t fontColor = 0;
  std::int32_t backColor = 0;
  std::int32_t transparency = 0;
  DialogLook look;  // the default font
  bool operator==(const BalloonRequest& other) const {
    return text == other.text && x == other.x && y == other.y && direction == other.direction &&
           fontSize == other.fontSize && fontName == other.fontName && fontColor == other.fontColor &&
           backColor == other.backColor && transparency == other.transparency;
  }
};

struct PopupItem {
  std::u16string text;
  int number = 0;  // the position in the script's list, from 0
  std::vector<PopupItem> children;
};

struct PopupRequest {
  std::vector<PopupItem> items;
  std::optional<ScreenPoint> at;  // at the mouse cursor when absent
};

// What a modal dialog does while it waits for the user: the engine's side of
// its message loop (the calls that script threads hand to the main thread are
// served, the engine is free for other threads meanwhile), and the stop.
class ModalWait {
 public:
  virtual ~ModalWait() = default;
  // Processes messages and handed-over calls once and sleeps a little.
  virtual void Idle() = 0;
  // The run is stopping: the dialog closes as if cancelled.
  virtual bool Abandoned() = 0;
  // For a message loop of the system's (a popup menu): runs `loop` with the
  // engine free for script threads; the serve function it receives, called
  // from inside that loop, runs what script threads handed to the main thread.
  virtual void RunForeignLoop(const std::function<void(const std::function<void()>& serve)>& loop) = 0;
};

// The balloon owners: the thread slots 0-15, and the main script.
inline constexpr int kMainBalloon = -1;

class DialogUi {
 public:
  virtual ~DialogUi() = default;
  // Answers the BTN_ value of the button pressed (BTN_CANCEL for Esc or close).
  virtual std::int32_t ShowMessageBox(const MessageBoxRequest& request, ModalWait& wait) = 0;
  // The edited text; nothing when cancelled.
  virtual std::optional<std::u16string> ShowInput(const InputRequest& request, ModalWait& wait) = 0;
  virtual SelectAnswer ShowSelect(const SelectRequest& request, ModalWait& wait) = 0;
  // Shows, moves or (with an empty text) hides the balloon of an owner.
  virtual void ShowBalloon(int owner, const BalloonRequest& request) = 0;
  virtual void CloseBalloon(int owner) = 0;
  // The window handle of the owner's balloon as a number (0: none).
  virtual std::uintptr_t BalloonWindow(int owner) const = 0;
  // The number of the chosen item, -1 when none was chosen.
  virtual int ShowPopupMenu(const PopupRequest& request, ModalWait& wait) = 0;
};

// The dialogs of the build: windows in the Win32 build, text elsewhere.
std::unique_ptr<DialogUi> CreateSystemDialogs(platform::Host& host);
// Each dialog writes its text through the host's message output and answers
// as if cancelled.
std::unique_ptr<DialogUi> CreateTextOnlyDialogs(platform::Host& host);

}  // namespace kobu
