/*
 * Reaches the accessibility of Java programs through the bridge library, loaded at run time.
 * Available loads the library once, resolves every entry point into JavaBridgeFunctions and starts
 * the bridge; Root and At then wrap bridge contexts in JavaElement objects. Each JavaElement holds
 * a reference to the shared function table, the virtual-machine id, its context handle and its
 * window, and reads its ContextInfo on first need. A missing library or entry point leaves the
 * bridge unavailable for the life of the JavaBridge object, so every query then answers as if no
 * window were a Java window.
 */
#include "com/java_bridge.h"

#include <array>
#include <cwchar>
#include <memory>

#include "automation/java_roles.h"
#include "engine/engine.h"

namespace kobu::com {

// The bridge's own records (its 32-bit interface: Java objects are 32-bit
// handles). Strings are fixed-size wide-character arrays.
namespace java_records {

using JavaObject = std::int32_t;
using jint = std::int32_t;

// Array sizes of the bridge's records. The library fills these records, so the sizes must match
// its layout.
constexpr int kLongString = 1024;
constexpr int kShortString = 256;
constexpr int kActionInfoCount = 256;
constexpr int kActionsToDoCount = 32;

// Filled in one call by contextInfo. Role and State read the English role and state fields, Name
// and Description the first two.
struct ContextInfo {
  wchar_t name[kLongString];
  wchar_t description[kLongString];
  wchar_t role[kShortString];
  wchar_t roleEnglish[kShortString];
  wchar_t states[kShortString];
  wchar_t statesEnglish[kShortString];
  jint indexInParent;
  jint childrenCount;
  jint x;
  jint y;
  jint width;
  jint height;
  BOOL accessibleComponent;
  BOOL accessibleAction;
  BOOL accessibleSelection;
  BOOL accessibleText;
  BOOL accessibleInterfaces;
};

struct ActionInfo {
  wchar_t name[kShortString];
};
// With 256 entries of 256 wide characters this record is large, which is why DoDefaultAction
// allocates it on the heap.
struct Actions {
  jint count;
  ActionInfo info[kActionInfoCount];
};
struct ActionsToDo {
  jint count;
  ActionInfo actions[kActionsToDoCount];
};

}  // namespace java_records

using namespace java_records;

// The entry points; the bridge exports them with the C calling convention.
struct JavaBridgeFunctions {
  // Each pointer stays null until Resolve sets it, and Available refuses the library unless every
  // one is found.
  void(__cdecl* run)() = nullptr;
  BOOL(__cdecl* isJavaWindow)(HWND) = nullptr;
  BOOL(__cdecl* contextFromWindow)(HWND, long*, JavaObject*) = nullptr;
  BOOL(__cdecl* contextAt)(long, JavaObject, jint, jint, JavaObject*) = nullptr;
  BOOL(__cdecl* contextInfo)(long, JavaObject, ContextInfo*) = nullptr;
  BOOL(__cdecl* currentValue)(long, JavaObject, wchar_t*, short) = nullptr;
  void* textItems = nullptr;  // getAccessibleTextItems: looked up so that a bridge without it is refused
  BOOL(__cdecl* setText)(long, JavaObject, const wchar_t*) = nullptr;
  JavaObject(__cdecl* child)(long, JavaObject, jint) = nullptr;
  BOOL(__cdecl* actions)(long, JavaObject, Actions*) = nullptr;
  BOOL(__cdecl* doActions)(long, JavaObject, ActionsToDo*, jint*) = nullptr;
  BOOL(__cdecl* requestFocus)(long, JavaObject) = nullptr;
};

namespace {

// Casts through void* to turn GetProcAddress's result into the typed pointer, and reports whether
// the name was found.
template <typename Function>
bool Resolve(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

// Reads up to the first NUL, at most kLongString characters.
std::u16string Text(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), wcsnlen(text, kLongString));
}

class JavaElement final : public AccessibleElement {
 public:
  JavaElement(const JavaBridgeFunctions& bridge, long vm, JavaObject context, HWND window)
      : bridge_(bridge), vm_(vm), context_(context), window_(window) {}

  bool IsSimple() override { return false; }
  std::optional<std::int32_t> Role() override {
    const ContextInfo* info = Info();
    return info ? JavaRoleNumber(Text(info->roleEnglish)) : std::nullopt;
  }
  std::uint32_t State() override {
    const ContextInfo* info = Info();
    return info ? JavaStateBits(Text(info->statesEnglish)) : 0;
  }
  // Info() fills info_, which is then read directly.
  std::u16string Name() override { return Info() ? Text(info_->name) : u""; }
  std::u16string Description() override { return Info() ? Text(info_->description) : u""; }
  std::u16string Value() override {
    std::array<wchar_t, kShortString> value{};
    // One character is held back from the size given to the bridge, so the zero-initialised array
    // stays terminated.
    if (!bridge_.currentValue(vm_, context_, value.data(), static_cast<short>(value.size() - 1))) return {};
    return Text(value.data());
  }
  std::optional<AccessibleRect> Location() override {
    const ContextInfo* info = Info();
    if (!info) return std::nullopt;
    return AccessibleRect{info->x, info->y, info->width, info->height};
  }
  std::vector<std::unique_ptr<AccessibleElement>> Children() override {
    std::vector<std::unique_ptr<AccessibleElement>> children;
    const ContextInfo* info = Info();
    if (!info) return children;
    // Children whose handle comes back as 0 are skipped, and the loop stops at 10000 children
    // whatever childrenCount says.
    for (jint i = 0; i < info->childrenCount && i < 10000; ++i) {
      if (const JavaObject child = bridge_.child(vm_, context_, i)) {
        children.push_back(std::make_unique<JavaElement>(bridge_, vm_, child, window_));
      }
    }
    return children;
  }
  std::unique_ptr<AccessibleElement> ChildAt(platform::ScreenPosition point) override {
    JavaObject found = 0;
    // No element is returned when the call fails or finds no context at the point.
    if (!bridge_.contextAt(vm_, context_, point.x, point.y, &found) || !found) return nullptr;
    return std::make_unique<JavaElement>(bridge_, vm_, found, window_);
  }
  platform::WindowHandle Window() override { return reinterpret_cast<platform::WindowHandle>(window_); }
  // The action named "click" (in the user's language), else the first one.
  bool DoDefaultAction() override {
    auto offered = std::make_unique<Actions>();
    if (!bridge_.actions(vm_, context_, offered.get()) || offered->count <= 0) return false;
    int chosen = 0;
    // Index 0 is kept when no action name counts as a click. The loop also stops at the capacity
    // of the array.
    for (int i = 0; i < offered->count && i < kActionInfoCount; ++i) {
      if (IsJavaClickAction(Text(offered->info[i].name))) {
        chosen = i;
        break;
      }
    }
    ActionsToDo todo{};
    todo.count = 1;
    todo.actions[0] = offered->info[chosen];
    jint failure = 0;
    // failure is filled by the bridge but not read; the result is the call's own success.
    return bridge_.doActions(vm_, context_, &todo, &failure) != FALSE;
  }
  bool Select() override { return bridge_.requestFocus(vm_, context_) != FALSE; }
  bool SetValue(std::u16string_view value) override {
    // Widens char16_t to wchar_t element by element, which keeps every unit on Windows, where both
    // are 16 bits.
    const std::wstring text(value.begin(), value.end());
    return bridge_.setText(vm_, context_, text.c_str()) != FALSE;
  }

 private:
  // Asks the bridge only once. A failed read is remembered too, so later calls return null without
  // asking again.
  const ContextInfo* Info() {
    if (!info_) {
      info_ = std::make_unique<ContextInfo>();
      infoRead_ = bridge_.contextInfo(vm_, context_, info_.get()) != FALSE;
    }
    return infoRead_ ? info_.get() : nullptr;
  }

  const JavaBridgeFunctions& bridge_;
  long vm_;
  JavaObject context_;
  HWND window_;
  std::unique_ptr<ContextInfo> info_;
  bool infoRead_ = false;
};

}  // namespace

JavaBridge::JavaBridge(TUScript& engine) : engine_(engine) {}
JavaBridge::~JavaBridge() = default;

// Only the first call does any work; tried_ stays set, so a failed load is never retried.
bool JavaBridge::Available() {
  if (tried_) return functions_ != nullptr;
  tried_ = true;
  library_.reset(LoadLibraryW(L"WindowsAccessBridge.dll"));
  if (!library_) return false;
  auto functions = std::make_unique<JavaBridgeFunctions>();
  const HMODULE library = library_.get();
  const bool complete = Resolve(library, "Windows_run", functions->run) &&
                        Resolve(library, "isJavaWindow", functions->isJavaWindow) &&
                        Resolve(library, "getAccessibleContextFromHWND", functions->contextFromWindow) &&
                        Resolve(library, "getAccessibleContextAt", functions->contextAt) &&
                        Resolve(library, "getAccessibleContextInfo", functions->contextInfo) &&
                        Resolve(library, "getCurrentAccessibleValueFromContext", functions->currentValue) &&
                        Resolve(library, "getAccessibleTextItems", functions->textItems) &&
                        Resolve(library, "setTextContents", functions->setText) &&
                        Resolve(library, "getAccessibleChildFromContext", functions->child) &&
                        Resolve(library, "getAccessibleActions", functions->actions) &&
                        Resolve(library, "doAccessibleActions", functions->doActions) &&
                        Resolve(library, "requestFocus", functions->requestFocus);
  // A library missing any entry point is unloaded and treated as absent.
  if (!complete) {
    library_.reset();
    return false;
  }
  // The table is published in functions_ only after run has been called and messages pumped, so no
  // query reaches a bridge that has not started.
  functions->run();
  // The bridge finds the running Java programs through window messages.
  engine_.Sleep(80);
  engine_.PumpMessages(80);
  functions_ = std::move(functions);
  return true;
}

// Available() is checked first, so functions_ is never dereferenced while null.
bool JavaBridge::IsJavaWindow(HWND window) { return Available() && functions_->isJavaWindow(window); }

std::unique_ptr<AccessibleElement> JavaBridge::Root(HWND window) {
  long vm = 0;
  JavaObject context = 0;
  // A zero context counts as no element.
  if (!Available() || !functions_->contextFromWindow(window, &vm, &context) || !context) return nullptr;
  return std::make_unique<JavaElement>(*functions_, vm, context, window);
}

// Looks up the root context again on every call, then asks it for the descendant at the point.
std::unique_ptr<AccessibleElement> JavaBridge::At(HWND window, platform::ScreenPosition point) {
  std::unique_ptr<AccessibleElement> root = Root(window);
  return root ? root->ChildAt(point) : nullptr;
}

}  // namespace kobu::com
