#pragma once
// The Java accessibility bridge: loaded on first use and kept; without it (no
// Java runtime on the machine) no window is a Java window and the searches
// use the system's accessibility interface.

#include <windows.h>

#include <memory>

#include "automation/accessible_element.h"
#include "platform/win32/unique_handle.h"

namespace kobu {
class TUScript;
}

namespace kobu::com {

struct JavaBridgeFunctions;

class JavaBridge {
 public:
  explicit JavaBridge(TUScript& engine);
  ~JavaBridge();
  JavaBridge(const JavaBridge&) = delete;
  JavaBridge& operator=(const JavaBridge&) = delete;

  // Whether the bridge library was found with every entry point it needs.
  bool Available();
  bool IsJavaWindow(HWND window);
  // The window's root context, and the context at a screen point.
  std::unique_ptr<AccessibleElement> Root(HWND window);
  std::unique_ptr<AccessibleElement> At(HWND window, platform::ScreenPosition point);

 private:
  TUScript& engine_;
  bool tried_ = false;
  platform::win32::UniqueModule library_;
  std::unique_ptr<JavaBridgeFunctions> functions_;
};

}  // namespace kobu::com
