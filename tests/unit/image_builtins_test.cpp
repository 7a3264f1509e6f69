/*
 * Tests the screen-image built-ins CHKIMG, PEEKCOLOR and SAVEIMG through the engine's dispatcher
 * against a desktop held in memory. The fixture builds a 200 x 100 grey desktop whose pixel column
 * 0 lies at screen x = -50, stamps a 4 x 3 picture of distinct colours at four places, hands that
 * screen to the image extension and writes the picture as picture.BMP in a temporary folder. Each
 * test calls a built-in by name with argument text, then checks its result, the script's
 * variables, the global frame's image position and the host's messages.
 */
#include "automation/image_builtins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "automation/bmp_file.h"
#include "automation/image_state.h"
#include "automation/pixel_plane.h"
#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "test_files.h"
#include "test_host.h"

namespace kobu {
namespace {

namespace fs = std::filesystem;
using platform::Bitmap;
using platform::ScreenRect;
using testing::Utf8;

// A 32-bit screen held in memory; its desktop may start left of zero.
class FakeScreen final : public platform::ScreenPixels {
 public:
  // left is the screen x of pixel column 0, so screen x minus left gives the column.
  FakeScreen(Bitmap pixels, int left) : pixels_(std::move(pixels)), left_(left) {}
  // With left -50 and a 200 x 100 bitmap this is {-50, 0, 150, 100}, the right and bottom edges
  // being exclusive.
  ScreenRect VirtualDesktop() override { return {left_, 0, left_ + pixels_.width, pixels_.height}; }
  int Depth() override { return 32; }
  platform::Result<Bitmap> Capture(ScreenRect area) override {
    // Areas reaching past the desktop or having no width or height fail, so the built-ins must
    // clamp before capturing.
    if (area.left < left_ || area.right > left_ + pixels_.width || area.top < 0 || area.bottom > pixels_.height ||
        area.Width() <= 0 || area.Height() <= 0) {
      return KOBU_FAILURE("Capture", 0);
    }
    ++captures;
    Bitmap part = platform::MakeBitmap(area.Width(), area.Height(), 32);
    for (int y = 0; y < area.Height(); ++y) {
      // Converts the area's screen x to a byte offset: area.left -45 with left -50 starts at
      // column 5, byte 20 of the row.
      std::memcpy(part.Row(y), pixels_.Row(area.top + y) + 4 * (area.left - left_), 4 * area.Width());
    }
    return part;
  }
  platform::Result<std::uint32_t> ReadPixel(int x, int y) override {
    // Swaps the low and high bytes of the stored word: the picture's 0x102030 is answered as
    // 0x302010.
    const std::uint32_t rgb = automation::PixelColour(pixels_, x - left_, y);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
  }
  // No window can be found or printed here, so every image comes from Capture.
  platform::Result<ScreenRect> WindowArea(std::uintptr_t, bool) override { return KOBU_FAILURE("WindowArea", 0); }
  bool CanPrintWindows() override { return false; }
  platform::Result<Bitmap> PrintWindow(std::uintptr_t, bool, int, int, int, int) override {
    return KOBU_FAILURE("PrintWindow", 0);
  }
  int captures = 0;

 private:
  Bitmap pixels_;
  int left_;
};

// Stores the colour word in the row's byte order at column x; only 32-bit bitmaps have 4 bytes per
// pixel.
void Paint(Bitmap& bitmap, int x, int y, std::uint32_t rgb) { std::memcpy(bitmap.Row(y) + 4 * x, &rgb, 4); }

// A 4 x 3 picture of distinct colours.
Bitmap Picture() {
  Bitmap picture = platform::MakeBitmap(4, 3, 32);
  for (int y = 0; y < 3; ++y) {
    // Pixel indices 1 to 12 times 0x102030 give twelve different colours, the largest 0xC18240,
    // all below the grey 0x404040's pattern and within 24 bits.
    for (int x = 0; x < 4; ++x) Paint(picture, x, y, 0x102030u * (1 + x + 4 * y));
  }
  return picture;
}

class ImageBuiltinsTest : public ::testing::Test {
 protected:
  ImageBuiltinsTest() : engine(host, Language::English) {
    // The image rows are added to the installed table so LookupBuiltin finds CHKIMG and the rest.
    InstallBuiltinLibrary(engine).Provide(ImageBuiltinRows());
    Bitmap desktop = platform::MakeBitmap(200, 100, 32);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) Paint(desktop, x, y, 0x404040);
    }
    const Bitmap picture = Picture();
    // Columns 196 to 199 and rows 97 to 99 make the last copy touch both the right and the bottom
    // edge.
    for (const int x : {10, 60, 196}) Place(desktop, picture, x, 97);  // three in the bottom row, one at the edge
    Place(desktop, picture, 30, 20);
    auto fake = std::make_unique<FakeScreen>(desktop, -50);
    screen = fake.get();
    // The engine owns the screen from here; screen stays usable only while engine lives.
    engine.AttachExtension(std::make_unique<ImageState>(std::move(fake)));
    // Tests pass "picture" or "picture.png" and expect this file to be the one read.
    testing::WriteBytes(folder / "picture.BMP", AsText(automation::WriteBmp(picture)));
  }
  ~ImageBuiltinsTest() override { engine.EndRun(); }

  // Copies without bounds checks; callers keep the picture inside the desktop.
  static void Place(Bitmap& desktop, const Bitmap& picture, int x, int y) {
    for (int row = 0; row < picture.height; ++row) {
      std::memcpy(desktop.Row(y + row) + 4 * x, picture.Row(row), 4 * picture.width);
    }
  }
  static std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
  std::u16string Quoted(const char* name) { return u"\"" + (folder / name).u16string() + u"\""; }

  ScriptValue Call(std::u16string_view name, std::u16string_view arguments) {
    ScriptValue result = ScriptValue::Int32(0);
    DispatchBuiltin(engine, LookupBuiltin(name), arguments, engine.GlobalFrame, result);
    return result;
  }
  std::string Value(std::u16string_view expression) {
    return Utf8(ValueToText(engine.Evaluate(expression, engine.GlobalFrame)));
  }
  // The message's first line (the script line follows it).
  std::string LastError() const {
    // With no '\r' find gives npos and the whole text is kept.
    return host.messages.empty() ? std::string()
                                 : host.messages.back().text.substr(0, host.messages.back().text.find('\r'));
  }

  testing::TempFolder temp;
  fs::path folder = temp.path();
  testing::TestHost host;
  TUScript engine;
  FakeScreen* screen = nullptr;
};

TEST_F(ImageBuiltinsTest, FindsEveryCopyInScanOrderAndReportsScreenPositions) {
  // The desktop starts at x = -50: positions on screen are pixel columns - 50.
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture.png") + u", 0, 0, 0, 0, 0, -1"))), "4");
  // Hits come in scan order: the copy in row 20 before the three in row 97, left to right.
  EXPECT_EQ(Value(u"ALL_IMG_X[0]") + "," + Value(u"ALL_IMG_Y[0]"), "30,20");
  EXPECT_EQ(Value(u"ALL_IMG_X[1]") + " " + Value(u"ALL_IMG_X[2]") + " " + Value(u"ALL_IMG_X[3]"), "10 60 196");
  // The global frame keeps the last hit in screen coordinates: column 196 minus 50.
  EXPECT_EQ(engine.GlobalFrame.imageX, 196 - 50);
  EXPECT_EQ(engine.GlobalFrame.imageY, 97);
  // The second hit, searched for in a part of the screen.
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture") + u", 0, -45, 15, 149, 99, 2"))), "1");
  EXPECT_EQ(engine.GlobalFrame.imageX, 10 - 50);
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture") + u", 0, -45, 15, 149, 99, 5"))), "0");
  EXPECT_TRUE(host.messages.empty()) << LastError();
}

TEST_F(ImageBuiltinsTest, GivesPositionsFromTheMouseOrigin) {
  // The origin window spans columns 10 to 110 and rows 10 to 60, and hit positions become relative
  // to its top-left corner: column 30 gives 30 - 50 + 40 = 20.
  ImageStateOf(engine).hooks.mouseOriginArea = [](TUScript&) {
    return std::optional<ScreenRect>(ScreenRect{-40, 10, 60, 60});
  };
  // Within the origin window only the copy at (30, 20) lies whole.
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture") + u", 0, 0, 0, 0, 0, -1"))), "1");
  EXPECT_EQ(engine.GlobalFrame.imageX, 30 - 50 + 40);
  EXPECT_EQ(engine.GlobalFrame.imageY, 20 - 10);
}

TEST_F(ImageBuiltinsTest, BadInputGetsItsMessageOrResult) {
  testing::WriteBytes(folder / "text.BMP", "this is no bitmap");
  std::string truncated = AsText(automation::WriteBmp(Picture()));
  truncated.resize(30);
  testing::WriteBytes(folder / "short.BMP", truncated);
  Bitmap tall = platform::MakeBitmap(1, 1026, 24);
  testing::WriteBytes(folder / "tall.BMP", AsText(automation::WriteBmp(tall)));
  Bitmap wide = platform::MakeBitmap(300, 2, 24);
  testing::WriteBytes(folder / "wide.BMP", AsText(automation::WriteBmp(wide)));
  const std::string notBitmap = "CHKIMG: It is not BMP, or resource cannot be acquired";
  const struct {
    const char* arguments;
    std::string error;  // "" for none
    std::string result;
  } cases[] = {
      {"text.bmp\"", notBitmap, "0"},
      {"short\"", notBitmap, "0"},
      {"tall\"", notBitmap, "0"},
      {"missing.bmp\"", "Not Found: " + Utf8((folder / "missing.BMP").u16string()), "0"},
      {"picture\", 0, 0, 0, 0, 0, 1, 16777215", "CHKIMG: Value of the 8 argument is wrong", "0"},
      {"wide\"", "", "0"},                                    // larger than the area: FALSE
      {"picture\", 0, -9000, -9000, -8000, -8000", "", "0"},  // clamped into the desktop's corner
      {"picture\", 0, 140, 0, 9000, 0", "", "1"},             // clamped to the right edge: the copy there
  };
  for (const auto& c : cases) {
    host.messages.clear();
    engine.RunFailed = false;
    // The quote opened here is closed inside each case's text, after the file name.
    const std::u16string arguments = u"\"" + (folder / "").u16string() + platform::Utf8ToWide(c.arguments);
    const std::string result = Utf8(ValueToText(Call(u"CHKIMG", arguments)));
    EXPECT_EQ(LastError(), c.error) << c.arguments;
    if (c.error.empty()) {
      EXPECT_EQ(result, c.result) << c.arguments;
    }
  }
}

TEST_F(ImageBuiltinsTest, StopsAtTheHitLimit) {
  Bitmap grey = platform::MakeBitmap(1, 1, 24);
  // A 1 x 1 pixel of the desktop's grey matches nearly all 20 000 pixels, well over the 4096 hit
  // limit.
  grey.bytes = {0x40, 0x40, 0x40, 0};
  testing::WriteBytes(folder / "grey.BMP", AsText(automation::WriteBmp(grey)));
  Call(u"CHKIMG", Quoted("grey") + u", 0, 0, 0, 0, 0, -1");
  EXPECT_EQ(LastError(), "CHKIMG: Number of Hit exceeded maximum value:4096");
}

TEST_F(ImageBuiltinsTest, ReadsAChangedFileAgain) {
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture")))), "1");
  Bitmap other = Picture();
  Paint(other, 0, 0, 0xABCDEF);  // nowhere on screen
  testing::WriteBytes(folder / "picture.BMP", AsText(automation::WriteBmp(other)));
  // Moves the rewritten file's time 5 seconds later so it differs from the time the file had at
  // the first read.
  fs::last_write_time(folder / "picture.BMP", fs::last_write_time(folder / "picture.BMP") + std::chrono::seconds(5));
  EXPECT_EQ(Utf8(ValueToText(Call(u"CHKIMG", Quoted("picture")))), "0");
  // -999999 is what the frame holds after a search that found nothing.
  EXPECT_EQ(engine.GlobalFrame.imageX, -999999);
}

TEST_F(ImageBuiltinsTest, PeekColorReadsThePixelOrMinusOneOffTheDesktop) {
  // Screen x -50 is column 0, plain grey; -20, 20 is column 30, the first pixel of the copy in row
  // 20.
  EXPECT_EQ(Utf8(ValueToText(Call(u"PEEKCOLOR", u"-50, 0"))), std::to_string(0x404040));
  // The picture's first pixel 0x102030 (red 0x10, green 0x20, blue 0x30) as 0x00BBGGRR.
  EXPECT_EQ(Utf8(ValueToText(Call(u"PEEKCOLOR", u"-20, 20"))), std::to_string(0x302010));
  // -51 lies left of the desktop and 150 on its exclusive right edge, both off it.
  EXPECT_EQ(Utf8(ValueToText(Call(u"PEEKCOLOR", u"-51, 0"))), "-1");
  EXPECT_EQ(Utf8(ValueToText(Call(u"PEEKCOLOR", u"150, 0"))), "-1");
}

TEST_F(ImageBuiltinsTest, SavedAreasReadBackAndNamesFollowTheFormat) {
  // The name ending in a dot gets .bmp; the 4 x 3 area at -20, 20 is exactly one copy of the
  // picture, saved at 24 bits.
  Call(u"SAVEIMG", Quoted("area.") + u", 0, -20, 20, 4, 3");
  const auto saved = automation::ReadBmp(
      std::span(reinterpret_cast<const std::uint8_t*>(testing::ReadBytes(folder / "area.bmp").data()),
                testing::ReadBytes(folder / "area.bmp").size()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->bits_per_pixel, 24);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(automation::PixelColour(*saved, x, y), 0x102030u * (1 + x + 4 * y));
  }
  // The extra arguments 0, 80 write a JPEG named shot.png.jpg; only its FF D8 FF start marker is
  // checked, and only where JPEG output is expected.
  Call(u"SAVEIMG", Quoted("shot.png") + u", 0, 0, 0, 10, 10, 0, 80");
  const std::string jpeg = testing::ReadBytes(folder / "shot.png.jpg");
#if !defined(_WIN32) || defined(KOBU_EXPECT_JPEG)
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
#endif
  // -8 asks for 8 bits per pixel, which a BMP stores at byte 28: the 14-byte file header plus
  // offset 14 of the info header.
  Call(u"SAVEIMG", Quoted("small.BMP") + u", 0, 0, 0, 0, 0, 0, -8");
  const std::string small = testing::ReadBytes(folder / "small.BMP");
  ASSERT_GE(small.size(), 30u);
  EXPECT_EQ(small[28], 8);  // bits per pixel
  host.messages.clear();
  // An area at 5000, 5000 lies off the desktop, so the capture fails and the message names
  // nowhere.bmp.
  Call(u"SAVEIMG", Quoted("nowhere") + u", 0, 5000, 5000, 10, 10");
  EXPECT_EQ(LastError(), "SAVEIMG: File couldn't be saved. " + Utf8((folder / "nowhere.bmp").u16string()));
}

}  // namespace
}  // namespace kobu
