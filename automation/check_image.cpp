// CHKIMG: looks for an image file on the screen.

#include <algorithm>
#include <exception>
#include <string>

#include "automation/image_builtins.h"
#include "automation/image_file_names.h"
#include "automation/image_scan.h"
#include "automation/image_state.h"
#include "automation/pixel_plane.h"
#include "builtins/dispatch.h"
#include "platform/files.h"

namespace kobu {
namespace {

using platform::ScreenRect;

// Search areas and images taller than these are refused (as resources that
// cannot be had): rows are counted, not pixels, as the scan keeps a pointer
// per row.
constexpr int kMaxAreaRows = 4097;
constexpr int kMaxImageRows = 1025;
// Written as the frame's image position before the search, so a call that finds nothing or fails
// leaves this marker and not an earlier hit.
constexpr std::int32_t kNoPosition = -999999;

// The rectangle to capture, plus the origin that hit positions are shifted back by so the script
// sees MOUSEORG-relative coordinates (zero without an origin).
struct SearchArea {
  ScreenRect rect;  // on screen, right and bottom exclusive
  int originX = 0;  // the MOUSEORG origin the results are given in
  int originY = 0;
};

SearchArea ComputeArea(TUScript& engine, ImageState& state, const BuiltinArgs& args) {
  std::int64_t x1 = args.Integers[2], y1 = args.Integers[3], x2 = args.Integers[4], y2 = args.Integers[5];
  const ScreenRect desktop = state.screen().VirtualDesktop();
  SearchArea area;
  const std::optional<ScreenRect> origin =
      state.hooks.mouseOriginArea ? state.hooks.mouseOriginArea(engine) : std::nullopt;
  if (origin) {
    if (x1 == 0 && x2 == 0) x2 = origin->Width();
    if (y1 == 0 && y2 == 0) y2 = origin->Height();
    x1 += origin->left;
    x2 += origin->left;
    y1 += origin->top;
    y2 += origin->top;
    area.originX = origin->left;
    area.originY = origin->top;
  } else {
    // All zeros is the whole desktop, including monitors left of or above
    // the primary one.
    if (x1 == 0 && x2 == 0) {
      x1 = desktop.left;
      x2 = desktop.right - 1;
    }
    if (y1 == 0 && y2 == 0) {
      y1 = desktop.top;
      y2 = desktop.bottom - 1;
    }
  }
  // The corners are pixels of the area, both included.
  auto clampX = [&](std::int64_t x) { return std::clamp<std::int64_t>(x, desktop.left, desktop.right - 1); };
  auto clampY = [&](std::int64_t y) { return std::clamp<std::int64_t>(y, desktop.top, desktop.bottom - 1); };
  // Clamping comes after the origin shift, so an area reaching past the desktop is cut to it;
  // 64-bit values keep the shift itself from overflowing.
  x1 = clampX(x1);
  x2 = clampX(x2);
  y1 = clampY(y1);
  y2 = clampY(y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The inclusive corners become an exclusive right and bottom: x1 = 10, x2 = 19 gives a rect 10
  // pixels wide.
  area.rect = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2) + 1, static_cast<int>(y2) + 1};
  return area;
}

class CheckImage {
 public:
  explicit CheckImage(BuiltinCall& call) : call_(call), engine_(call.engine), state_(ImageStateOf(call.engine)) {}

  void Run() {
    const BuiltinArgs& args = call_.args;
    // Argument 7 is the colour mask; 0xFFFFFF or more is refused before anything is captured.
    if (args.Integers[7] >= 0xFFFFFF) {
      engine_.ReportError(engine_.Msg(MsgId::ImageMaskWrong), &call_.frame);
      return;
    }
    engine_.Sleep(4);
    engine_.PumpMessages(4);
    // Argument 6 is the count wanted; 0 becomes 1, and a negative count makes the result the
    // number of hits instead of a boolean.
    int wanted = args.ArgCount >= 7 ? Int32Argument(args, 6) : 1;
    if (wanted == 0) wanted = 1;
    const int transparency = Int32Argument(args, 1);
    // Results are reset before any early return, so a failed call leaves no hits from an earlier
    // one.
    call_.frame.imageX = kNoPosition;
    call_.frame.imageY = kNoPosition;
    ResetResultArray(engine_, ResultArray::AllImgX);
    ResetResultArray(engine_, ResultArray::AllImgY);
    call_.result = ScriptValue::Bool(false);

    // The stop window is put aside so the capture does not show it; it is restored before the scan
    // and in Fail.
    StopWindowAside aside(engine_, state_);
    const SearchArea area = ComputeArea(engine_, state_, args);
    platform::Result<platform::Bitmap> screen = state_.screen().Capture(area.rect);
    const std::u16string file = BitmapFileName(args.Texts[0]);
    if (!platform::FileExists(file)) {
      Fail(aside, std::u16string(engine_.Msg(MsgId::ImageNotFound)) + file);
      return;
    }
    const platform::Bitmap* image = state_.cache().Get(file);
    // Only checked after the existence test, so a missing file gets its own message naming it; the
    // row limits are refused here as well.
    if (!screen || !image || area.rect.Height() > kMaxAreaRows || image->height > kMaxImageRows) {
      Fail(aside, std::u16string(engine_.Msg(MsgId::ImageNotBitmap)));
      return;
    }
    const bool paletteMode = transparency == -1;
    const automation::AlignedPlanes planes =
        automation::AlignDepths(screen.value(), *image, state_.screen().Depth(), paletteMode);
    aside.Restore();
    // In palette mode (transparency -1) a 1 x 1 image counts as found at 0,0 without scanning.
    if (paletteMode && image->width == 1 && image->height == 1) {
      call_.result = ScriptValue::Bool(true);
      call_.frame.imageX = 0;
      call_.frame.imageY = 0;
      return;
    }
    automation::ScanOutcome outcome;
    try {
      outcome = automation::ScanForImage(planes.area, planes.image,
                                         {transparency, static_cast<std::int32_t>(args.Integers[7])}, wanted);
    } catch (const std::exception&) {  // out of memory for the list of hits
      engine_.ReportError(engine_.Msg(MsgId::ImageUnknownError), &call_.frame);
      return;
    }
    // More hits than kMaxImageHits is reported as an error, not as a shortened list.
    if (outcome.too_many) {
      engine_.ReportError(
          FramedMessage(engine_, MsgId::ImageTooManyHitsPrefix, std::u16string(u"4096"), MsgId::ImageTooManyHitsSuffix),
          &call_.frame);
      return;
    }
    for (const automation::ImageHit& hit : outcome.all) {
      AppendResultArray(engine_, ResultArray::AllImgX, ScriptValue::Int32(hit.x));
      AppendResultArray(engine_, ResultArray::AllImgY, ScriptValue::Int32(hit.y));
    }
    if (outcome.hits > 0) {
      // The last hit is converted to script coordinates: hit x 5 in an area starting at screen x
      // 110 with origin 100 gives 15.
      call_.frame.imageX = outcome.last.x + area.rect.left - area.originX;
      call_.frame.imageY = outcome.last.y + area.rect.top - area.originY;
    }
    // With wanted > 0, TRUE when at least that many hits were found; with a negative wanted, the
    // hit count itself.
    call_.result = wanted > 0 ? ScriptValue::Bool(outcome.hits >= wanted)
                              : ScriptValue::Int32(static_cast<std::int32_t>(outcome.hits));
  }

 private:
  // The user gets the input back and sees the stop window before the error.
  void Fail(StopWindowAside& aside, const std::u16string& message) {
    if (state_.hooks.suspendInputLock) state_.hooks.suspendInputLock(engine_);
    aside.Restore();
    engine_.ReportError(message, &call_.frame);
  }

  BuiltinCall& call_;
  TUScript& engine_;
  ImageState& state_;
};

}  // namespace

void CheckImageBuiltin(BuiltinCall& call) {
  static_assert(automation::kMaxImageHits == 4096, "the message names the limit");
  CheckImage(call).Run();
}

}  // namespace kobu
