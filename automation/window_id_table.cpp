/*
 * Maps script window IDs to handles and back through an append-only vector in which slot i holds
 * ID i + 1, and asks the owned window system whether a stored handle is still a window. HandleToId
 * is the only method here that grows the table; IdToHandle and IdOrHandleToHandle only read it.
 * IsOwnWindow checks the registered own windows and balloons, and WindowsOf fetches the table as
 * the engine's extension.
 */
#include "automation/window_id_table.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/verify.h"

namespace kobu {

WindowIdTable::WindowIdTable(std::unique_ptr<platform::WindowSystem> system) : system_(std::move(system)) {}

std::int64_t WindowIdTable::HandleToId(WindowHandle window) {
  if (window == kNoWindow) return -1;
  const auto found = std::ranges::find(handles_, window);
  // A linear search, so a handle's ID is its first position + 1: a handle in the third slot gives
  // 3 every time it is asked.
  if (found != handles_.end()) return (found - handles_.begin()) + 1;
  handles_.push_back(window);
  return static_cast<std::int64_t>(handles_.size());
}

WindowHandle WindowIdTable::IdToHandle(std::int64_t id) {
  if (id < 0 || id > static_cast<std::int64_t>(handles_.size())) return kNoWindow;
  // ID 0 passes the range test even on an empty table, so the foreground window is always
  // reachable.
  if (id == 0) return system_->Foreground();
  const WindowHandle window = handles_[static_cast<std::size_t>(id - 1)];
  // A closed window keeps its slot but names nothing any more.
  return system_->IsWindow(window) ? window : kNoWindow;
}

WindowHandle WindowIdTable::IdOrHandleToHandle(std::int64_t n) {
  if (n == -1) return kNoWindow;
  // A number within the table's size is tried as an ID first. If that slot's window has closed,
  // the number is then tried as a raw handle: with five entries, n = 3 naming a closed window is
  // tested as handle 3.
  if (n <= static_cast<std::int64_t>(handles_.size())) {
    const WindowHandle byId = IdToHandle(n);
    if (byId != kNoWindow) return byId;
  }
  if (n <= 0) return kNoWindow;
  const auto window = static_cast<WindowHandle>(n);
  return system_->IsWindow(window) ? window : kNoWindow;
}

bool WindowIdTable::IsOwnWindow(WindowHandle window) const {
  if (window == kNoWindow) return false;
  // The HTML form window is the script's own: a search may find it.
  for (std::size_t which = 0; which < own_.size(); ++which) {
    // The form slot is skipped, so only the other own windows and the balloons are hidden from
    // searches.
    if (own_[which] == window && which != static_cast<std::size_t>(OwnWindow::Form)) return true;
  }
  return std::ranges::find(balloons_, window) != balloons_.end();
}

WindowIdTable& WindowsOf(TUScript& engine) {
  auto* table = engine.Extension<WindowIdTable>();
  KOBU_VERIFY(table != nullptr);
  return *table;
}

}  // namespace kobu
