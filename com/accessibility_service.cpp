#include "com/accessibility_service.h"

#include <windows.h>
// oleacc.h needs <windows.h> first.
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>

#include "com/java_bridge.h"
#include "com/msaa_element.h"
#include "platform/win32/unique_handle.h"

namespace kobu::com {

namespace {

using platform::win32::ComPtr;

using ObjectFromWindowFunction = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using ObjectFromPointFunction = HRESULT(WINAPI*)(POINT, IAccessible**, VARIANT*);
using RoleTextFunction = UINT(WINAPI*)(DWORD, LPWSTR, UINT);

// A program that does not answer a message within this time is hung: its
// tree is not read (every read would wait for it).
// FIXME: a program that hangs in the middle of a walk holds the reading call
// until it answers again; COM gives an outgoing call no time limit of its own.
constexpr UINT kAnswerTimeoutMs = 1000;

HWND AsWindow(platform::WindowHandle window) { return reinterpret_cast<HWND>(window); }

bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerTimeoutMs, &result) != 0;
}

// A window's client object. Windows lists the child windows among the
// children of their parent's client object; Wine gives none, so a client
// object without children has those of its child windows' client objects.
class WindowClient final : public AccessibleElement {
 public:
  using Opener = std::function<std::unique_ptr<AccessibleElement>(HWND)>;
  WindowClient(std::unique_ptr<AccessibleElement> inner, HWND window, Opener open)
      : inner_(std::move(inner)), window_(window), open_(std::move(open)) {}

  bool IsSimple() override { return false; }
  std::optional<std::int32_t> Role() override { return inner_->Role(); }
  std::uint32_t State() override { return inner_->State(); }
  std::u16string Name() override { return inner_->Name(); }
  std::u16string Value() override { return inner_->Value(); }
  std::u16string Description() override { return inner_->Description(); }
  std::optional<AccessibleRect> Location() override { return inner_->Location(); }
  std::vector<std::unique_ptr<AccessibleElement>> Children() override {
    std::vector<std::unique_ptr<AccessibleElement>> children = inner_->Children();
    if (!children.empty()) return children;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      if (std::unique_ptr<AccessibleElement> object = open_(child)) children.push_back(std::move(object));
    }
    return children;
  }
  std::unique_ptr<AccessibleElement> ChildAt(platform::ScreenPosition point) override { return inner_->ChildAt(point); }
  platform::WindowHandle Window() override { return inner_->Window(); }
  bool DoDefaultAction() override { return inner_->DoDefaultAction(); }
  bool Select() override { return inner_->Select(); }
  bool SetValue(std::u16string_view value) override { return inner_->SetValue(value); }

 private:
  std::unique_ptr<AccessibleElement> inner_;
  HWND window_;
  Opener open_;
};

class MsaaService final : public AccessibilityService {
 public:
  explicit MsaaService(TUScript& engine) : java_(engine) {}

  std::unique_ptr<AccessibleElement> ClientObject(platform::WindowHandle handle) override {
    const HWND window = AsWindow(handle);
    if (!IsWindow(window)) return nullptr;
    if (java_.IsJavaWindow(window)) return java_.Root(window);
    if (!Load() || !Answers(window)) return nullptr;
    JoinApartment();
    ComPtr<IAccessible> object;
    if (FAILED(objectFromWindow_(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), object.put_void())) ||
        !object) {
      return nullptr;
    }
    return std::make_unique<WindowClient>(
        std::make_unique<MsaaElement>(std::move(object), CHILDID_SELF, window), window,
        [this](HWND child) { return ClientObject(reinterpret_cast<platform::WindowHandle>(child)); });
  }

  std::unique_ptr<AccessibleElement> ElementAt(platform::ScreenPosition point) override {
    const HWND window = WindowFromPoint(POINT{point.x, point.y});
    if (!window) return nullptr;
    if (java_.IsJavaWindow(window)) return java_.At(window, point);
    // The control under the point is asked first: Wine's lookup by point
    // stops at the top-level window's client object and never reaches the
    // controls inside it.
    if (std::unique_ptr<AccessibleElement> client = ClientObject(reinterpret_cast<platform::WindowHandle>(window))) {
      if (std::unique_ptr<AccessibleElement> element = client->ChildAt(point)) return element;
    }
    if (!Load() || !Answers(window)) return nullptr;
    ComPtr<IAccessible> object;
    VARIANT child;
    VariantInit(&child);
    if (objectFromPoint_(POINT{point.x, point.y}, object.put(), &child) != S_OK || !object) return nullptr;
    std::unique_ptr<AccessibleElement> element = ElementFromVariant(object, child, window);
    VariantClear(&child);
    return element;
  }

  std::u16string RoleText(std::int32_t role) override {
    if (!Load()) return {};
    return Text(roleText_, static_cast<DWORD>(role));
  }

  // The text of each state bit that is set, joined by commas; "normal" for none.
  std::u16string StateText(std::uint32_t states) override {
    if (!Load()) return {};
    if (states == 0) return Text(stateText_, 0);
    std::u16string text;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
      if ((states & bit) == 0) continue;
      if (!text.empty()) text += u",";
      text += Text(stateText_, bit);
    }
    return text;
  }

  bool IsJavaWindow(platform::WindowHandle window) override { return java_.IsJavaWindow(AsWindow(window)); }

 private:
  // The library is looked for once; without it (or one of its functions)
  // the searches find nothing.
  bool Load() {
    if (tried_) return ready_;
    tried_ = true;
    library_.reset(LoadLibraryW(L"oleacc.dll"));
    if (!library_) return false;
    objectFromWindow_ = Entry<ObjectFromWindowFunction>("AccessibleObjectFromWindow");
    objectFromPoint_ = Entry<ObjectFromPointFunction>("AccessibleObjectFromPoint");
    roleText_ = Entry<RoleTextFunction>("GetRoleTextW");
    stateText_ = Entry<RoleTextFunction>("GetStateTextW");
    ready_ = objectFromWindow_ && objectFromPoint_ && roleText_ && stateText_;
    return ready_;
  }

  template <typename Function>
  Function Entry(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library_.get(), name)));
  }

  // Objects of other processes arrive through COM: the calling thread (the
  // main thread, or a script thread) needs an apartment.
  void JoinApartment() {
    const std::lock_guard lock(mutex_);
    if (joined_.insert(GetCurrentThreadId()).second) (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }

  static std::u16string Text(RoleTextFunction function, DWORD value) {
    wchar_t buffer[256] = {};
    const UINT length = function(value, buffer, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), std::min<UINT>(length, 255));
  }

  JavaBridge java_;
  platform::win32::UniqueModule library_;
  bool tried_ = false;
  bool ready_ = false;
  ObjectFromWindowFunction objectFromWindow_ = nullptr;
  ObjectFromPointFunction objectFromPoint_ = nullptr;
  RoleTextFunction roleText_ = nullptr;
  RoleTextFunction stateText_ = nullptr;
  std::mutex mutex_;
  std::set<DWORD> joined_;
};

}  // namespace

std::unique_ptr<AccessibilityService> CreateAccessibilityService(TUScript& engine) {
  return std::make_unique<MsaaService>(engine);
}

}  // namespace kobu::com
