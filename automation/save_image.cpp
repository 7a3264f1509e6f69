// SAVEIMG: a screen area or a window saved as a bitmap or JPEG file.

#include <optional>
#include <string>

#include "automation/bitmap_depth.h"
#include "automation/bmp_file.h"
#include "automation/image_builtins.h"
#include "automation/image_file_names.h"
#include "automation/image_state.h"
#include "automation/jpeg_file.h"
#include "platform/files.h"

namespace kobu {
namespace {

using platform::ScreenRect;

// A file still open in a viewer or being scanned is tried again for about two
// seconds.
constexpr int kSaveAttempts = 21;

enum class CaptureMode { WindowByScreen = 0, ClientByScreen = 1, WindowPrinted = 2, ClientPrinted = 3 };

// A part of `outer` starting at (x, y) inside it; a width or height of 0 runs
// to its right or bottom edge.
ScreenRect PartOf(const ScreenRect& outer, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  const int left = static_cast<int>(outer.left + x), top = static_cast<int>(outer.top + y);
  return {left, top, width > 0 ? static_cast<int>(left + width) : outer.right,
          height > 0 ? static_cast<int>(top + height) : outer.bottom};
}

int SavedDepth(std::int64_t format) {
  switch (format) {
    case -32:
      return 32;
    case -16:
      return 16;
    case -8:
      return 8;
    case -4:
      return 4;
    case -1:
      return 1;
    default:
      return 24;
  }
}

platform::Result<platform::Bitmap> CaptureWindow(TUScript& engine, ImageState& state, const BuiltinArgs& args,
                                                 std::uintptr_t window) {
  engine.PumpMessages(2);
  std::int64_t mode = args.Integers[6];
  if (mode < 0 || mode > 3) mode = 0;
  if (mode >= 2 && !state.screen().CanPrintWindows()) mode -= 2;
  const bool client =
      mode == static_cast<int>(CaptureMode::ClientByScreen) || mode == static_cast<int>(CaptureMode::ClientPrinted);
  if (mode < 2 && state.hooks.bringToFront) state.hooks.bringToFront(engine, window);
  const platform::Result<ScreenRect> outer = state.screen().WindowArea(window, client);
  if (!outer) return outer.failure();
  const ScreenRect part = PartOf(outer.value(), args.Integers[2], args.Integers[3], args.Integers[4], args.Integers[5]);
  StopWindowAside aside(engine, state);
  engine.PumpMessages(2);
  if (mode < 2) return state.screen().Capture(part);
  return state.screen().PrintWindow(window, client, static_cast<int>(args.Integers[2]),
                                    static_cast<int>(args.Integers[3]), part.Width(), part.Height());
}

}  // namespace

void SaveImageBuiltin(BuiltinCall& call) {
  TUScript& engine = call.engine;
  ImageState& state = ImageStateOf(engine);
  const BuiltinArgs& args = call.args;
  std::optional<platform::Result<platform::Bitmap>> picture;
  if (args.Integers[1] > 0) {
    const std::uintptr_t window = state.hooks.windowOfId ? state.hooks.windowOfId(engine, args.Integers[1]) : 0;
    if (window == 0) return;  // no such window: nothing to save
    picture.emplace(CaptureWindow(engine, state, args, window));
  } else {
    const platform::ScreenRect desktop = state.screen().VirtualDesktop();
    const platform::ScreenRect origin{0, 0, desktop.right, desktop.bottom};
    StopWindowAside aside(engine, state);
    engine.PumpMessages(2);
    picture.emplace(
        state.screen().Capture(PartOf(origin, args.Integers[2], args.Integers[3], args.Integers[4], args.Integers[5])));
  }
  const std::int64_t format = args.Integers[7];
  const bool jpeg = format >= 1 && format <= 100;
  const std::u16string file = SavedImageFileName(args.Texts[0], jpeg);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (picture->ok()) {
    if (jpeg) {
      bytes = automation::WriteJpeg(picture->value(), static_cast<int>(format));
    } else {
      bytes = automation::WriteBmp(automation::ConvertDepth(picture->value(), SavedDepth(format)));
    }
  }
  for (int attempt = 1; bytes && attempt <= kSaveAttempts; ++attempt) {
    if (platform::ReplaceFileContent(file,
                                     std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      return;
    }
    if (engine.RunFailed || engine.StopLevel != 0) break;
    engine.PumpMessages(2);
    engine.Sleep(100);
  }
  // A capture that failed (an area off the desktop, a window that went away)
  // is a file not saved too, never a silent success.
  engine.ReportError(std::u16string(engine.Msg(MsgId::ImageSaveFailed)) + file, &call.frame);
}

}  // namespace kobu
