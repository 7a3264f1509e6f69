/*
 * Keeps a scripted desktop as a map of window records plus one Z-order list of every handle,
 * topmost first. Sibling order is that list filtered by parent. Add, AddOnTop and Close keep the
 * map and list in step, which ChildrenOf relies on because it looks up every listed handle with
 * at. Queries on a handle that is no longer a window answer empty, zero or false. Show,
 * SetTopmost, Place, Post, ForceForeground and SetForegroundLockTimeout append a line to actions
 * when they act.
 */
#include "platform/headless/fake_window_system.h"

#include <algorithm>
#include <cerrno>

namespace kobu::platform {

namespace {

// Half-open: the right and bottom edges lie outside, so (100, 50) misses a {0, 0, 100, 100} rect
// while (99, 50) hits it.
bool Contains(const WindowRect& rect, ScreenPosition point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

const char* ShowName(ShowCommand command) {
  switch (command) {
    case ShowCommand::Hide:
      return "hide";
    case ShowCommand::Show:
      return "show";
    case ShowCommand::Minimize:
      return "minimize";
    case ShowCommand::Maximize:
      return "maximize";
    case ShowCommand::Restore:
      return "restore";
  }
  // Reached only for a value outside the five named commands.
  return "?";
}

}  // namespace

WindowHandle FakeWindowSystem::Add(FakeWindow window) {
  // Handles count up from next_ and are never reused, so a closed handle stays invalid.
  const WindowHandle handle = next_++;
  windows_.emplace(handle, std::move(window));
  // Appended last, so the new window sits below every existing window, including its siblings.
  zOrder_.push_back(handle);
  return handle;
}

WindowHandle FakeWindowSystem::AddOnTop(FakeWindow window) {
  const WindowHandle handle = next_++;
  windows_.emplace(handle, std::move(window));
  zOrder_.insert(zOrder_.begin(), handle);
  return handle;
}

void FakeWindowSystem::Close(WindowHandle window) {
  // Children close first, depth-first, so no record is left whose parent handle is gone.
  for (WindowHandle child : ChildrenOf(window)) Close(child);
  windows_.erase(window);
  std::erase(zOrder_, window);
}

std::vector<WindowHandle> FakeWindowSystem::ChildrenOf(WindowHandle parent) const {
  std::vector<WindowHandle> children;
  for (WindowHandle handle : zOrder_) {
    // Scans zOrder_, so children come back topmost first.
    if (windows_.at(handle).parent == parent) children.push_back(handle);
  }
  return children;
}

std::vector<WindowHandle> FakeWindowSystem::TopLevelWindows() {
  // Counted here, so each InnermostWindowAt or WindowAt call also adds one.
  ++enumerations;
  return ChildrenOf(kNoWindow);
}

std::vector<WindowHandle> FakeWindowSystem::Descendants(WindowHandle parent) {
  std::vector<WindowHandle> result;
  if (!IsWindow(parent)) return result;
  for (WindowHandle child : ChildrenOf(parent)) {
    result.push_back(child);
    // Depth-first: each child is followed at once by its whole subtree, before its next sibling.
    const std::vector<WindowHandle> below = Descendants(child);
    result.insert(result.end(), below.begin(), below.end());
  }
  return result;
}

std::u16string FakeWindowSystem::Text(WindowHandle window) {
  if (!IsWindow(window)) return {};
  // Titles longer than 255 characters are cut to 255.
  return windows_[window].title.substr(0, 255);
}

std::u16string FakeWindowSystem::ClassName(WindowHandle window) {
  return IsWindow(window) ? windows_[window].className : std::u16string();
}

std::u16string FakeWindowSystem::RealClassName(WindowHandle window) {
  if (!IsWindow(window)) return {};
  const FakeWindow& found = windows_[window];
  return found.realClassName.empty() ? found.className : found.realClassName;
}

bool FakeWindowSystem::IsVisible(WindowHandle window) {
  // Walks up the parent chain: a hidden or closed ancestor makes the window invisible even when
  // its own flag is set. Owners are not followed.
  for (WindowHandle at = window; at != kNoWindow; at = windows_[at].parent) {
    if (!IsWindow(at) || !windows_[at].visible) return false;
  }
  return true;
}
bool FakeWindowSystem::IsEnabled(WindowHandle window) { return IsWindow(window) && windows_[window].enabled; }
bool FakeWindowSystem::IsMinimized(WindowHandle window) { return IsWindow(window) && windows_[window].minimized; }
bool FakeWindowSystem::IsMdiChild(WindowHandle window) { return IsWindow(window) && windows_[window].mdiChild; }

WindowHandle FakeWindowSystem::Parent(WindowHandle window) {
  if (!IsWindow(window)) return kNoWindow;
  const FakeWindow& found = windows_[window];
  // A child answers its parent; a top-level window answers its owner, or kNoWindow when it has
  // none.
  return found.parent != kNoWindow ? found.parent : found.owner;
}

WindowHandle FakeWindowSystem::Owner(WindowHandle window) { return IsWindow(window) ? windows_[window].owner : 0; }

bool FakeWindowSystem::HasChildWindow(WindowHandle window) { return IsWindow(window) && !ChildrenOf(window).empty(); }

WindowRect FakeWindowSystem::Rect(WindowHandle window) {
  return IsWindow(window) ? windows_[window].rect : WindowRect{};
}

WindowRect FakeWindowSystem::ClientRect(WindowHandle window) {
  if (!IsWindow(window)) return {};
  // A frame of 4 and a caption of 20, as a plain window has.
  const WindowRect rect = windows_[window].rect;
  // For {0, 0, 100, 100} this gives {4, 24, 96, 96}. For a rect only 6 tall, bottom 2 falls above
  // top 24 and is clamped to 24, giving an empty client area.
  WindowRect client{rect.left + 4, rect.top + 24, rect.right - 4, rect.bottom - 4};
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

std::uint32_t FakeWindowSystem::ProcessId(WindowHandle window) {
  return IsWindow(window) ? windows_[window].processId : 0;
}

// The system's point query also answers the deepest child there.
WindowHandle FakeWindowSystem::WindowAt(ScreenPosition point) { return InnermostWindowAt(point); }

WindowHandle FakeWindowSystem::InnermostWindowAt(ScreenPosition point) {
  WindowHandle found = kNoWindow;
  std::vector<WindowHandle> level = TopLevelWindows();
  // Descends level by level. At each level, the first visible window in Z order that contains the
  // point wins, and its children become the next level. The search stops at the first level where
  // none contains it. Child rects are compared with the screen point directly.
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (WindowHandle candidate : level) {
      const FakeWindow& window = windows_[candidate];
      if (window.visible && Contains(window.rect, point)) {
        found = candidate;
        level = ChildrenOf(candidate);
        deeper = true;
        break;
      }
    }
  }
  return found;
}

std::uintptr_t FakeWindowSystem::MenuBar(WindowHandle window) {
  return IsWindow(window) ? windows_[window].menuBar : 0;
}

void FakeWindowSystem::Show(WindowHandle window, ShowCommand command) {
  if (!IsWindow(window)) return;
  FakeWindow& found = windows_[window];
  // Any command but Hide makes the window visible. Minimize also sets minimized, Restore and
  // Maximize clear it, and Show leaves it as it was.
  found.visible = command != ShowCommand::Hide;
  if (command == ShowCommand::Minimize) found.minimized = true;
  if (command == ShowCommand::Restore || command == ShowCommand::Maximize) found.minimized = false;
  Record("show " + std::to_string(window) + " " + ShowName(command));
}

void FakeWindowSystem::SetTopmost(WindowHandle window, bool topmost) {
  if (!IsWindow(window)) return;
  windows_[window].topmost = topmost;
  Record("topmost " + std::to_string(window) + (topmost ? " 1" : " 0"));
}

void FakeWindowSystem::Place(WindowHandle window, WindowRect rect, bool move, bool size) {
  if (!IsWindow(window)) return;
  WindowRect& current = windows_[window].rect;
  // Keeps the current size unless size is set and the current position unless move is set. For
  // example, {0, 0, 100, 100} placed at {10, 20, 310, 220} with move only becomes {10, 20, 110,
  // 120}.
  const int width = size ? rect.Width() : current.Width();
  const int height = size ? rect.Height() : current.Height();
  const int left = move ? rect.left : current.left;
  const int top = move ? rect.top : current.top;
  current = {left, top, left + width, top + height};
  // Placing also raises the window to the top of the Z order.
  std::erase(zOrder_, window);
  zOrder_.insert(zOrder_.begin(), window);
  Record("place " + std::to_string(window) + " " + std::to_string(left) + " " + std::to_string(top) + " " +
         std::to_string(width) + " " + std::to_string(height) + (move ? " move" : "") + (size ? " size" : ""));
}

bool FakeWindowSystem::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  // Changes no window state; a valid target only adds the post line to actions.
  if (!IsWindow(window)) return false;
  Record("post " + std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(wparam) + " " +
         std::to_string(lparam));
  return true;
}

void FakeWindowSystem::ForceForeground(WindowHandle window) {
  // Recorded before the checks, so refused or unknown targets still show the attempt while the
  // foreground stays unchanged.
  Record("foreground " + std::to_string(window));
  if (!IsWindow(window) || std::ranges::find(refusesForeground, window) != refusesForeground.end()) return;
  foreground_ = window;
}

void FakeWindowSystem::SetForegroundLockTimeout(unsigned milliseconds) {
  lockTimeout = milliseconds;
  Record("lock timeout " + std::to_string(milliseconds));
}

IdleWait FakeWindowSystem::WaitForInputIdle(WindowHandle window, unsigned milliseconds) {
  return IsWindow(window) ? IdleWait::Idle : IdleWait::Failed;
}

Result<std::unique_ptr<StartedProgram>> FakeWindowSystem::StartProgram(const ProgramStart& start) {
  // The native build starts no programs.
  return KOBU_FAILURE("CreateProcessW", ENOSYS);
}

std::array<std::uintptr_t, kSystemCursorCount> FakeWindowSystem::SystemCursors() {
  std::array<std::uintptr_t, kSystemCursorCount> cursors{};
  // Gives consecutive, distinct values from 0x7F00, one per cursor slot.
  for (std::size_t i = 0; i < cursors.size(); ++i) cursors[i] = 0x7F00 + i;
  return cursors;
}

}  // namespace kobu::platform
