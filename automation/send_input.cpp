#include "automation/send_input.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "automation/control_enumeration.h"
#include "automation/keys.h"
#include "engine/engine.h"
#include "platform/codepage.h"

namespace kobu {

namespace {

constexpr std::uint32_t kKeyDown = 0x0100;    // WM_KEYDOWN
constexpr std::uint32_t kKeyUp = 0x0101;      // WM_KEYUP
constexpr std::uint32_t kMouseMove = 0x0200;  // WM_MOUSEMOVE
constexpr int kNumLockKey = 144;

// The physical left and right keys of each modifier.
struct ModifierKeys {
  Modifier modifier;
  int left;
  int right;
  int plain;
};
constexpr ModifierKeys kModifierKeys[] = {
    {Modifier::Shift, 160, 161, 16},
    {Modifier::Ctrl, 162, 163, 17},
    {Modifier::Alt, 164, 165, 18},
};

int& HeldModifier(InputState& state, Modifier modifier) {
  switch (modifier) {
    case Modifier::Shift:
      return state.Direct.shift;
    case Modifier::Ctrl:
      return state.Direct.ctrl;
    default:
      return state.Direct.alt;
  }
}

// The key whose asynchronous state a press reads: the code as the script
// wrote it where the system knows it, else the key it is sent as.
int StateKeyOf(int code, const KeyStroke& stroke) { return code >= 0 && code < 256 ? code : stroke.virtualKey; }

bool IsDown(platform::InputDevice& device, int key) { return (device.AsyncKeyState(key) & platform::kKeyDownBit) != 0; }

platform::Status PressSystemWide(platform::InputDevice& device, int code, const KeyStroke& stroke,
                                 std::uint16_t scanCode) {
  const int stateKey = StateKeyOf(code, stroke);
  const bool wasDown = IsDown(device, stateKey);
  platform::Status status = device.InjectKey(stroke.virtualKey, scanCode, stroke.extended, false);
  // Read once more so that the script's own press does not show up as
  // "pressed since the last query" in GETKEYSTATE.
  if (!wasDown) (void)device.AsyncKeyState(stateKey);
  return status;
}

// While a message is posted to a window in direct mode, the real modifier
// keys must say what the script holds: the receiving program reads them with
// GetKeyState. The physical state is changed for that moment and put back.
class ModifierSync {
 public:
  ModifierSync(InputState& state, bool includeAlt) : device_(state.Device()) {
    for (const ModifierKeys& keys : kModifierKeys) {
      if (keys.modifier == Modifier::Alt && !includeAlt) continue;
      const bool scriptHolds = HeldModifier(state, keys.modifier) != 0;
      for (const int key : {keys.left, keys.right}) {
        const bool physical = IsDown(device_, key);
        if (!scriptHolds && physical) Change(key, true);
      }
      if (scriptHolds && !IsDown(device_, keys.left) && !IsDown(device_, keys.right)) Change(keys.left, false);
    }
  }
  ~ModifierSync() {
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) Inject(it->key, !it->released);
  }
  ModifierSync(const ModifierSync&) = delete;
  ModifierSync& operator=(const ModifierSync&) = delete;

 private:
  struct Change_ {
    int key;
    bool released;  // true: a physical press was lifted; false: a press was added
  };
  void Change(int key, bool release) {
    Inject(key, release);
    changed_.push_back({key, release});
  }
  void Inject(int key, bool up) {
    const KeyStroke stroke = KeyStrokeFor(key);
    (void)device_.InjectKey(stroke.virtualKey, device_.ScanCodeOf(stroke.virtualKey), stroke.extended, up);
  }

  platform::InputDevice& device_;
  std::vector<Change_> changed_;
};

platform::Status Post(TUScript& engine, WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                      std::uint32_t lParam) {
  if (!WindowsOf(engine).System().Post(window, message, wParam, static_cast<std::intptr_t>(lParam))) {
    return KOBU_FAILURE("PostMessageW", 0);
  }
  return {};
}

platform::Status SendKeyDirect(TUScript& engine, InputState& state, int code, KeyAction action, WindowHandle target) {
  platform::InputDevice& device = state.Device();
  const KeyStroke stroke = KeyStrokeFor(code);
  const std::uint16_t scanCode = device.ScanCodeOf(stroke.virtualKey);
  const Modifier modifier = ModifierOf(code);
  if (action != KeyAction::Up) {
    if (modifier != Modifier::None) HeldModifier(state, modifier) = code;
    platform::Status status;
    {
      ModifierSync sync(state, true);
      status = Post(engine, target, kKeyDown, stroke.virtualKey, KeyMessageLParam(scanCode, stroke.extended, false));
      engine.PumpMessages(40);
    }
    if (!status) return status;
  }
  if (action != KeyAction::Down) {
    if (modifier != Modifier::None) HeldModifier(state, modifier) = 0;
    return Post(engine, target, kKeyUp, stroke.virtualKey, KeyMessageLParam(scanCode, stroke.extended, true));
  }
  return {};
}

struct ButtonMessage {
  platform::MouseAction action;
  std::uint32_t message;
};
constexpr ButtonMessage kButtonMessages[] = {
    {platform::MouseAction::LeftDown, 0x0201},   {platform::MouseAction::LeftUp, 0x0202},
    {platform::MouseAction::RightDown, 0x0204},  {platform::MouseAction::RightUp, 0x0205},
    {platform::MouseAction::MiddleDown, 0x0207}, {platform::MouseAction::MiddleUp, 0x0208},
};

void RecordButton(InputState& state, platform::MouseAction action) {
  switch (action) {
    case platform::MouseAction::LeftDown:
    case platform::MouseAction::LeftUp:
      state.Direct.left = action == platform::MouseAction::LeftDown;
      break;
    case platform::MouseAction::RightDown:
    case platform::MouseAction::RightUp:
      state.Direct.right = action == platform::MouseAction::RightDown;
      break;
    case platform::MouseAction::MiddleDown:
    case platform::MouseAction::MiddleUp:
      state.Direct.middle = action == platform::MouseAction::MiddleDown;
      break;
    case platform::MouseAction::Wheel:
      break;
  }
}

// A control that takes mouse input itself: one without children of its own,
// or a browser, player, shell view or tab control (ActiveX hosts included).
bool TakesMouseItself(platform::WindowSystem& system, const Control& control) {
  static constexpr std::u16string_view kExact[] = {u"SHELLDLL_DEFVIEW", u"WMPAPPHOST", u"INTERNET EXPLORER_SERVER",
                                                   u"MOZILLAWINDOWCLASS"};
  if (!system.HasChildWindow(control.handle)) return true;
  if (std::find(std::begin(kExact), std::end(kExact), control.realClass) != std::end(kExact)) return true;
  return control.realClass.find(u"TABCONTROL") != std::u16string::npos;
}

platform::Status SendMouseDirect(TUScript& engine, InputState& state, platform::MouseAction event, int x, int y,
                                 WindowHandle target) {
  WindowIdTable& windows = WindowsOf(engine);
  platform::WindowSystem& system = windows.System();
  // The innermost control under the point receives the message, as it would
  // from a real click; the point becomes its own (1, 1).
  WindowHandle receiver = target;
  const platform::WindowRect client = system.ClientRect(target);
  const std::int64_t screenX = static_cast<std::int64_t>(client.left) + x;
  const std::int64_t screenY = static_cast<std::int64_t>(client.top) + y;
  const std::vector<Control> controls = ControlsInScreenOrder(
      windows, target, true, [&](const Control& control) { return TakesMouseItself(system, control); });
  for (const Control& control : controls) {
    const platform::WindowRect rect = system.Rect(control.handle);
    if (screenX >= rect.left && screenX < rect.right && screenY >= rect.top && screenY < rect.bottom) {
      receiver = control.handle;
    }
  }
  if (receiver != target) x = y = 1;
  const std::int64_t wideX = x;
  const std::int64_t wideY = y;
  const std::uint32_t points[] = {PackPoint(wideX + 1, wideY + 1),
                                  PackPoint(std::max<std::int64_t>(wideX - 1, 0), std::max<std::int64_t>(wideY - 1, 0)),
                                  PackPoint(wideX, wideY)};
  const std::uint32_t keyState = MouseKeyState(DirectHeldOf(state));
  for (const std::uint32_t point : points) {
    if (platform::Status status = Post(engine, receiver, kMouseMove, keyState, point); !status) return status;
  }
  RecordButton(state, event);
  const auto row = std::find_if(std::begin(kButtonMessages), std::end(kButtonMessages),
                                [&](const ButtonMessage& candidate) { return candidate.action == event; });
  platform::Status status;
  {
    ModifierSync sync(state, false);
    if (row != std::end(kButtonMessages)) {
      status = Post(engine, receiver, row->message, MouseKeyState(DirectHeldOf(state)), points[2]);
    }
    engine.PumpMessages(40);
  }
  return status;
}

bool NumLockInTheWay(InputState& state, int code) {
  return state.KbdNumLock && IsNavigationKey(code) &&
         (state.Device().ThreadKeyState(kNumLockKey) & platform::kKeyToggledBit) != 0;
}

}  // namespace

void ThrowIfFailed(const platform::Status& status) {
  if (!status) throw std::runtime_error(platform::WideToUtf8(status.failure().Describe()));
}

platform::MouseAction ButtonUp(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return platform::MouseAction::LeftUp;
    case MouseButton::Right:
      return platform::MouseAction::RightUp;
    case MouseButton::Middle:
      return platform::MouseAction::MiddleUp;
  }
  return platform::MouseAction::LeftUp;
}

platform::MouseAction ButtonDown(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return platform::MouseAction::LeftDown;
    case MouseButton::Right:
      return platform::MouseAction::RightDown;
    case MouseButton::Middle:
      return platform::MouseAction::MiddleDown;
  }
  return platform::MouseAction::LeftDown;
}

WindowHandle DirectTarget(TUScript& engine, const InputState& state) {
  if (state.MouseOrgMode != 2 || state.MouseOrgTarget == 0) return kNoWindow;
  const auto window = static_cast<WindowHandle>(state.MouseOrgTarget);
  return WindowsOf(engine).System().IsWindow(window) ? window : kNoWindow;
}

DirectHeld DirectHeldOf(const InputState& state) {
  return {state.Direct.left, state.Direct.right, state.Direct.middle, state.Direct.shift != 0, state.Direct.ctrl != 0};
}

platform::Status SendKey(TUScript& engine, InputState& state, int code, KeyAction action, WindowHandle target) {
  if (target != kNoWindow) return SendKeyDirect(engine, state, code, action, target);
  platform::InputDevice& device = state.Device();
  const KeyStroke stroke = KeyStrokeFor(code);
  const std::uint16_t scanCode = device.ScanCodeOf(stroke.virtualKey);
  if (action != KeyAction::Up) {
    if (platform::Status status = PressSystemWide(device, code, stroke, scanCode); !status) return status;
  }
  if (action != KeyAction::Down) return device.InjectKey(stroke.virtualKey, scanCode, stroke.extended, true);
  return {};
}

platform::Status SendMouse(TUScript& engine, InputState& state, platform::MouseAction event, int x, int y,
                           WindowHandle target, int notches) {
  if (target != kNoWindow) return SendMouseDirect(engine, state, event, x, y, target);
  return state.Device().InjectMouse(event, event == platform::MouseAction::Wheel ? notches * 120 : 0);
}

void PressKey(TUScript& engine, InputState& state, int code, WindowHandle target) {
  // With NumLock on, the navigation keys of the keypad would type digits.
  const bool numLock = NumLockInTheWay(state, code);
  if (numLock) ThrowIfFailed(SendKey(engine, state, kNumLockKey, KeyAction::Click, kNoWindow));
  const platform::Status status = SendKey(engine, state, code, KeyAction::Down, target);
  if (status) state.Held.Add(HeldInputs::KeyEntry(code, target));
  if (numLock) (void)SendKey(engine, state, kNumLockKey, KeyAction::Click, kNoWindow);
  ThrowIfFailed(status);
}

void ReleaseKey(TUScript& engine, InputState& state, int code, WindowHandle target) {
  const platform::Status status = SendKey(engine, state, code, KeyAction::Up, target);
  state.Held.Remove(HeldInputs::KeyEntry(code, target));
  if (code == 13 || code == kKeypadEnter) engine.ActionSinceSearch = true;
  ThrowIfFailed(status);
}

}  // namespace kobu
