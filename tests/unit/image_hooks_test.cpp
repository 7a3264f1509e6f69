// The screen-image built-ins joined to the window and input layers: MOUSEORG's
// area, window IDs and the input lock, on the scripted desktop.

#include "automation/image_hooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "automation/image_state.h"
#include "automation/input_state.h"
#include "platform/codepage.h"
#include "window_test_desktop.h"

namespace kobu {
namespace {

struct Area {
  int left, top, right, bottom;
  bool operator==(const Area&) const = default;
};

TEST(ImageHooks, FollowMouseorgWindowIdsAndTheInputLock) {
  testing::WindowTestDesktop t;
  ConnectImageHooks(t.engine);
  ImageHooks& hooks = ImageStateOf(t.engine).hooks;
  const WindowHandle window = t.Top(u"Target", u"X", {.rect = {100, 50, 400, 350}});
  const std::string id = std::to_string(t.windows().HandleToId(window));
  const auto area = [&](const std::string& mouseorg) -> std::optional<Area> {
    (void)t.engine.Evaluate(platform::Utf8ToWide("MOUSEORG(" + mouseorg + ")"), t.engine.GlobalFrame);
    const auto rect = hooks.mouseOriginArea(t.engine);
    if (!rect) return std::nullopt;
    return Area{rect->left, rect->top, rect->right, rect->bottom};
  };
  EXPECT_EQ(area("0"), std::nullopt);
  EXPECT_EQ(area(id), (Area{100, 50, 400, 350}));
  EXPECT_EQ(area(id + ", 1"), (Area{104, 74, 396, 346}));
  EXPECT_EQ(area(std::to_string(window) + ", 2"), (Area{104, 74, 396, 346}));  // direct mode: by handle
  t.desktop->Get(window).minimized = true;
  EXPECT_EQ(area(id), std::nullopt);
  t.desktop->Close(window);
  EXPECT_EQ(area(id), std::nullopt);

  const WindowHandle other = t.Top(u"Other", u"X");
  EXPECT_EQ(hooks.windowOfId(t.engine, t.windows().HandleToId(other)), other);
  EXPECT_EQ(hooks.windowOfId(t.engine, 999), kNoWindow);

  (void)t.engine.Evaluate(u"LOCKHARD(TRUE)", t.engine.GlobalFrame);
  ASSERT_TRUE(t.input->InputBlocked());
  hooks.suspendInputLock(t.engine);
  EXPECT_FALSE(t.input->InputBlocked());
  // The console runner has no stop window to move.
  EXPECT_FALSE(hooks.hideStopWindow);
}

}  // namespace
}  // namespace kobu
