#pragma once
// The accessibility tree as the item searches see it: elements with a role,
// states, a name, a value and a place on the screen, whose children are
// either simple elements (leaves their parent answers for) or objects of
// their own. The Win32 build reads the tree of other programs through the
// system's accessibility interface (com/); the native build has none, and the
// tests build trees of their own.
//
// Every read can fail (the element's program may end or hang at any moment):
// a failed read answers "nothing" (no role, no location, empty text), never
// throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/window_system.h"

namespace kobu {

// The system's role numbers that the searches name.
namespace role {
inline constexpr std::int32_t kClient = 10;
inline constexpr std::int32_t kMenuItem = 12;
inline constexpr std::int32_t kGrouping = 20;
inline constexpr std::int32_t kTable = 24;
inline constexpr std::int32_t kCell = 29;
inline constexpr std::int32_t kLink = 30;
inline constexpr std::int32_t kList = 33;
inline constexpr std::int32_t kListItem = 34;
inline constexpr std::int32_t kOutlineItem = 36;
inline constexpr std::int32_t kPageTab = 37;
inline constexpr std::int32_t kGraphic = 40;
inline constexpr std::int32_t kStaticText = 41;
inline constexpr std::int32_t kText = 42;
inline constexpr std::int32_t kPushButton = 43;
inline constexpr std::int32_t kCheckButton = 44;
inline constexpr std::int32_t kRadioButton = 45;
inline constexpr std::int32_t kComboBox = 46;
inline constexpr std::int32_t kProgressBar = 48;
inline constexpr std::int32_t kSlider = 51;
inline constexpr std::int32_t kSpinButton = 52;
inline constexpr std::int32_t kDropDownButton = 56;
inline constexpr std::int32_t kMenuButton = 57;
inline constexpr std::int32_t kDropDownGridButton = 58;
inline constexpr std::int32_t kSplitButton = 62;
}  // namespace role

// The system's state bits that the searches read.
namespace state {
inline constexpr std::uint32_t kUnavailable = 0x1;
inline constexpr std::uint32_t kSelected = 0x2;
inline constexpr std::uint32_t kFocused = 0x4;
inline constexpr std::uint32_t kPressed = 0x8;
inline constexpr std::uint32_t kChecked = 0x10;
inline constexpr std::uint32_t kMixed = 0x20;
inline constexpr std::uint32_t kReadOnly = 0x40;
inline constexpr std::uint32_t kInvisible = 0x8000;
inline constexpr std::uint32_t kFocusable = 0x100000;
inline constexpr std::uint32_t kSelectable = 0x200000;
inline constexpr std::uint32_t kLinked = 0x400000;
}  // namespace state

// A rectangle as the accessibility interface gives it: screen position and size.
struct AccessibleRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const AccessibleRect&) const = default;
};

class AccessibleElement {
 public:
  virtual ~AccessibleElement() = default;

  // A leaf that its parent answers for (it has no children of its own).
  virtual bool IsSimple() = 0;
  // The role number; nothing when the element gives none or a text instead.
  virtual std::optional<std::int32_t> Role() = 0;
  virtual std::uint32_t State() = 0;
  virtual std::u16string Name() = 0;
  virtual std::u16string Value() = 0;
  virtual std::u16string Description() = 0;
  virtual std::optional<AccessibleRect> Location() = 0;
  // The children in the order the element gives them.
  virtual std::vector<std::unique_ptr<AccessibleElement>> Children() = 0;
  // The element nearest to the screen point among this one and its
  // descendants (this element itself when no child is there), nullptr when
  // the point is outside.
  virtual std::unique_ptr<AccessibleElement> ChildAt(platform::ScreenPosition point) = 0;
  // The window the element belongs to (kNoWindow when unknown).
  virtual platform::WindowHandle Window() = 0;

  virtual bool DoDefaultAction() = 0;
  // Gives the element the keyboard focus and makes it the selection.
  virtual bool Select() = 0;
  virtual bool SetValue(std::u16string_view value) = 0;
};

// Where the trees come from.
class AccessibilityService {
 public:
  virtual ~AccessibilityService() = default;

  // The client object of a window; nullptr when the window has none, its
  // program does not answer in time, or accessibility is not available.
  virtual std::unique_ptr<AccessibleElement> ClientObject(platform::WindowHandle window) = 0;
  // The element at a screen point (the innermost one there).
  virtual std::unique_ptr<AccessibleElement> ElementAt(platform::ScreenPosition point) = 0;
  // The system's texts for a role and for the set state bits.
  virtual std::u16string RoleText(std::int32_t role) = 0;
  virtual std::u16string StateText(std::uint32_t states) = 0;
  // A window of a Java program reached through the Java accessibility bridge.
  virtual bool IsJavaWindow(platform::WindowHandle window) = 0;
};

// A service that finds nothing: the native build, and a system whose
// accessibility library is missing.
std::unique_ptr<AccessibilityService> CreateNoAccessibility();

}  // namespace kobu
