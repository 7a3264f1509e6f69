/*
 * Tests the builtin library's named constants. NumericConstant and TextConstant look up names on
 * an engine that has the builtin library installed, and return kConstantNotFound or empty text for
 * names that are not constants. Some numbers come from prefix-grouped tables, some are built from
 * the name itself (VK_ plus one character, SLCT_ plus a bit number), and some are read from engine
 * or system state: the COM error flag, the version, the screen and folders. Further tests check
 * that evaluated expressions see the same constants and that, on Windows, key names carry the
 * platform's values.
 */
#include "builtins/constants.h"

#include <gtest/gtest.h>

#include <string>

#include "builtins/constant_tables.h"
#include "builtins/library.h"
#include "engine/engine.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "test_host.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kobu {
namespace {

using testing::Utf8;

class ConstantsTest : public ::testing::Test {
 protected:
  // The library is installed in the constructor, so every test sees its constants.
  ConstantsTest() : engine(host, Language::English) { InstallBuiltinLibrary(engine); }
  // Number returns a double so large and negative values such as -2147483648 compare exactly.
  double Number(std::u16string_view name) { return NumericConstant(engine, name); }
  std::string Text(std::u16string_view name) { return Utf8(TextConstant(engine, name)); }

  testing::TestHost host;
  TUScript engine;
};

TEST_F(ConstantsTest, NamedNumbers) {
  const struct {
    std::u16string_view name;
    double value;
  } cases[] = {
      // without an underscore
      {u"CLICK", 0},
      {u"DOWN", 1},
      {u"UP", 2},
      {u"RIGHT", 1},
      {u"WHEEL", 9},
      {u"CLOSE2", 3},
      {u"NOTOPMOST", 10},
      // one or two from each group, and the rows that are easy to get wrong
      {u"F_READ", 2},
      {u"F_EXCLUSIVE", 512},
      {u"F_INSERT", -1},
      {u"F_LINECOUNT", -1},
      {u"F_ALLTEXT", -2},
      {u"P_FORCE", 8},
      {u"P_KOBU_REEXEC", 16384},
      {u"ST_X", 1},
      {u"ST_WIN64", 18},
      {u"SC_LOWERCASE", 256},
      {u"SC_FULLWIDTH", 8388608},
      {u"OS_WIN64", 1},
      {u"OS_PLATFORM", 5},
      {u"BTN_OK", 1},
      {u"BTN_IGNORE", 64},
      {u"CLK_LSTVEW", 32},
      {u"CLK_LISTVEW", 32},
      {u"CLK_CONTINUE", 16777216},
      {u"CLK_ACC2", 134250496},
      {u"CHK_BTN", 268435457},
      {u"CHK_LISTVEW", 268435488},
      {u"STR_EDIT", 0},
      {u"STR_ACC_STATIC", 4},
      {u"ITM_BACK", 512},
      {u"ITM_ACCTXT", 8388608},
      {u"TGL_NUMLOCK", 10000},
      {u"TGL_IME", 10004},
      {u"FOM_NOICON", 1},
      {u"FOM_NOCAPTION", 512},
      {u"ACC_ACCAPI", 0},
      {u"ACC_BACK", 512},
      {u"CUR_APPSTARTING", 1},
      {u"CUR_WAIT", 16},
      {u"IMG_MSK_BGR1", 65793},
      {u"IMG_MSK_BGR3", 460551},
      {u"IMG_MSK_BGR6", 4144959},
      {u"IMG_MSK_B8", 16711680},
      {u"IMG_MSK_G8", 65280},
      {u"IMG_MSK_R8", 255},
      {u"IMG_MSK_G1", 256},
      {u"VAR_EMPTY", 0},
      {u"VAR_BYTE", 17},
      {u"VAR_ARRAY", 8192},
      {u"GET_SLIDER", -10000000},
      {u"ERR_VALUE", -999999},
      {u"CODE_ANSI", 1},
      {u"CODE_BYTEARRAYW", 5},
      {u"HASH_KEY", 101},
      {u"HASH_REMOVEALL", 901},
      {u"HASH_SORT", 8192},
      {u"CALC_ADD", 1},
      {u"CALC_AVR", 4},
      {u"SLCT_BTN", 1},
      {u"SLCT_NUM", 128},
      // keys: Windows names, the script's own aliases, and VK_ plus one character
      {u"VK_RETURN", 13},
      {u"VK_ENTER", 13},
      {u"VK_RENTER", 901},
      {u"VK_RRETURN", 901},
      {u"VK_START", 92},
      {u"VK_WIN", 91},
      {u"VK_RCONTROL", 163},
      {u"VK_ESC", 27},
      {u"VK_F12", 123},
      {u"VK_NUMPAD9", 105},
      {u"VK_OEM_BACKTAB", 245},
      {u"VK_A", 65},
      {u"VK_Z", 90},
      {u"VK_0", 48},
      {u"VK_9", 57},
      // SLCT_n: the n-th bit
      {u"SLCT_1", 1},
      {u"SLCT_3", 4},
      {u"SLCT_5", 16},
      {u"SLCT_32", -2147483648.0},
      {u"SLCT_33", 1},
  };
  // SLCT_n sets bit n - 1: SLCT_3 is 1 << 2 = 4. SLCT_32 sets bit 31, which as a signed 32-bit
  // value is -2147483648, and SLCT_33 wraps back to 1. VK_ plus one uppercase letter or digit
  // gives that character's code, so VK_A is 65.
  for (const auto& c : cases) EXPECT_EQ(Number(c.name), c.value) << Utf8(c.name);
}

TEST_F(ConstantsTest, NamesThatAreNotConstants) {
  // Bare prefixes, lowercase names, a trailing space, SLCT_ without a number, a table row past its
  // end, and text-only or unrelated names all give kConstantNotFound.
  const std::u16string_view names[] = {
      u"",     u"F",         u"F_",      u"G_",          u"ST_",        u"VK_",   u"VK_a",
      u"VK_!", u"VK_AB",     u"f_read",  u"F_READ ",     u"HASH",       u"SLCT_", u"SLCT_X",
      u"NOPE", u"G_TIME_YY", u"G_IMG_X", u"GET_WIN_DIR", u"EMPTYPARAM", u"TRUE",  u"IMG_MSK_BGR7",
  };
  for (std::u16string_view name : names) EXPECT_EQ(Number(name), kConstantNotFound) << Utf8(name);
}

TEST_F(ConstantsTest, EveryTableNameCarriesItsGroupsPrefix) {
  int count = 0;
  // Every row of every table must round-trip through NumericConstant with its table value.
  for (const ConstantGroup& group : NumericConstantGroups()) {
    for (const NamedNumber& entry : group.names) {
      EXPECT_EQ(Number(entry.name), entry.value) << Utf8(entry.name);
      ++count;
    }
  }
  // A count above 300 shows the groups are neither empty nor cut short.
  EXPECT_GT(count, 300);
}

TEST_F(ConstantsTest, ComputedNumbers) {
  // COM_ERR_FLG is read at lookup time, so it follows ComErrorFlag from 0 to 1.
  EXPECT_EQ(Number(u"COM_ERR_FLG"), 0);
  engine.ComErrorFlag = true;
  EXPECT_EQ(Number(u"COM_ERR_FLG"), 1);
  // GET_KOBU_VER is the product version text run through VersionNumber, and it must be positive.
  EXPECT_EQ(Number(u"GET_KOBU_VER"), VersionNumber(ProductVersionText()));
  EXPECT_GT(Number(u"GET_KOBU_VER"), 0);
#ifdef _WIN32
  EXPECT_EQ(Number(u"G_SCREEN_W"), GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_GT(Number(u"G_SCREEN_C"), 0);
#else
  // Off Windows, the screen is a fixed 1024 by 768 with 32 colour bits, and the mouse sits at 0,
  // 0.
  EXPECT_EQ(Number(u"G_SCREEN_W"), 1024);
  EXPECT_EQ(Number(u"G_SCREEN_H"), 768);
  EXPECT_EQ(Number(u"G_SCREEN_C"), 32);
  EXPECT_EQ(Number(u"G_MOUSE_X"), 0);
  EXPECT_EQ(Number(u"G_MOUSE_Y"), 0);
#endif
}

TEST_F(ConstantsTest, VersionTextBecomesANumber) {
  const struct {
    std::u16string_view text;
    double value;
  } cases[] = {
      {u"1.40", 1.4}, {u"1.40B", 1.402}, {u"1.40b", 1.402}, {u"2.1I", 2.19},
      {u"ABC", 123},  {u"1.4J", 0},      {u"", 0},          {u"1.2.3", 0},
  };
  // Expected values: "1.40" is 1.4, a trailing B in either case gives 1.402, 2.1I gives 2.19 and
  // ABC gives 123, while 1.4J, empty text and two dots all give 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VersionNumber(c.text), c.value) << Utf8(c.text);
}

TEST_F(ConstantsTest, TextConstants) {
  const struct {
    std::u16string_view name;
    const char* text;
  } cases[] = {
      {u"GET_ACTIVE_WIN", "GET_ACTIVE_WIN"},
      {u"GET_FROMPOINT_WIN", "GET_FROMPOINT_WIN"},
      {u"GET_FROMPOINT_OBJ", "__GET_FROMPOINT_OBJ__"},
      {u"GET_LOGPRINT_WIN", "__GET_LOGPRINT_WIN__"},
      {u"GET_STOPFORM_WIN", "__GET_STOPFORM_WIN__"},
      {u"GET_THISKOBU_WIN", "__GET_THISKOBU_WIN__"},
      {u"GET_FUKIDASI_WIN", "__GET_FUKIDASI_WIN__"},
      {u"GET_FORM_WIN", "__GET_FORM_WIN__"},
      {u"GET_MENU_HND", "GET_MENU_HND"},
      {u"GET_SYSMENU_HND", "GET_SYSMENU_HND"},
      {u"EMPTYPARAM", "__EMPTYPARAM__"},
      {u"GET_NOPE", ""},
      {u"ACTIVE_WIN", ""},
      {u"get_active_win", ""},
      {u"F_READ", ""},
  };
  // Some names return themselves and others come back wrapped in double underscores. Unknown GET_
  // names, names without GET_, lowercase names and numeric constants give empty text.
  for (const auto& c : cases) EXPECT_EQ(Text(c.name), c.text) << Utf8(c.name);
}

TEST_F(ConstantsTest, FoldersAndProgramName) {
  // Folder constants follow the platform's current directory and AppDataFolder(false) at the time
  // of lookup.
  EXPECT_EQ(Text(u"GET_CUR_DIR"), Utf8(platform::CurrentDirectory()));
  EXPECT_EQ(Text(u"GET_APPDATA_DIR"), Utf8(platform::AppDataFolder(false)));
  EXPECT_FALSE(Text(u"GET_WIN_DIR").empty());
  EXPECT_FALSE(Text(u"GET_SYS_DIR").empty());

  // With ProgramPath set, GET_KOBU_DIR is its folder with a trailing backslash. Once ProgramPath
  // is cleared, the constant still gives a non-empty folder ending in a separator.
  engine.ProgramPath = u"C:\\tools\\kobu\\kobu.exe";
  EXPECT_EQ(Text(u"GET_KOBU_DIR"), "C:\\tools\\kobu\\");
  engine.ProgramPath.clear();
  const std::string ownFolder = Text(u"GET_KOBU_DIR");
  ASSERT_FALSE(ownFolder.empty());
  EXPECT_TRUE(ownFolder.back() == '/' || ownFolder.back() == '\\');

  // GET_KOBU_NAME is ApplicationTitle, with ".EXE" appended when RunsEmbeddedScript is set.
  engine.ApplicationTitle = u"kobu";
  EXPECT_EQ(Text(u"GET_KOBU_NAME"), "kobu");
  engine.RunsEmbeddedScript = true;
  EXPECT_EQ(Text(u"GET_KOBU_NAME"), "kobu.EXE");
}

// The engine reads the library's constants by name once it exists.
TEST_F(ConstantsTest, ExpressionsSeeTheConstants) {
  // VK_A (65) plus SLCT_3 (4) evaluates to 69, and a text constant evaluates to wide text.
  EXPECT_EQ(engine.Evaluate(u"VK_A + SLCT_3", engine.GlobalFrame).NumberValue(), 69);
  EXPECT_EQ(Utf8(engine.Evaluate(u"GET_FORM_WIN", engine.GlobalFrame).WideText()), "__GET_FORM_WIN__");
  EXPECT_FALSE(engine.RunFailed);
}

#ifdef _WIN32
// The names that Windows defines have Windows' values.
TEST_F(ConstantsTest, WindowsKeyNamesHaveWindowsValues) {
  const struct {
    std::u16string_view name;
    int value;
  } cases[] = {
      {u"VK_LBUTTON", VK_LBUTTON},
      {u"VK_RBUTTON", VK_RBUTTON},
      {u"VK_MBUTTON", VK_MBUTTON},
      {u"VK_BACK", VK_BACK},
      {u"VK_TAB", VK_TAB},
      {u"VK_CLEAR", VK_CLEAR},
      {u"VK_RETURN", VK_RETURN},
      {u"VK_SHIFT", VK_SHIFT},
      {u"VK_LSHIFT", VK_LSHIFT},
      {u"VK_RSHIFT", VK_RSHIFT},
      {u"VK_CONTROL", VK_CONTROL},
      {u"VK_MENU", VK_MENU},
      {u"VK_LMENU", VK_LMENU},
      {u"VK_RMENU", VK_RMENU},
      {u"VK_PAUSE", VK_PAUSE},
      {u"VK_CAPITAL", VK_CAPITAL},
      {u"VK_KANA", VK_KANA},
      {u"VK_FINAL", VK_FINAL},
      {u"VK_KANJI", VK_KANJI},
      {u"VK_CONVERT", VK_CONVERT},
      {u"VK_NONCONVERT", VK_NONCONVERT},
      {u"VK_ACCEPT", VK_ACCEPT},
      {u"VK_MODECHANGE", VK_MODECHANGE},
      {u"VK_ESCAPE", VK_ESCAPE},
      {u"VK_SPACE", VK_SPACE},
      {u"VK_PRIOR", VK_PRIOR},
      {u"VK_NEXT", VK_NEXT},
      {u"VK_END", VK_END},
      {u"VK_HOME", VK_HOME},
      {u"VK_LEFT", VK_LEFT},
      {u"VK_UP", VK_UP},
      {u"VK_RIGHT", VK_RIGHT},
      {u"VK_DOWN", VK_DOWN},
      {u"VK_SELECT", VK_SELECT},
      {u"VK_PRINT", VK_PRINT},
      {u"VK_EXECUTE", VK_EXECUTE},
      {u"VK_SNAPSHOT", VK_SNAPSHOT},
      {u"VK_INSERT", VK_INSERT},
      {u"VK_DELETE", VK_DELETE},
      {u"VK_HELP", VK_HELP},
      {u"VK_APPS", VK_APPS},
      {u"VK_NUMPAD0", VK_NUMPAD0},
      {u"VK_NUMPAD9", VK_NUMPAD9},
      {u"VK_MULTIPLY", VK_MULTIPLY},
      {u"VK_ADD", VK_ADD},
      {u"VK_SEPARATOR", VK_SEPARATOR},
      {u"VK_SUBTRACT", VK_SUBTRACT},
      {u"VK_DECIMAL", VK_DECIMAL},
      {u"VK_DIVIDE", VK_DIVIDE},
      {u"VK_F1", VK_F1},
      {u"VK_F12", VK_F12},
      {u"VK_NUMLOCK", VK_NUMLOCK},
      {u"VK_SCROLL", VK_SCROLL},
      {u"VK_PROCESSKEY", VK_PROCESSKEY},
      {u"VK_ATTN", VK_ATTN},
      {u"VK_CRSEL", VK_CRSEL},
      {u"VK_EXSEL", VK_EXSEL},
      {u"VK_EREOF", VK_EREOF},
      {u"VK_PLAY", VK_PLAY},
      {u"VK_ZOOM", VK_ZOOM},
      {u"VK_PA1", VK_PA1},
      {u"VK_OEM_CLEAR", VK_OEM_CLEAR},
      {u"VK_SLEEP", VK_SLEEP},
      {u"VK_BROWSER_BACK", VK_BROWSER_BACK},
      {u"VK_BROWSER_FORWARD", VK_BROWSER_FORWARD},
      {u"VK_BROWSER_REFRESH", VK_BROWSER_REFRESH},
      {u"VK_BROWSER_STOP", VK_BROWSER_STOP},
      {u"VK_BROWSER_SEARCH", VK_BROWSER_SEARCH},
      {u"VK_BROWSER_FAVORITES", VK_BROWSER_FAVORITES},
      {u"VK_BROWSER_HOME", VK_BROWSER_HOME},
      {u"VK_VOLUME_MUTE", VK_VOLUME_MUTE},
      {u"VK_VOLUME_DOWN", VK_VOLUME_DOWN},
      {u"VK_VOLUME_UP", VK_VOLUME_UP},
      {u"VK_MEDIA_NEXT_TRACK", VK_MEDIA_NEXT_TRACK},
      {u"VK_MEDIA_PREV_TRACK", VK_MEDIA_PREV_TRACK},
      {u"VK_MEDIA_STOP", VK_MEDIA_STOP},
      {u"VK_MEDIA_PLAY_PAUSE", VK_MEDIA_PLAY_PAUSE},
      {u"VK_LAUNCH_MAIL", VK_LAUNCH_MAIL},
      {u"VK_LAUNCH_MEDIA_SELECT", VK_LAUNCH_MEDIA_SELECT},
      {u"VK_LAUNCH_APP1", VK_LAUNCH_APP1},
      {u"VK_LAUNCH_APP2", VK_LAUNCH_APP2},
      {u"VK_OEM_1", VK_OEM_1},
      {u"VK_OEM_PLUS", VK_OEM_PLUS},
      {u"VK_OEM_COMMA", VK_OEM_COMMA},
      {u"VK_OEM_MINUS", VK_OEM_MINUS},
      {u"VK_OEM_PERIOD", VK_OEM_PERIOD},
      {u"VK_OEM_2", VK_OEM_2},
      {u"VK_OEM_3", VK_OEM_3},
      {u"VK_OEM_4", VK_OEM_4},
      {u"VK_OEM_5", VK_OEM_5},
      {u"VK_OEM_6", VK_OEM_6},
      {u"VK_OEM_7", VK_OEM_7},
      {u"VK_OEM_8", VK_OEM_8},
      {u"VK_OEM_102", VK_OEM_102},
      {u"VK_PACKET", VK_PACKET},
  };
  // Each name must equal the windows.h VK_ macro of the same name.
  for (const auto& c : cases) EXPECT_EQ(Number(c.name), c.value) << Utf8(c.name);
}
#endif

}  // namespace
}  // namespace kobu
