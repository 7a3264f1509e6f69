#pragma once
// WindowIdTable: the window IDs of one run and the window system they name.
// A script names a window by a small number, its position + 1 in the table;
// entries are only appended, so an ID keeps naming the same handle until the
// table is emptied at load and at run start. ID 0 is the foreground window and
// is never stored; -1 means "not found".
//
// The table is the engine extension of the window layer: every built-in that
// takes a window ID finds it with WindowsOf(engine).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_extension.h"
#include "platform/window_system.h"

namespace kobu {

class TUScript;

using platform::kNoWindow;
using platform::WindowHandle;

// The program's own windows: searches never find them, and the special titles
// (GET_THISKOBU_WIN, GET_STOPFORM_WIN ...) name them. The GUI registers the
// windows it creates; the console runner has none, so those titles give -1.
enum class OwnWindow { Engine, Main, Application, Stop, Balloon, Form, Count };
inline constexpr int kThreadBalloonCount = 16;

class WindowIdTable final : public EngineExtension {
 public:
  explicit WindowIdTable(std::unique_ptr<platform::WindowSystem> system);

  platform::WindowSystem& System() { return *system_; }

  // 0 gives -1; a known handle its ID; a new one is appended.
  std::int64_t HandleToId(WindowHandle window);
  // Negative or beyond the table: none; 0: the foreground window; else the
  // stored handle while it is still a window.
  WindowHandle IdToHandle(std::int64_t id);
  // n names a window by ID when it can, else it is taken as a handle.
  WindowHandle IdOrHandleToHandle(std::int64_t n);
  std::size_t size() const { return handles_.size(); }

  void SetOwnWindow(OwnWindow which, WindowHandle window) { own_[static_cast<std::size_t>(which)] = window; }
  WindowHandle GetOwnWindow(OwnWindow which) const { return own_[static_cast<std::size_t>(which)]; }
  void SetThreadBalloon(int slot, WindowHandle window) { balloons_.at(static_cast<std::size_t>(slot)) = window; }
  WindowHandle ThreadBalloon(int slot) const { return balloons_.at(static_cast<std::size_t>(slot)); }
  bool IsOwnWindow(WindowHandle window) const;
  // The HTML form layer closes its window itself (CTRLWIN CLOSE of the form).
  void SetFormCloser(std::function<void()> closer) { formCloser_ = std::move(closer); }
  bool CloseForm() {
    if (!formCloser_) return false;
    formCloser_();
    return true;
  }

  void OnLoad(TUScript& engine) override { handles_.clear(); }
  void OnRunStart(TUScript& engine) override { handles_.clear(); }

 private:
  std::unique_ptr<platform::WindowSystem> system_;
  std::vector<WindowHandle> handles_;
  std::array<WindowHandle, static_cast<std::size_t>(OwnWindow::Count)> own_{};
  std::array<WindowHandle, kThreadBalloonCount> balloons_{};
  std::function<void()> formCloser_;
};

// The engine's window table; the window layer is always attached when the
// engine was equipped (shell/engine_setup).
WindowIdTable& WindowsOf(TUScript& engine);

}  // namespace kobu
