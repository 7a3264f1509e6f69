/*
 * GetWindowId turns a GETID request into a window ID. The title, class and child title are
 * upper-cased, and the special titles are answered from a table of resolvers without any search.
 * Any other title is searched with TryOnce in a loop whose minimum tries and time come from
 * BoundsFor, with SearchFallback every 100th retry and once more after a failed loop. BoundsFor
 * reads and writes the engine's LastSearchTitle, SearchLock and ActionSinceSearch to tell a
 * repeated search from a new one.
 */
#include "automation/get_id.h"

#include <array>
#include <cmath>
#include <optional>

#include "automation/window_search.h"
#include "automation/window_waits.h"
#include "engine/engine.h"
#include "platform/clock.h"

namespace kobu {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// A search that waits "forever" counts its tries in this cycle.
constexpr std::int64_t kTryCycle = 100000;
// Every this many tries the retries with altered titles run.
constexpr std::int64_t kFallbackEvery = 100;

// On a worker thread, that thread's own balloon when its slot holds one; otherwise the main
// balloon, then the first thread slot holding a balloon, else kNoWindow.
WindowHandle BalloonOfCaller(TUScript& engine, WindowIdTable& windows) {
  if (!engine.OnMainThread()) {
    const int slot = engine.ThreadSlotOfCurrent(false);
    if (slot >= 0 && slot < kThreadBalloonCount && windows.ThreadBalloon(slot) != kNoWindow) {
      return windows.ThreadBalloon(slot);
    }
  }
  if (const WindowHandle own = windows.GetOwnWindow(OwnWindow::Balloon)) return own;
  for (int slot = 0; slot < kThreadBalloonCount; ++slot) {
    if (const WindowHandle balloon = windows.ThreadBalloon(slot)) return balloon;
  }
  return kNoWindow;
}

using SpecialResolver = WindowHandle (*)(TUScript& engine, WindowIdTable& windows);

struct SpecialTitle {
  std::u16string_view title;
  SpecialResolver resolve;
};

// Titles that name a window without a search (the GET_..._WIN constants).
const std::array<SpecialTitle, 8> kSpecialTitles = {{
    {u"GET_ACTIVE_WIN", [](TUScript&, WindowIdTable& w) { return w.System().Foreground(); }},
    {u"GET_FROMPOINT_WIN", [](TUScript&, WindowIdTable& w) { return WindowFromCursor(w, w.System().Cursor()); }},
    {u"__GET_FROMPOINT_OBJ__",
     [](TUScript&, WindowIdTable& w) { return w.System().InnermostWindowAt(w.System().Cursor()); }},
    {u"__GET_LOGPRINT_WIN__", [](TUScript&, WindowIdTable& w) { return w.GetOwnWindow(OwnWindow::Engine); }},
    {u"__GET_STOPFORM_WIN__", [](TUScript&, WindowIdTable& w) { return w.GetOwnWindow(OwnWindow::Stop); }},
    {u"__GET_THISKOBU_WIN__", [](TUScript&, WindowIdTable& w) { return w.GetOwnWindow(OwnWindow::Main); }},
    {u"__GET_FUKIDASI_WIN__", BalloonOfCaller},
    {u"__GET_FORM_WIN__", [](TUScript&, WindowIdTable& w) { return w.GetOwnWindow(OwnWindow::Form); }},
}};

// The number of tries a search makes at least, and how long it goes on.
struct SearchBounds {
  std::int64_t tries = 1;
  std::int64_t milliseconds = 0;
};

// Cases in order: a negative wait gives 10 tries and 100 ms, a positive wait one try for that
// long, a zero wait on the last searched title 10 tries and 100 ms; a new title gives 40 tries and
// 8000 ms after an action, else 20 and 800.
SearchBounds BoundsFor(TUScript& engine, const std::u16string& title, std::int64_t wait) {
  if (wait < 0) return {10, 100};
  if (wait > 0) return {1, wait};
  if (title == engine.LastSearchTitle) return {10, 100};
  // A new title: remember it, and wait longer when an action (a click, a
  // started program) may be about to open the window.
  while (engine.SearchLock.exchange(true)) {
    if (engine.StopLevel > 0) break;
    engine.PumpMessages(2);
  }
  engine.LastSearchTitle = title;
  engine.SearchLock = false;
  const SearchBounds bounds = engine.ActionSinceSearch ? SearchBounds{40, 8000} : SearchBounds{20, 800};
  // Cleared here, so the longer bounds apply only to the first new title searched after an action.
  engine.ActionSinceSearch = false;
  return bounds;
}

// The time-out as a clock interval: every whole day of it counts one second
// short (23:59:59).
std::int64_t AsInterval(std::int64_t milliseconds) {
  // For 2 days, 172800000 ms becomes 172798000; any time under a day is unchanged.
  return milliseconds - (milliseconds / kMillisecondsPerDay) * 1000;
}

// With a child title the answer is FindChildWindow's result inside the top window found, not the
// top window itself.
WindowHandle TryOnce(WindowIdTable& windows, const std::u16string& title, const std::u16string& className,
                     const std::u16string& childTitle) {
  WindowHandle found = FindTopWindow(windows, title, className);
  if (found != kNoWindow && !childTitle.empty()) found = FindChildWindow(windows, found, childTitle);
  return found;
}

}  // namespace

std::int64_t WaitMilliseconds(double seconds) {
  const double product = std::trunc(seconds * 1000);
  // Beyond about 292 million years the clock cannot count anyway.
  constexpr double kLargest = 9.0e15;
  // Examples: NaN gives 0, 0.0004 s gives 1, -0.5 s gives -500, and anything from 9e15 ms up gives
  // 9e15; only products at or below -9e15 become -1.
  if (std::isnan(product)) return 0;
  if (product >= kLargest) return static_cast<std::int64_t>(kLargest);
  if (product <= -kLargest) return -1;
  const auto milliseconds = static_cast<std::int64_t>(product);
  if (milliseconds == 0 && seconds > 0) return 1;
  return milliseconds;
}

std::int64_t GetWindowId(TUScript& engine, const GetIdRequest& request) {
  WindowIdTable& windows = WindowsOf(engine);
  const std::u16string title = UpperCased(request.title);
  const std::u16string className = UpperCased(request.className);
  const std::u16string childTitle = UpperCased(request.childTitle);
  for (const SpecialTitle& special : kSpecialTitles) {
    if (title == special.title) return windows.HandleToId(special.resolve(engine, windows));
  }
  if (title.empty()) {
    SleepAndPump(engine, 10, 10);
    SleepAndPump(engine, 10, 10);
  }
  const std::int64_t wait = request.waitMilliseconds;
  const SearchBounds bounds = BoundsFor(engine, title, wait);
  const std::int64_t limit = AsInterval(bounds.milliseconds);
  const std::uint64_t start = platform::TickCount();
  std::int64_t tries = 0;
  bool retried = false;
  WindowHandle found = kNoWindow;
  for (;;) {
    found = TryOnce(windows, title, className, childTitle);
    if (found != kNoWindow || engine.StopLevel > 0 || engine.RunFailed) break;
    // Only a wait of 1 to 10 ms gives one try and at most 10 ms, so such a search makes a single
    // try without sleeping.
    if (bounds.tries == 1 && bounds.milliseconds <= 10) break;
    SleepAndPump(engine, 10, 10);
    SleepAndPump(engine, 10, 10);
    ++tries;
    retried = true;
    if (tries % kFallbackEvery == 0) {
      found = SearchFallback(windows, title, className, request.browser);
      if (found != kNoWindow) break;
    }
    // A forever wait restarts its count at 100000 tries, which keeps the fallback on every 100th
    // try.
    if (wait < 0 && tries >= kTryCycle) tries = 0;
    const auto elapsed = static_cast<std::int64_t>(platform::TickCount() - start);
    // The loop ends only when both the minimum tries and the time limit are used up, never for a
    // negative wait; with 20 tries and 800 ms, both must pass.
    if (!(wait < 0 || tries < bounds.tries || elapsed < limit)) break;
  }
  if (found == kNoWindow && engine.StopLevel <= 0) found = SearchFallback(windows, title, className, request.browser);
  if (found != kNoWindow) {
    if (wait < 0) SleepAndPump(engine, 20, 20);
    if (retried || engine.ActionSinceSearch) {
      // The window has just appeared: let its program settle first.
      SleepAndPump(engine, 10, 10);
      WaitWindowIdle(engine, found, 1000);
    }
    if (wait >= 0 && wait <= 10) {
      engine.PumpMessages(2);
    } else {
      SleepAndPump(engine, 2, 4);
    }
  }
  return windows.HandleToId(found);
}

}  // namespace kobu
