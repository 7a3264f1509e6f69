#pragma once
// The keys and mouse buttons that a script pressed and has not released yet,
// so that the end of the run can release them: a script must never leave a
// key or button down on the user's desktop, however it ends.
//
// Entries are texts: "KBD" and the decimal key code, or "LEFTDOWN",
// "RIGHTDOWN", "MIDDLEDOWN"; a press posted to a window (direct mode) adds ","
// and the window's handle in decimal. Each entry is held at most once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobu {

enum class MouseButton { Left, Right, Middle };

class HeldInputs {
 public:
  // target 0: a system-wide press.
  static std::u16string KeyEntry(int code, std::uintptr_t target);
  static std::u16string ButtonEntry(MouseButton button, std::uintptr_t target);

  void Add(std::u16string entry);
  void Remove(std::u16string_view entry);
  bool Contains(std::u16string_view entry) const;
  bool Empty() const { return entries_.empty(); }
  const std::vector<std::u16string>& Entries() const { return entries_; }

  // One entry read back: what to release and where.
  struct Release {
    bool isButton = false;
    MouseButton button = MouseButton::Left;
    int keyCode = 0;
    std::uintptr_t target = 0;  // 0: system-wide
  };
  static Release Parse(std::u16string_view entry);
  // Every entry in the order they were pressed; the list is empty afterwards.
  std::vector<Release> TakeAll();

 private:
  std::vector<std::u16string> entries_;
};

}  // namespace kobu
