#pragma once
// The kinds of controls that item built-ins work on, by real class; the
// enumeration of a window's controls of some kinds in screen order
// (EnumControls); and the caption match that item names are compared with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/control_enumeration.h"
#include "platform/control_items.h"

namespace kobu {

// Kind bits (the low bits of the CLK_, ITM_ and CHK_ words) and option bits.
namespace kind {
inline constexpr std::uint32_t kButton = 1;
inline constexpr std::uint32_t kList = 2;
inline constexpr std::uint32_t kMenu = 4;
inline constexpr std::uint32_t kTab = 8;
inline constexpr std::uint32_t kTree = 16;
inline constexpr std::uint32_t kListView = 32;
inline constexpr std::uint32_t kToolbar = 64;
inline constexpr std::uint32_t kShort = 256;
inline constexpr std::uint32_t kBack = 512;
inline constexpr std::uint32_t kMouseMove = 1024;
inline constexpr std::uint32_t kLeftClick = 2048;
inline constexpr std::uint32_t kRightClick = 4096;
inline constexpr std::uint32_t kDoubleClick = 8192;
inline constexpr std::uint32_t kClickBits = kLeftClick | kRightClick | kDoubleClick;
inline constexpr std::uint32_t kOfThis = 16384;
inline constexpr std::uint32_t kAccessible = 32768;
inline constexpr std::uint32_t kFromLast = 65536;
inline constexpr std::uint32_t kEdit = 131072;
inline constexpr std::uint32_t kStatic = 262144;
inline constexpr std::uint32_t kStatusBar = 524288;
inline constexpr std::uint32_t kSlider = 1048576;
inline constexpr std::uint32_t kAnyWindow = 2097152;
inline constexpr std::uint32_t kAccessibleClick = 4194304;
inline constexpr std::uint32_t kBrowser = 8388608;
inline constexpr std::uint32_t kContinue = 16777216;
inline constexpr std::uint32_t kCheckState = 268435456;
// Bits that make the enumeration include disabled controls.
inline constexpr std::uint32_t kIncludeDisabled = kCheckState | 33554432 | kAnyWindow | kAccessible;
}  // namespace kind

// The class texts of a window's own scroll bars in an enumeration.
inline constexpr std::u16string_view kHorizontalBar = u"WS_HSCROLL";
inline constexpr std::u16string_view kVerticalBar = u"WS_VSCROLL";

// What the kind tests look at besides the upper-case real class.
struct ClassFacts {
  bool hasChild = false;         // the control has a child window
  bool parentIsComboEx = false;  // its parent, enumerated before it, is a COMBOBOXEX
};

// The kind bits (of those in mask) that a control of realClass belongs to.
std::uint32_t KindsOfClass(std::u16string_view realClass, const ClassFacts& facts, std::uint32_t mask);

// The controls of window of the kinds in mask, in screen order; scroll bars
// of windows appear as entries of class kHorizontalBar / kVerticalBar.
std::vector<Control> EnumControls(WindowIdTable& windows, platform::ControlItems& items, WindowHandle window,
                                  std::uint32_t mask);

// An item text against a wanted name that the caller has upper-cased (and
// trimmed unless `partial`); normalise: both through NormalizeCaption.
bool CaptionMatches(std::u16string_view itemText, std::u16string_view wanted, bool partial, bool normalise);

// The wanted name as the searches hold it: upper case, trimmed unless partial.
std::u16string WantedName(std::u16string_view name, bool partial);

}  // namespace kobu
