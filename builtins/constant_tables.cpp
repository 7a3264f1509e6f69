// The named numbers of the script language, as data. Values of Windows origin
// (virtual keys, LCMapString flags, VARIANT type codes) are those of the
// Windows headers; the others are the script language's own.

#include "builtins/constant_tables.h"

#include <array>

namespace kobu {

namespace {

// Names without an underscore form the group whose prefix is empty. The two sets here reuse the
// same numbers: CLICK and LEFT are both 0, DOWN and RIGHT are both 1, and UP and MIDDLE are both
// 2, so a number alone does not tell which name was written.
constexpr NamedNumber kPlainNames[] = {
    // BTN buttons and actions
    {u"CLICK", 0},
    {u"DOWN", 1},
    {u"UP", 2},
    {u"LEFT", 0},
    {u"RIGHT", 1},
    {u"MIDDLE", 2},
    {u"WHEEL", 9},
    // CTRLWIN commands
    {u"ACTIVATE", 1},
    {u"CLOSE", 2},
    {u"CLOSE2", 3},
    {u"HIDE", 4},
    {u"SHOW", 5},
    {u"MIN", 6},
    {u"MAX", 7},
    {u"NORMAL", 8},
    {u"TOPMOST", 9},
    {u"NOTOPMOST", 10},
};

// The F_ values from 1 to 512 are each a different power of two, so a sum of them stays
// distinguishable: F_READ + F_WRITE is 6. The three negative values are not bits, and F_LINECOUNT
// and F_INSERT share -1.
constexpr NamedNumber kFileModes[] = {
    {u"F_EXISTS", 1},     {u"F_READ", 2},     {u"F_WRITE", 4},   {u"F_WRITE1", 8}, {u"F_WRITE8", 16},
    {u"F_WRITE8B", 32},   {u"F_WRITE16", 64}, {u"F_NOCR", 128},  {u"F_TAB", 256},  {u"F_EXCLUSIVE", 512},
    {u"F_LINECOUNT", -1}, {u"F_ALLTEXT", -2}, {u"F_INSERT", -1},
};

// The P_ values are single bits from 8 to 16384 and none overlaps another, so P_FORCE + P_REBOOT
// is 72 and still splits back into both.
constexpr NamedNumber kPowerOperations[] = {
    {u"P_FORCE", 8},         {u"P_POWEROFF", 16},     {u"P_SHUTDOWN", 32},     {u"P_REBOOT", 64},
    {u"P_LOGOFF", 128},      {u"P_SUSPEND", 256},     {u"P_SUSPEND2", 512},    {u"P_MONIPOWER", 1024},
    {u"P_MONIPOWER2", 2048}, {u"P_MONIPOWER3", 4096}, {u"P_SCREENSAVE", 8192}, {u"P_KOBU_REEXEC", 16384},
};

// The ST_ items run from 1 to 18 without gaps; they are consecutive codes, so a sum of two
// collides with a third: ST_X + ST_Y is 3, the value of ST_WIDTH.
constexpr NamedNumber kStatusItems[] = {
    {u"ST_X", 1},        {u"ST_Y", 2},        {u"ST_WIDTH", 3},    {u"ST_HEIGHT", 4}, {u"ST_CLX", 5},
    {u"ST_CLY", 6},      {u"ST_CLWIDTH", 7},  {u"ST_CLHEIGHT", 8}, {u"ST_TITLE", 9},  {u"ST_ICON", 10},
    {u"ST_VISIBLE", 11}, {u"ST_ACTIVE", 12},  {u"ST_CLASS", 13},   {u"ST_BUSY", 14},  {u"ST_PARENT", 15},
    {u"ST_PATH", 16},    {u"ST_PROCESS", 17}, {u"ST_WIN64", 18},
};

// Each SC_ value is one bit, so SC_UPPERCASE + SC_KATAKANA is 2097664 and keeps both bits.
constexpr NamedNumber kStringConversions[] = {
    {u"SC_LOWERCASE", 256},    {u"SC_UPPERCASE", 512},     {u"SC_HIRAGANA", 1048576},
    {u"SC_KATAKANA", 2097152}, {u"SC_HALFWIDTH", 4194304}, {u"SC_FULLWIDTH", 8388608},
};

// The OS_ items are consecutive codes from 1 to 5.
constexpr NamedNumber kOsItems[] = {
    {u"OS_WIN64", 1}, {u"OS_MAJOR", 2}, {u"OS_MINOR", 3}, {u"OS_BUILDNUMBER", 4}, {u"OS_PLATFORM", 5},
};

// The BTN_ values are the bits from 1 to 64, so a set of buttons is their sum: BTN_YES + BTN_NO is
// 12.
constexpr NamedNumber kMessageButtons[] = {
    {u"BTN_OK", 1},     {u"BTN_CANCEL", 2}, {u"BTN_YES", 4},     {u"BTN_NO", 8},
    {u"BTN_ABORT", 16}, {u"BTN_RETRY", 32}, {u"BTN_IGNORE", 64},
};

// The CLK_ values are single bits with two exceptions. CLK_LSTVEW and CLK_LISTVEW are two
// spellings that share 32, and CLK_ACC2 is 134217728 + 32768, the bit of CLK_ACC together with a
// higher one.
constexpr NamedNumber kClickKinds[] = {
    {u"CLK_BTN", 1},          {u"CLK_LIST", 2},         {u"CLK_MENU", 4},
    {u"CLK_TAB", 8},          {u"CLK_TREEVEW", 16},     {u"CLK_LSTVEW", 32},
    {u"CLK_LISTVEW", 32},     {u"CLK_TOOLBAR", 64},     {u"CLK_SHORT", 256},
    {u"CLK_BACK", 512},       {u"CLK_MUSMOVE", 1024},   {u"CLK_LEFTCLK", 2048},
    {u"CLK_RIGHTCLK", 4096},  {u"CLK_DBLCLK", 8192},    {u"CLK_OFTHIS", 16384},
    {u"CLK_ACC", 32768},      {u"CLK_FROMLAST", 65536}, {u"CLK_CONTINUE", 16777216},
    {u"CLK_ACC2", 134250496},
};

// Each CHK_ value is 268435456 plus the CLK_ value with the same suffix: CHK_BTN is 268435456 + 1
// and CHK_MENU is 268435456 + 4. The two LSTVEW spellings again share one value.
constexpr NamedNumber kCheckKinds[] = {
    {u"CHK_BTN", 268435457},    {u"CHK_MENU", 268435460},    {u"CHK_TREEVEW", 268435472},
    {u"CHK_LSTVEW", 268435488}, {u"CHK_LISTVEW", 268435488},
};

// The STR_ kinds are consecutive codes starting at 0.
constexpr NamedNumber kStringKinds[] = {
    {u"STR_EDIT", 0}, {u"STR_STATIC", 1}, {u"STR_STATUS", 2}, {u"STR_ACC_EDIT", 3}, {u"STR_ACC_STATIC", 4},
};

// The ITM_ values from BTN to BACK equal the CLK_ values with the same suffix (1, 2, 4 up to 64,
// and 512). EDIT, STATIC, STATUSBAR, ACCCLK and ACCTXT add higher single bits.
constexpr NamedNumber kItemKinds[] = {
    {u"ITM_BTN", 1},          {u"ITM_LIST", 2},         {u"ITM_MENU", 4},        {u"ITM_TAB", 8},
    {u"ITM_TREEVEW", 16},     {u"ITM_LSTVEW", 32},      {u"ITM_LISTVEW", 32},    {u"ITM_TOOLBAR", 64},
    {u"ITM_BACK", 512},       {u"ITM_EDIT", 131072},    {u"ITM_STATIC", 262144}, {u"ITM_STATUSBAR", 524288},
    {u"ITM_ACCCLK", 4194304}, {u"ITM_ACCTXT", 8388608},
};

// The TGL_ values start at 10000, above every value in kVirtualKeys, whose largest is 901.
constexpr NamedNumber kToggleKeys[] = {
    {u"TGL_NUMLOCK", 10000},  {u"TGL_CAPSLOCK", 10001}, {u"TGL_SCROLLLOCK", 10002},
    {u"TGL_KANALOCK", 10003}, {u"TGL_IME", 10004},
};

// The FOM_ options are the ten bits from 1 to 512.
constexpr NamedNumber kFormOptions[] = {
    {u"FOM_NOICON", 1}, {u"FOM_NOHIDE", 2},  {u"FOM_NOSUBMIT", 4},  {u"FOM_NORESIZE", 8},   {u"FOM_TOPMOST", 16},
    {u"FOM_NOTOP", 32}, {u"FOM_NOLUNA", 64}, {u"FOM_BROWSER", 128}, {u"FOM_MINIMIZE", 256}, {u"FOM_NOCAPTION", 512},
};

// ACC_ values 0 to 7 are consecutive codes; ACC_BACK is 512, the same number as CLK_BACK and
// ITM_BACK.
constexpr NamedNumber kAccessibilityKinds[] = {
    {u"ACC_ACCAPI", 0}, {u"ACC_ACC", 1},   {u"ACC_API", 2},         {u"ACC_NAME", 3},   {u"ACC_VALUE", 4},
    {u"ACC_ROLE", 5},   {u"ACC_STATE", 6}, {u"ACC_DESCRIPTION", 7}, {u"ACC_BACK", 512},
};

// The CUR_ shapes are consecutive codes from 1 to 16.
constexpr NamedNumber kCursorShapes[] = {
    {u"CUR_APPSTARTING", 1}, {u"CUR_ARROW", 2},    {u"CUR_CROSS", 3},     {u"CUR_HAND", 4},
    {u"CUR_HELP", 5},        {u"CUR_IBEAM", 6},    {u"CUR_ICON", 7},      {u"CUR_NO", 8},
    {u"CUR_SIZE", 9},        {u"CUR_SIZEALL", 10}, {u"CUR_SIZENESW", 11}, {u"CUR_SIZENS", 12},
    {u"CUR_SIZENWSE", 13},   {u"CUR_SIZEWE", 14},  {u"CUR_UPARROW", 15},  {u"CUR_WAIT", 16},
};

// Colour tolerance masks; a colour is 0x00BBGGRR, and n low bits of a channel
// may differ.
constexpr double MaskR(int n) { return (1 << n) - 1; }
// Multiplying by 256 moves the red mask into the green byte. The arithmetic is done in double and
// every result stays exact: MaskG(8) is 65280.
constexpr double MaskG(int n) { return MaskR(n) * 256; }
// Multiplying by 65536 moves the red mask into the blue byte: MaskB(8) is 16711680.
constexpr double MaskB(int n) { return MaskR(n) * 65536; }
// This covers all three channels at once. For example, MaskBgr(3) is 458752 + 1792 + 7 = 460551,
// which leaves three low bits free in each channel.
constexpr double MaskBgr(int n) { return MaskB(n) + MaskG(n) + MaskR(n); }

// Masks for all three channels go from 1 to 6 bits, and masks for a single channel go from 1 to 8
// bits; MaskR(8) is 255, the whole red byte.
constexpr NamedNumber kImageMasks[] = {
    {u"IMG_MSK_BGR1", MaskBgr(1)}, {u"IMG_MSK_BGR2", MaskBgr(2)}, {u"IMG_MSK_BGR3", MaskBgr(3)},
    {u"IMG_MSK_BGR4", MaskBgr(4)}, {u"IMG_MSK_BGR5", MaskBgr(5)}, {u"IMG_MSK_BGR6", MaskBgr(6)},
    {u"IMG_MSK_B1", MaskB(1)},     {u"IMG_MSK_B2", MaskB(2)},     {u"IMG_MSK_B3", MaskB(3)},
    {u"IMG_MSK_B4", MaskB(4)},     {u"IMG_MSK_B5", MaskB(5)},     {u"IMG_MSK_B6", MaskB(6)},
    {u"IMG_MSK_B7", MaskB(7)},     {u"IMG_MSK_B8", MaskB(8)},     {u"IMG_MSK_G1", MaskG(1)},
    {u"IMG_MSK_G2", MaskG(2)},     {u"IMG_MSK_G3", MaskG(3)},     {u"IMG_MSK_G4", MaskG(4)},
    {u"IMG_MSK_G5", MaskG(5)},     {u"IMG_MSK_G6", MaskG(6)},     {u"IMG_MSK_G7", MaskG(7)},
    {u"IMG_MSK_G8", MaskG(8)},     {u"IMG_MSK_R1", MaskR(1)},     {u"IMG_MSK_R2", MaskR(2)},
    {u"IMG_MSK_R3", MaskR(3)},     {u"IMG_MSK_R4", MaskR(4)},     {u"IMG_MSK_R5", MaskR(5)},
    {u"IMG_MSK_R6", MaskR(6)},     {u"IMG_MSK_R7", MaskR(7)},     {u"IMG_MSK_R8", MaskR(8)},
};

// VAR_BYTE 17, VAR_WORD 18 and VAR_ARRAY 8192 match the codes that VARTYPE uses for unsigned
// 8-bit, unsigned 16-bit and the array flag. VARTYPE of an array, 8192 | 12, therefore equals
// VAR_ARRAY + VAR_VARIANT.
constexpr NamedNumber kValueKinds[] = {
    {u"VAR_EMPTY", 0},  {u"VAR_NULL", 1},     {u"VAR_SMALLINT", 2}, {u"VAR_INTEGER", 3},  {u"VAR_SINGLE", 4},
    {u"VAR_DOUBLE", 5}, {u"VAR_CURRENCY", 6}, {u"VAR_DATE", 7},     {u"VAR_BSTR", 8},     {u"VAR_DISPATCH", 9},
    {u"VAR_ERROR", 10}, {u"VAR_BOOLEAN", 11}, {u"VAR_VARIANT", 12}, {u"VAR_UNKNOWN", 13}, {u"VAR_BYTE", 17},
    {u"VAR_WORD", 18},  {u"VAR_ARRAY", 8192},
};

// These are one-entry groups; their names must still pass the prefix check below.
constexpr NamedNumber kGetNumbers[] = {{u"GET_SLIDER", -10000000}};
constexpr NamedNumber kErrorValues[] = {{u"ERR_VALUE", -999999}};

// The CODE_ encodings are consecutive codes from 1 to 5.
constexpr NamedNumber kEncodings[] = {
    {u"CODE_ANSI", 1}, {u"CODE_BYTEARRAY", 2}, {u"CODE_URL", 3}, {u"CODE_UTF8", 4}, {u"CODE_BYTEARRAYW", 5},
};

// HASH_ codes 101 to 104 and 901 are plain codes; HASH_CASECARE and HASH_SORT are single bits
// above all of them.
constexpr NamedNumber kHashAccess[] = {
    {u"HASH_KEY", 101},       {u"HASH_VAL", 102},       {u"HASH_EXISTS", 103}, {u"HASH_REMOVE", 104},
    {u"HASH_REMOVEALL", 901}, {u"HASH_CASECARE", 4096}, {u"HASH_SORT", 8192},
};

// The CALC_ kinds are consecutive codes from 1 to 4.
constexpr NamedNumber kArrayCalculations[] = {
    {u"CALC_ADD", 1},
    {u"CALC_MIN", 2},
    {u"CALC_MAX", 3},
    {u"CALC_AVR", 4},
};

// The SLCT_ values are the bits from 1 to 128, with 32 left out. A name listed here wins over the
// computed SLCT_n in constants.cpp, which is tried only after the index misses. SLCT_1 and
// SLCT_BTN both give 1.
constexpr NamedNumber kSelectKinds[] = {
    {u"SLCT_BTN", 1},  {u"SLCT_CHK", 2},  {u"SLCT_RDO", 4},   {u"SLCT_CMB", 8},
    {u"SLCT_LST", 16}, {u"SLCT_STR", 64}, {u"SLCT_NUM", 128},
};

// Windows virtual-key codes under their Windows names, plus the script's own
// aliases. 901 is no Windows code: it is the Enter key of the numeric keypad.
constexpr NamedNumber kVirtualKeys[] = {
    {u"VK_LBUTTON", 1},
    {u"VK_RBUTTON", 2},
    {u"VK_MBUTTON", 4},
    {u"VK_START", 92},
    {u"VK_WIN", 91},
    {u"VK_RWIN", 92},
    {u"VK_ALT", 18},
    {u"VK_RALT", 165},
    {u"VK_CTRL", 17},
    {u"VK_LCTRL", 162},
    {u"VK_RCTRL", 163},
    {u"VK_ESC", 27},
    {u"VK_BACK", 8},
    {u"VK_TAB", 9},
    {u"VK_CLEAR", 12},
    {u"VK_RETURN", 13},
    {u"VK_ENTER", 13},
    {u"VK_RRETURN", 901},
    {u"VK_RENTER", 901},
    {u"VK_SHIFT", 16},
    {u"VK_LSHIFT", 160},
    {u"VK_RSHIFT", 161},
    {u"VK_CONTROL", 17},
    {u"VK_RCONTROL", 163},
    {u"VK_MENU", 18},
    {u"VK_LMENU", 164},
    {u"VK_RMENU", 165},
    {u"VK_PAUSE", 19},
    {u"VK_CAPITAL", 20},
    {u"VK_KANA", 21},
    {u"VK_FINAL", 24},
    {u"VK_KANJI", 25},
    {u"VK_CONVERT", 28},
    {u"VK_NONCONVERT", 29},
    {u"VK_ACCEPT", 30},
    {u"VK_MODECHANGE", 31},
    {u"VK_ESCAPE", 27},
    {u"VK_SPACE", 32},
    {u"VK_PRIOR", 33},
    {u"VK_NEXT", 34},
    {u"VK_END", 35},
    {u"VK_HOME", 36},
    {u"VK_LEFT", 37},
    {u"VK_UP", 38},
    {u"VK_RIGHT", 39},
    {u"VK_DOWN", 40},
    {u"VK_SELECT", 41},
    {u"VK_PRINT", 42},
    {u"VK_EXECUTE", 43},
    {u"VK_SNAPSHOT", 44},
    {u"VK_INSERT", 45},
    {u"VK_DELETE", 46},
    {u"VK_HELP", 47},
    {u"VK_APPS", 93},
    {u"VK_NUMPAD0", 96},
    {u"VK_NUMPAD1", 97},
    {u"VK_NUMPAD2", 98},
    {u"VK_NUMPAD3", 99},
    {u"VK_NUMPAD4", 100},
    {u"VK_NUMPAD5", 101},
    {u"VK_NUMPAD6", 102},
    {u"VK_NUMPAD7", 103},
    {u"VK_NUMPAD8", 104},
    {u"VK_NUMPAD9", 105},
    {u"VK_MULTIPLY", 106},
    {u"VK_ADD", 107},
    {u"VK_SEPARATOR", 108},
    {u"VK_SUBTRACT", 109},
    {u"VK_DECIMAL", 110},
    {u"VK_DIVIDE", 111},
    {u"VK_F1", 112},
    {u"VK_F2", 113},
    {u"VK_F3", 114},
    {u"VK_F4", 115},
    {u"VK_F5", 116},
    {u"VK_F6", 117},
    {u"VK_F7", 118},
    {u"VK_F8", 119},
    {u"VK_F9", 120},
    {u"VK_F10", 121},
    {u"VK_F11", 122},
    {u"VK_F12", 123},
    {u"VK_NUMLOCK", 144},
    {u"VK_SCROLL", 145},
    {u"VK_PROCESSKEY", 229},
    {u"VK_ATTN", 246},
    {u"VK_CRSEL", 247},
    {u"VK_EXSEL", 248},
    {u"VK_EREOF", 249},
    {u"VK_PLAY", 250},
    {u"VK_ZOOM", 251},
    {u"VK_PA1", 253},
    {u"VK_OEM_CLEAR", 254},
    {u"VK_SLEEP", 95},
    {u"VK_BROWSER_BACK", 166},
    {u"VK_BROWSER_FORWARD", 167},
    {u"VK_BROWSER_REFRESH", 168},
    {u"VK_BROWSER_STOP", 169},
    {u"VK_BROWSER_SEARCH", 170},
    {u"VK_BROWSER_FAVORITES", 171},
    {u"VK_BROWSER_HOME", 172},
    {u"VK_VOLUME_MUTE", 173},
    {u"VK_VOLUME_DOWN", 174},
    {u"VK_VOLUME_UP", 175},
    {u"VK_MEDIA_NEXT_TRACK", 176},
    {u"VK_MEDIA_PREV_TRACK", 177},
    {u"VK_MEDIA_STOP", 178},
    {u"VK_MEDIA_PLAY_PAUSE", 179},
    {u"VK_LAUNCH_MAIL", 180},
    {u"VK_LAUNCH_MEDIA_SELECT", 181},
    {u"VK_LAUNCH_APP1", 182},
    {u"VK_LAUNCH_APP2", 183},
    {u"VK_OEM_1", 186},
    {u"VK_OEM_PLUS", 187},
    {u"VK_OEM_COMMA", 188},
    {u"VK_OEM_MINUS", 189},
    {u"VK_OEM_PERIOD", 190},
    {u"VK_OEM_2", 191},
    {u"VK_OEM_3", 192},
    {u"VK_OEM_4", 219},
    {u"VK_OEM_5", 220},
    {u"VK_OEM_6", 221},
    {u"VK_OEM_7", 222},
    {u"VK_OEM_8", 223},
    {u"VK_OEM_AX", 225},
    {u"VK_OEM_102", 226},
    {u"VK_ICO_HELP", 227},
    {u"VK_ICO_00", 228},
    {u"VK_ICO_CLEAR", 230},
    {u"VK_PACKET", 231},
    {u"VK_OEM_RESET", 233},
    {u"VK_OEM_JUMP", 234},
    {u"VK_OEM_PA1", 235},
    {u"VK_OEM_PA2", 236},
    {u"VK_OEM_PA3", 237},
    {u"VK_OEM_WSCTRL", 238},
    {u"VK_OEM_CUSEL", 239},
    {u"VK_OEM_ATTN", 240},
    {u"VK_OEM_FINISH", 241},
    {u"VK_OEM_COPY", 242},
    {u"VK_OEM_AUTO", 243},
    {u"VK_OEM_ENLW", 244},
    {u"VK_OEM_BACKTAB", 245},
};

// Pairs each prefix with its table. A table left out of this list is neither checked below nor put
// into the lookup index, so its names are never found.
constexpr ConstantGroup kGroups[] = {
    {u"", kPlainNames},           {u"F_", kFileModes},     {u"P_", kPowerOperations},      {u"ST_", kStatusItems},
    {u"SC_", kStringConversions}, {u"OS_", kOsItems},      {u"VK_", kVirtualKeys},         {u"BTN_", kMessageButtons},
    {u"CLK_", kClickKinds},       {u"CHK_", kCheckKinds},  {u"STR_", kStringKinds},        {u"ITM_", kItemKinds},
    {u"TGL_", kToggleKeys},       {u"FOM_", kFormOptions}, {u"ACC_", kAccessibilityKinds}, {u"CUR_", kCursorShapes},
    {u"IMG_", kImageMasks},       {u"VAR_", kValueKinds},  {u"GET_", kGetNumbers},         {u"ERR_", kErrorValues},
    {u"CODE_", kEncodings},       {u"HASH_", kHashAccess}, {u"CALC_", kArrayCalculations}, {u"SLCT_", kSelectKinds},
};

// Every name sits in the group its prefix selects: the lookup may then hash
// all names together and still answer exactly what a search of the selected
// group would.
consteval bool NamesCarryTheirPrefix() {
  // Runs at compile time over every group and every name; any return of false fails the
  // static_assert below.
  for (const ConstantGroup& group : kGroups) {
    for (const NamedNumber& entry : group.names) {
      if (group.prefix.empty()) {
        // Unprefixed names may not contain an underscore, so an entry such as F_X filed among the
        // plain names fails the check.
        if (entry.name.find(u'_') != std::u16string_view::npos) return false;
      } else if (!entry.name.starts_with(group.prefix) || entry.name.size() <= group.prefix.size()) {
        // A prefixed name must start with its group's prefix and have at least one character after
        // it. An entry named just VK_ fails, and so does a VK_ name filed under F_.
        return false;
      }
    }
  }
  return true;
}
// Makes any misfiled name a build error.
static_assert(NamesCarryTheirPrefix());
// Adding or removing a virtual key fails the build until this count is changed to match.
static_assert(std::size(kVirtualKeys) == 143);

}  // namespace

// The span points into static storage, so it stays valid for the whole run and may be kept.
std::span<const ConstantGroup> NumericConstantGroups() { return kGroups; }

}  // namespace kobu
