#pragma once
// An engine equipped with the window layer over a scripted desktop, for the
// tests of the window logic and the window built-ins.

#include <memory>

#include "automation/accessibility_state.h"
#include "automation/accessible_items_search.h"
#include "automation/automation_library.h"
#include "automation/control_item_library.h"
#include "automation/control_item_state.h"
#include "automation/input_library.h"
#include "automation/window_id_table.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "fake_accessible_tree.h"
#include "platform/headless/fake_control_items.h"
#include "platform/headless/fake_window_system.h"
#include "platform/input_recorder.h"
#include "test_host.h"

namespace kobu::testing {

struct WindowTestDesktop {
  WindowTestDesktop() : engine(host, Language::English) {
    auto owned = std::make_unique<platform::FakeWindowSystem>();
    desktop = owned.get();
    StandardLibrary& library = InstallBuiltinLibrary(engine);
    InstallAutomation(engine, library, std::move(owned));
    // Window operations move the input layer's mouse origin, so the input
    // layer is part of the desktop; its device only records.
    auto device = std::make_unique<platform::RecordingInputDevice>();
    input = device.get();
    InstallInput(engine, library, std::move(device));
    auto controls = std::make_unique<platform::FakeControlItems>();
    items = controls.get();
    items->desktop = desktop;
    InstallControlItems(engine, library, std::move(controls));
    auto trees = std::make_unique<FakeAccessibilityService>();
    accessibility = trees.get();
    InstallAccessibility(engine, library, std::move(trees));
    ControlItemsOf(engine).UseAccessibleItems(CreateAccessibleItemsSearch());
  }
  WindowIdTable& windows() { return WindowsOf(engine); }

  // A visible top-level window.
  WindowHandle Top(std::u16string title, std::u16string className, platform::FakeWindow more = {}) {
    more.title = std::move(title);
    more.className = std::move(className);
    return desktop->Add(std::move(more));
  }
  WindowHandle Child(WindowHandle parent, std::u16string title, std::u16string className,
                     platform::FakeWindow more = {}) {
    more.parent = parent;
    return Top(std::move(title), std::move(className), std::move(more));
  }

  TestHost host;
  TUScript engine;
  platform::FakeWindowSystem* desktop = nullptr;
  platform::RecordingInputDevice* input = nullptr;
  platform::FakeControlItems* items = nullptr;
  FakeAccessibilityService* accessibility = nullptr;
};

inline platform::FakeWindow Hidden() {
  platform::FakeWindow window;
  window.visible = false;
  return window;
}

}  // namespace kobu::testing
