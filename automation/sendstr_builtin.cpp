// SENDSTR: text into an edit control of a window (replacing its text, or
// typed as characters), or onto the clipboard for ID 0.

#include <algorithm>
#include <string>
#include <string_view>

#include "automation/accessible_search.h"
#include "automation/bring_to_front.h"
#include "automation/clipboard.h"
#include "automation/control_enumeration.h"
#include "automation/input_builtins.h"
#include "automation/input_state.h"
#include "automation/pointer.h"
#include "automation/window_waits.h"
#include "engine/engine.h"
#include "platform/clock.h"

namespace kobu {

namespace {

constexpr std::uint32_t kCharMessage = 0x0102;        // WM_CHAR
constexpr std::uint32_t kLeftDown = 0x0201;           // WM_LBUTTONDOWN
constexpr std::uint32_t kLeftUp = 0x0202;             // WM_LBUTTONUP
constexpr std::uint32_t kSetModify = 0x00B9;          // EM_SETMODIFY
constexpr std::uint32_t kGetModify = 0x00B8;          // EM_GETMODIFY
constexpr std::uint32_t kFarClickPoint = 0x752F752F;  // client (29999, 29999): outside any control's content
// A full message queue (10,000 messages on Windows) is waited out this long.
constexpr std::uint64_t kQueueFullMilliseconds = 2000;
// The longest wait for a receiver to take one batch of typed characters: a
// base and a share per character (an edit that wraps long lines under Wine
// takes several milliseconds for each).
constexpr std::uint64_t kTakeTypingBaseMilliseconds = 2000;
constexpr std::uint64_t kTakeTypingPerCharacterMilliseconds = 10;
// Typing goes out in batches that the receiver takes in about this time, so
// that a stop ends the typing promptly; the size follows the receiver's pace.
constexpr std::uint64_t kBatchMilliseconds = 40;
constexpr std::size_t kFirstBatch = 16;
constexpr std::size_t kLargestBatch = 4096;

bool IsEditClass(std::u16string_view realClass) {
  for (const std::u16string_view part : {u"EDIT", u"DATETIMEPICK", u"HM32CLIENT"}) {
    if (realClass.find(part) != std::u16string_view::npos) return true;
  }
  return realClass == u"EDTBX" || (realClass.size() == 4 && realClass.substr(0, 3) == u"_WW");
}

// A date-time picker takes its date typed with slashes.
std::u16string DateWithSlashes(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\u5E74' || c == u'\u6708' || c == u'\u65E5') c = u'/';
  }
  return text;
}

// Typing: CR LF becomes one CR (an edit starts a new line on CR) and NUL
// characters are left out (an edit would end the text there).
std::u16string TypedForm(std::u16string_view text) {
  std::u16string typed;
  typed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      typed.push_back(u'\r');
      ++i;
    } else if (text[i] != u'\0') {
      typed.push_back(text[i]);
    }
  }
  return typed;
}

std::u16string WithoutNul(std::u16string_view text) {
  std::u16string copy;
  copy.reserve(text.size());
  for (const char16_t c : text) {
    if (c != u'\0') copy.push_back(c);
  }
  return copy;
}

void PostCharacter(TUScript& engine, platform::WindowSystem& system, WindowHandle receiver, char16_t c) {
  if (system.Post(receiver, kCharMessage, c, 1)) return;
  // The receiver's queue is full: let it catch up, but never wait unbounded.
  const std::uint64_t start = platform::TickCount();
  while (platform::TickCount() - start < kQueueFullMilliseconds) {
    engine.Sleep(1);
    if (system.Post(receiver, kCharMessage, c, 1)) return;
    if (!system.IsWindow(receiver)) return;
  }
}

// Posted characters reach the receiver before any key injected later, since a
// thread takes its posted messages before its input; a KBD right after SENDSTR
// would overtake the text. So each batch ends with a marker behind its
// characters: the modified flag, set before and cleared by the last posted
// message. Once it reads clear, the receiver has taken every character. A
// control that does not keep the flag reads clear at once. False when the
// receiver stops answering, the bound passes or the run is stopped.
bool WaitUntilTaken(TUScript& engine, platform::InputDevice& device, WindowHandle receiver, std::uint64_t bound) {
  const std::uint64_t start = platform::TickCount();
  while (platform::TickCount() - start < bound) {
    const platform::Result<std::intptr_t> modified = device.SendWithTimeout(receiver, kGetModify, 0, 0, 1000);
    if (!modified) return false;
    if (modified.value() == 0) return true;
    // The stop hot key and the stop button come in through our own queue.
    engine.PumpMessages(1);
    if (engine.StopLevel > 0 || engine.RunFailed) return false;
    engine.Sleep(1);
  }
  return false;
}

// The end of the next batch: no batch ends between the two halves of a
// surrogate pair, so a stop never leaves half a character typed.
std::size_t BatchEnd(std::u16string_view typed, std::size_t begin, std::size_t size) {
  std::size_t end = std::min(typed.size(), begin + size);
  if (end < typed.size() && typed[end - 1] >= 0xD800 && typed[end - 1] <= 0xDBFF) ++end;
  return end;
}

// Types in batches and waits for each to be taken before the next: a long
// text obeys stop (at most one batch is left in the receiver's queue), and a
// KBD after SENDSTR comes after the whole text.
void TypeInBatches(TUScript& engine, platform::WindowSystem& system, platform::InputDevice& device,
                   WindowHandle receiver, std::u16string_view typed) {
  std::size_t size = kFirstBatch;
  for (std::size_t begin = 0; begin < typed.size();) {
    if (engine.StopLevel > 0 || engine.RunFailed) return;
    const std::size_t end = BatchEnd(typed, begin, size);
    const std::uint64_t start = platform::TickCount();
    (void)device.SendWithTimeout(receiver, kSetModify, 1, 0, 1000);
    for (std::size_t i = begin; i < end; ++i) PostCharacter(engine, system, receiver, typed[i]);
    if (!system.Post(receiver, kSetModify, 0, 0)) return;
    const std::uint64_t bound = kTakeTypingBaseMilliseconds + kTakeTypingPerCharacterMilliseconds * (end - begin);
    if (!WaitUntilTaken(engine, device, receiver, bound)) return;
    begin = end;
    const std::uint64_t took = platform::TickCount() - start;
    if (took < kBatchMilliseconds / 2 && size < kLargestBatch) {
      size *= 2;
    } else if (took > kBatchMilliseconds * 2 && size > 1) {
      size /= 2;
    }
  }
}

WindowHandle Receiver(TUScript& engine, WindowHandle window, std::int64_t n) {
  WindowIdTable& windows = WindowsOf(engine);
  if (n > 0) {
    const std::vector<Control> edits = ControlsInScreenOrder(
        windows, window, false, [](const Control& control) { return IsEditClass(control.realClass); });
    return static_cast<std::size_t>(n) <= edits.size() ? edits[static_cast<std::size_t>(n - 1)].handle : kNoWindow;
  }
  return static_cast<WindowHandle>(InputStateOf(engine).Device().FocusedControl(window));
}

}  // namespace

void BuiltinSendString(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  InputState& state = InputStateOf(engine);
  const std::u16string& text = args.Texts[1];
  if (args.Integers[0] == 0) {
    SetClipboardText(engine, state, text);
    return;
  }
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  const WindowHandle window = windows.IdToHandle(args.Integers[0]);
  if (window == kNoWindow) return;
  if (args.Integers[4] != 0) {
    // The n-th edit-like element of the window's accessibility tree.
    const AccessibleQuery query{acc_kind::kEdit,
                                args.Integers[3] != 0 ? AccessibleGoal::ReplaceText : AccessibleGoal::AppendText, u"",
                                args.Integers[2]};
    (void)AccSearch(engine, window, query, 1, text);
    return;
  }
  bool typing = args.Integers[3] == 0;
  engine.Sleep(4);
  engine.PumpMessages(4);
  WaitWindowIdle(engine, window, 8000);
  const WindowHandle previousForeground =
      system.IsMinimized(window) || !system.HasVisibleStyle(window) ? system.Foreground() : kNoWindow;
  const WindowHandle receiver = Receiver(engine, window, args.Integers[2]);
  if (previousForeground != kNoWindow) system.ForceForeground(previousForeground);
  if (receiver == kNoWindow || !system.IsWindow(receiver)) return;
  std::u16string sent = text;
  std::u16string realClass = system.RealClassName(receiver);
  for (char16_t& c : realClass) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  if (realClass.find(u"DATETIMEPICK") != std::u16string::npos) {
    sent = DateWithSlashes(std::move(sent));
    const std::uint32_t point = PackPoint(6, 6);
    system.Post(receiver, kLeftDown, 1, point);
    system.Post(receiver, kLeftUp, 0, point);
    typing = true;
  }
  if (typing) {
    engine.Sleep(20);
    engine.PumpMessages(20);
    TypeInBatches(engine, system, state.Device(), receiver, TypedForm(sent));
  } else {
    // A program that hangs is given up on after a second.
    (void)state.Device().SendText(receiver, WithoutNul(sent), 1000);
  }
  (void)state.Device().SendWithTimeout(receiver, kSetModify, 1, 0, 1000);
  if (system.Foreground() == window) {
    state.Device().FocusControl(window, receiver);
  } else {
    system.Post(receiver, kLeftDown, 1, kFarClickPoint);
    system.Post(receiver, kLeftUp, 0, kFarClickPoint);
  }
  engine.PumpMessages(4);
  if (typing) engine.PumpMessages(2);
}

}  // namespace kobu
