/*
 * Wraps an IAccessible pointer and a child id as an AccessibleElement, so one object can stand for
 * itself (CHILDID_SELF) or for any simple child it answers for. Self builds the VT_I4 child
 * VARIANT that every IAccessible call is given, so most queries are a single call on behalf of
 * that id. A failed call, or a result of an unexpected type, comes back as empty text, nullopt,
 * zero, false or an empty list. Children and ChildAt walk down the tree and produce new elements
 * that share the same window handle. The local Bstr and VariantResult holders release the strings
 * and variants those calls return.
 */
#include "com/msaa_element.h"

#include <algorithm>

namespace kobu::com {

namespace {

using platform::win32::ComPtr;

// A control that claims more children than this (a list of a million rows)
// is read only this far; the searches are for what a person can see.
constexpr LONG kChildLimit = 10000;
// Hit tests that hand out objects inside objects end here.
constexpr int kHitDepthLimit = 32;

// A BSTR that is freed with its holder.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // SysFreeString accepts a null pointer, so a holder whose put() was never filled frees nothing.
  ~Bstr() { SysFreeString(text_); }
  // put() does not release an earlier string, so each holder here receives exactly one result.
  BSTR* put() { return &text_; }
  std::u16string Text() const {
    if (!text_) return {};
    // SysStringLen gives the length in characters, so embedded nulls survive and no terminator is
    // searched for.
    return std::u16string(reinterpret_cast<const char16_t*>(text_), SysStringLen(text_));
  }

 private:
  BSTR text_ = nullptr;
};

// A VARIANT result that is cleared with its holder.
class VariantResult {
 public:
  VariantResult() { VariantInit(&value_); }
  VariantResult(const VariantResult&) = delete;
  VariantResult& operator=(const VariantResult&) = delete;
  ~VariantResult() { VariantClear(&value_); }
  VARIANT* put() {
    // Clearing before the slot is handed out releases anything an earlier call left in it.
    VariantClear(&value_);
    return &value_;
  }
  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

}  // namespace

MsaaElement::MsaaElement(ComPtr<IAccessible> object, LONG childId, HWND window)
    : object_(std::move(object)), childId_(childId), window_(window) {}

// Every IAccessible call needs the child as a VARIANT. VT_I4 holds no resource, so the returned
// copy needs no clearing.
VARIANT MsaaElement::Self() const {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = childId_;
  return self;
}

std::optional<std::int32_t> MsaaElement::Role() {
  VariantResult role;
  // Only an integer role is accepted. A role that a server returns as a VT_BSTR string is treated
  // as unknown.
  if (FAILED(object_->get_accRole(Self(), role.put())) || role.get().vt != VT_I4) return std::nullopt;
  return static_cast<std::int32_t>(role.get().lVal);
}

std::uint32_t MsaaElement::State() {
  VariantResult states;
  // State bits are STATE_SYSTEM flags. A failed call gives 0, which is the same as no state set.
  if (FAILED(object_->get_accState(Self(), states.put())) || states.get().vt != VT_I4) return 0;
  return static_cast<std::uint32_t>(states.get().lVal);
}

std::u16string MsaaElement::Name() {
  Bstr text;
  // The result is compared with S_OK rather than tested with SUCCEEDED, because S_FALSE means
  // there is no name and may leave the BSTR null.
  if (object_->get_accName(Self(), text.put()) != S_OK) return {};
  return text.Text();
}

std::u16string MsaaElement::Value() {
  Bstr text;
  if (object_->get_accValue(Self(), text.put()) != S_OK) return {};
  return text.Text();
}

std::u16string MsaaElement::Description() {
  Bstr text;
  if (object_->get_accDescription(Self(), text.put()) != S_OK) return {};
  return text.Text();
}

std::optional<AccessibleRect> MsaaElement::Location() {
  long left = 0, top = 0, width = 0, height = 0;
  // accLocation gives screen coordinates with a width and height, not a right and bottom edge.
  if (object_->accLocation(&left, &top, &width, &height, Self()) != S_OK) return std::nullopt;
  return AccessibleRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                        static_cast<int>(height)};
}

std::vector<std::unique_ptr<AccessibleElement>> MsaaElement::Children() {
  std::vector<std::unique_ptr<AccessibleElement>> children;
  long count = 0;
  // A simple child has no children of its own, and get_accChildCount counts the object's children,
  // not the child's.
  if (IsSimple() || FAILED(object_->get_accChildCount(&count)) || count <= 0) return children;
  // For example, a list that claims 250000 rows yields elements for ids 1 to 10000 only.
  count = std::min<long>(count, kChildLimit);
  children.reserve(static_cast<std::size_t>(count));
  // Child ids run from 1, because 0 is CHILDID_SELF.
  for (LONG id = 1; id <= count; ++id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    ComPtr<IDispatch> dispatch;
    const HRESULT hr = object_->get_accChild(child, dispatch.put());
    ComPtr<IAccessible> inner;
    // An IDispatch with S_OK means the child is an object of its own, and it becomes a new element
    // with CHILDID_SELF. S_FALSE, or a success without an interface, means the parent answers for
    // that id, so the element keeps object_ and stores the id.
    if (hr == S_OK && dispatch && SUCCEEDED(dispatch.As(inner)) && inner) {
      children.push_back(std::make_unique<MsaaElement>(std::move(inner), CHILDID_SELF, window_));
    } else if (SUCCEEDED(hr)) {
      children.push_back(std::make_unique<MsaaElement>(object_, id, window_));
    }
    // A failed call (the child went away meanwhile) leaves it out.
  }
  return children;
}

std::unique_ptr<MsaaElement> ElementFromVariant(const ComPtr<IAccessible>& object, const VARIANT& child, HWND window) {
  if (child.vt == VT_I4) return std::make_unique<MsaaElement>(object, child.lVal, window);
  if (child.vt != VT_DISPATCH || !child.pdispVal) return nullptr;
  ComPtr<IAccessible> inner;
  // The IDispatch is borrowed from the VARIANT. QueryInterface adds a reference that inner owns,
  // so clearing the VARIANT later does not release it.
  if (FAILED(child.pdispVal->QueryInterface(__uuidof(IAccessible), inner.put_void())) || !inner) return nullptr;
  return std::make_unique<MsaaElement>(std::move(inner), CHILDID_SELF, window);
}

std::unique_ptr<AccessibleElement> MsaaElement::ChildAt(platform::ScreenPosition point) {
  // A simple child cannot be hit-tested further, so the answer is a copy of this element whatever
  // the point.
  if (IsSimple()) return std::make_unique<MsaaElement>(object_, childId_, window_);
  ComPtr<IAccessible> current = object_;
  // Each round asks the current object. A VT_I4 answer ends the descent, and a VT_DISPATCH answer
  // moves into that object. For example, a window that answers with a toolbar object, whose hit
  // test in turn answers child id 3, gives the element (toolbar, 3).
  for (int depth = 0; depth < kHitDepthLimit; ++depth) {
    VariantResult hit;
    // Anything but S_OK, including S_FALSE for a point outside, ends the search with no element.
    if (current->accHitTest(point.x, point.y, hit.put()) != S_OK) return nullptr;
    std::unique_ptr<MsaaElement> element = ElementFromVariant(current, hit.get(), window_);
    if (!element || hit.get().vt == VT_I4) return element;
    // element is destroyed after this line, but current keeps its own reference to the object.
    current = element->object_;  // an object of its own: ask it in turn
  }
  // After 32 rounds of objects handing out objects, the last object reached stands for the hit.
  return std::make_unique<MsaaElement>(current, CHILDID_SELF, window_);
}

bool MsaaElement::DoDefaultAction() { return SUCCEEDED(object_->accDoDefaultAction(Self())); }

bool MsaaElement::Select() { return SUCCEEDED(object_->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Self())); }

bool MsaaElement::SetValue(std::u16string_view value) {
  // SysAllocStringLen copies by length, so the view does not need a null terminator.
  BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()), static_cast<UINT>(value.size()));
  if (!text) return false;
  const HRESULT hr = object_->put_accValue(Self(), text);
  // put_accValue does not take ownership of an input BSTR, so the string is freed here whatever
  // the result.
  SysFreeString(text);
  return SUCCEEDED(hr);
}

}  // namespace kobu::com
