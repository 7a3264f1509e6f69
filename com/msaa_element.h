#pragma once
// An element of another program's accessibility tree, read through
// IAccessible: an object (child id CHILDID_SELF) or a simple child that its
// parent object answers for. Every call that fails answers "nothing".

#include <windows.h>
// oleacc.h needs <windows.h> first.
#include <oleacc.h>

#include <memory>

#include "automation/accessible_element.h"
#include "platform/win32/unique_handle.h"

namespace kobu::com {

class MsaaElement final : public AccessibleElement {
 public:
  MsaaElement(platform::win32::ComPtr<IAccessible> object, LONG childId, HWND window);

  bool IsSimple() override { return childId_ != CHILDID_SELF; }
  std::optional<std::int32_t> Role() override;
  std::uint32_t State() override;
  std::u16string Name() override;
  std::u16string Value() override;
  std::u16string Description() override;
  std::optional<AccessibleRect> Location() override;
  std::vector<std::unique_ptr<AccessibleElement>> Children() override;
  std::unique_ptr<AccessibleElement> ChildAt(platform::ScreenPosition point) override;
  platform::WindowHandle Window() override { return reinterpret_cast<platform::WindowHandle>(window_); }
  bool DoDefaultAction() override;
  bool Select() override;
  bool SetValue(std::u16string_view value) override;

 private:
  VARIANT Self() const;

  platform::win32::ComPtr<IAccessible> object_;
  LONG childId_;
  HWND window_;
};

// The element a hit test or a point lookup answered: VT_I4 names a simple
// child of `object` (or the object itself), VT_DISPATCH an object of its own.
// nullptr for anything else (the point is outside).
std::unique_ptr<MsaaElement> ElementFromVariant(const platform::win32::ComPtr<IAccessible>& object,
                                                const VARIANT& child, HWND window);

}  // namespace kobu::com
