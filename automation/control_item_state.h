#pragma once
// The control-item layer attached to the engine: the build's access to
// control items (messages and cross-process buffers) and the accessibility
// layer's search, which the item built-ins call for CLK_ACC, the accessibility
// arguments and the programs whose controls messages cannot reach.

#include <memory>

#include "automation/accessible_items.h"
#include "engine/engine_extension.h"
#include "platform/control_items.h"

namespace kobu {

class TUScript;

class ControlItemState final : public EngineExtension {
 public:
  explicit ControlItemState(std::unique_ptr<platform::ControlItems> items);

  platform::ControlItems& Items() { return *items_; }
  AccessibleItems& Accessible() { return *accessible_; }
  // The accessibility layer's implementation (none: every search finds nothing).
  void UseAccessibleItems(std::unique_ptr<AccessibleItems> accessible);

 private:
  std::unique_ptr<platform::ControlItems> items_;
  std::unique_ptr<AccessibleItems> accessible_;
};

// The engine's control-item layer (attached by InstallControlItems).
ControlItemState& ControlItemsOf(TUScript& engine);

// For one built-in call: every cross-process buffer it took is released when
// the call ends, however it ends.
class BufferRelease {
 public:
  explicit BufferRelease(platform::ControlItems& items) : items_(items) {}
  ~BufferRelease() { items_.ReleaseBuffers(); }
  BufferRelease(const BufferRelease&) = delete;
  BufferRelease& operator=(const BufferRelease&) = delete;

 private:
  platform::ControlItems& items_;
};

}  // namespace kobu
