/*
 * Builds the compile-time table of the 121 built-ins and the name lookup over it. Each row is made
 * by the Row or Math builder, whose chainable setters adjust single fields. A static_assert makes
 * sure each row's number equals its index, so BuiltinNames[number] is always that built-in's row.
 * LookupBuiltin drops an optional GLOBAL. prefix and asks a name index that is built from the
 * table's names on first use.
 */
#include "builtins/builtin_table.h"

#include "builtins/array_builtins.h"
#include "builtins/date_builtins.h"
#include "builtins/eval_builtin.h"
#include "builtins/file_builtins.h"
#include "builtins/math_builtins.h"
#include "builtins/random_builtin.h"
#include "builtins/sleep.h"
#include "builtins/sound_builtins.h"
#include "builtins/string_builtins.h"
#include "builtins/system_builtins.h"
#include "engine/name_list.h"

namespace kobu {

namespace {

// Row builders, so that each row reads like the table it comes from:
// name, number, minimum arguments, text-accepting positions, raw positions.
struct Row : BuiltinEntry {
  // Fields not set here (onMainThread, emptyTextOnlyAt, math) keep BuiltinEntry's defaults.
  // Copying raw into checkQuotedRaw means that, by default, the check pass skips a quoted raw
  // argument rather than evaluating it.
  constexpr Row(std::u16string_view name, int number, int minArguments, ArgPositions text, ArgPositions raw = {},
                BuiltinHandler handler = nullptr) {
    this->name = name;
    this->number = number;
    this->minArguments = minArguments;
    this->textAccepted = text;
    this->raw = raw;
    this->checkQuotedRaw = raw;
    this->handler = handler;
  }
  // Dialogs, input and files: a script thread hands the call to the main thread.
  constexpr Row& Main() {
    // Returns *this so setters chain on one row, as in Row(u"CLKITEM",
    // ...).EmptyTextOnlyAt(3).Main().
    onMainThread = true;
    return *this;
  }
  // Only CLKITEM uses this, at position 3.
  constexpr Row& EmptyTextOnlyAt(int position) {
    emptyTextOnlyAt = position;
    return *this;
  }
  // The check pass checks these raw arguments as expressions even when quoted.
  constexpr Row& RawCheckedAsExpressions() {
    // With the set empty, the check pass evaluates every argument of the row even when it holds a
    // double quote. For TOKEN, position 2 still goes through the variable check in the check pass
    // instead.
    checkQuotedRaw = {};
    return *this;
  }
};

// Math rows need one argument, accept no text and have no handler. The math pointer is what marks
// the group, together with the numbers IsMathBuiltin lists.
constexpr Row Math(std::u16string_view name, int number, MathOperation operation) {
  Row row(name, number, 1, {});
  row.math = operation;
  return row;
}

// The empty position set, the same as Positions("").
constexpr ArgPositions None{};

// Row order is binding: a row's position must equal its number. That is why CEIL through ARCTAN
// (88-91) sit between FDELLINE and DROPFILE rather than with the other math rows. A row without a
// handler has no operation in this layer. CHGMOJ and REPLACE share BuiltinReplace.
constexpr std::array<BuiltinEntry, kBuiltinCount> kTable = {{
    Math(u"INT", 0, MathInt),
    Math(u"ABS", 1, MathAbs),
    Math(u"ZCUT", 2, MathZeroCut),
    Math(u"ROUND", 3, MathRound),
    Math(u"SQRT", 4, MathSqrt),
    Math(u"POWER", 5, MathPower),
    Math(u"SIN", 6, MathSin),
    Math(u"COS", 7, MathCos),
    Math(u"TAN", 8, MathTan),
    Math(u"EXP", 9, MathExp),
    Math(u"LN", 10, MathLn),
    Math(u"LOGN", 11, MathLogN),
    Row(u"GETID", 12, 1, Positions("1, 2, 3, 4+")),
    Row(u"EXEC", 13, 1, Positions("1")),
    Row(u"MSGBOX", 14, 1, Positions("1, 3, 4+")).Main(),
    Row(u"CTRLWIN", 15, 2, None),
    Row(u"SLEEP", 16, 0, None, None, BuiltinSleep),
    Row(u"SENDSTR", 17, 2, Positions("2")),
    Row(u"MMV", 18, 2, None),
    Row(u"BTN", 19, 1, None).Main(),
    Row(u"KBD", 20, 1, None).Main(),
    Row(u"ACW", 21, 1, Positions("2, 3")),
    Row(u"FUKIDASI", 22, 0, Positions("1, 4+")).Main(),
    Row(u"CLKITEM", 23, 2, Positions("2")).EmptyTextOnlyAt(3).Main(),
    Row(u"DOSCMD", 24, 1, Positions("1"), None, BuiltinDoscmd),
    Row(u"SCKEY", 25, 2, Positions("2, 3, 4+")),
    Row(u"SOUND", 26, 0, Positions("1"), None, BuiltinSound).Main(),
    Row(u"INPUT", 27, 0, Positions("1, 2, 3")).Main(),
    Row(u"COPY", 28, 2, Positions("1"), None, BuiltinCopy),
    Row(u"LENGTH", 29, 1, Positions("1"), Positions("1"), BuiltinLength),
    Row(u"POS", 30, 2, Positions("1, 2"), None, BuiltinPos),
    Row(u"GETSTR", 31, 1, None),
    Row(u"CHKNUM", 32, 1, Positions("1"), None, BuiltinChkNum),
    Row(u"SETSLIDER", 33, 2, None),
    Row(u"STATUS", 34, 2, None),
    Row(u"GETALLWIN", 35, 0, None),
    Row(u"GETTIME", 36, 0, Positions("2"), None, BuiltinGetTime),
    Row(u"LOGPRINT", 37, 0, None),
    Row(u"VAL", 38, 1, Positions("1, 2"), None, BuiltinVal),
    Row(u"FOPEN", 39, 1, Positions("1"), None, BuiltinFopen).Main(),
    Row(u"FCLOSE", 40, 1, None, None, BuiltinFclose).Main(),
    Row(u"FGET", 41, 2, Positions("3"), None, BuiltinFget).Main(),
    Row(u"FPUT", 42, 2, Positions("2"), None, BuiltinFput).Main(),
    Row(u"SETCLEAR", 43, 1, Positions("1, 2"), Positions("1"), BuiltinSetClear),
    Row(u"FORMAT", 44, 2, Positions("1"), None, BuiltinFormat),
    Row(u"STOPFORM", 45, 0, None),
    Row(u"CHGMOJ", 46, 3, Positions("1, 2, 3"), None, BuiltinReplace),
    Row(u"POFF", 47, 1, None, None, BuiltinPoff),
    Row(u"CHKBTN", 48, 2, Positions("2")).Main(),
    Row(u"SLCTBOX", 49, 3, Positions("3, 4+"), Positions("3+")).Main(),
    Row(u"MOUSEORG", 50, 0, None),
    Row(u"TRIM", 51, 1, Positions("1"), None, BuiltinTrim),
    Row(u"GETITEM", 52, 2, Positions("3, 4+")),
    Row(u"PEEKCOLOR", 53, 2, None),
    Row(u"CHKIMG", 54, 1, Positions("1, 2, 3, 4+")).Main(),
    Row(u"SAVEIMG", 55, 1, Positions("1, 2, 3, 4+")),
    Row(u"KINDOFOS", 56, 0, None, None, BuiltinKindOfOs),
    Row(u"CHR", 57, 1, None, None, BuiltinChr),
    Row(u"ASC", 58, 1, Positions("1"), None, BuiltinAsc),
    Row(u"GETKEYSTATE", 59, 1, None),
    Row(u"RANDOM", 60, 0, None, None, BuiltinRandom),
    Row(u"LOCKHARD", 61, 0, None).Main(),
    Row(u"GETDIR", 62, 1, Positions("1, 2"), None, BuiltinGetdir),
    Row(u"GETOLEITEM", 63, 1, Positions("1"), Positions("1")),
    Row(u"MUSCUR", 64, 0, None),
    Row(u"GETCTLHND", 65, 2, Positions("2")),
    Row(u"IDTOHND", 66, 1, None),
    Row(u"HNDTOID", 67, 1, None),
    Row(u"TOKEN", 68, 2, Positions("1, 2"), Positions("2"), BuiltinToken).RawCheckedAsExpressions(),
    Row(u"CPUUSERATE", 69, 0, None, None, BuiltinCpuUseRate),
    Row(u"RESIZE", 70, 1, Positions("1"), Positions("1"), BuiltinResize),
    Row(u"POSACC", 71, 3, None).Main(),
    Row(u"SPEAK", 72, 0, Positions("1")),
    Row(u"RECOSTATE", 73, 0, Positions("2, 3, 4+"), Positions("2+")),
    Row(u"DICTATE", 74, 0, None),
    Row(u"CHKSND", 75, 0, Positions("1"), None, BuiltinChkSnd),
    Row(u"CREATEFORM", 76, 1, Positions("1, 2, 4+")).Main(),
    Row(u"GETFORMDATA", 77, 1, Positions("1, 2")).Main(),
    Row(u"GETHTMLDOC", 78, 1, None),
    Row(u"CREATEOLEOBJ", 79, 1, Positions("1")),
    Row(u"GETACTIVEOLEOBJ", 80, 1, Positions("1, 2")),
    Row(u"LENGTHB", 81, 1, Positions("1"), None, BuiltinLengthB),
    Row(u"COPYB", 82, 2, Positions("1"), None, BuiltinCopyB),
    Row(u"POSB", 83, 2, Positions("1, 2"), None, BuiltinPosB),
    Row(u"BYTETYPE", 84, 2, Positions("1"), None, BuiltinByteType),
    Row(u"POPUPMENU", 85, 1, Positions("1"), Positions("1")).Main(),
    Row(u"ISUNICODE", 86, 1, Positions("1"), None, BuiltinIsUnicode),
    Row(u"FDELLINE", 87, 2, None, None, BuiltinFdelline).Main(),
    Math(u"CEIL", 88, MathCeil),
    Math(u"ARCSIN", 89, MathArcSin),
    Math(u"ARCCOS", 90, MathArcCos),
    Math(u"ARCTAN", 91, MathArcTan),
    Row(u"DROPFILE", 92, 3, Positions("2, 3, 4+"), Positions("3+")).RawCheckedAsExpressions().Main(),
    Row(u"STRCONV", 93, 2, Positions("1"), None, BuiltinStrConv),
    Row(u"IEGETDATA", 94, 2, Positions("1, 2, 3")).Main(),
    Row(u"IESETDATA", 95, 3, Positions("1, 2, 3, 4+")).Main(),
    Row(u"SETFORMDATA", 96, 2, Positions("1, 2, 3")).Main(),
    Row(u"IELINK", 97, 1, Positions("1, 2, 3")).Main(),
    Row(u"ENCODE", 98, 1, Positions("1"), None, BuiltinEncode),
    Row(u"DECODE", 99, 1, Positions("1"), None, BuiltinDecode),
    Row(u"OLEEVENT", 100, 3, Positions("1, 2, 3, 4+")),
    Row(u"REPLACE", 101, 3, Positions("1, 2, 3"), None, BuiltinReplace),
    Row(u"ASCB", 102, 1, Positions("1"), None, BuiltinAscB),
    Row(u"XLGETDATA", 103, 1, Positions("1, 2, 3, 4+")),
    Row(u"XLSETDATA", 104, 2, Positions("1, 2, 3, 4+"), Positions("2")).RawCheckedAsExpressions(),
    Row(u"XLACTIVATE", 105, 2, Positions("1, 2, 3")),
    Row(u"XLSHEET", 106, 2, Positions("1, 2")),
    Row(u"XLOPEN", 107, 0, Positions("1, 2")),
    Row(u"XLCLOSE", 108, 1, Positions("1, 2")),
    Row(u"VARTYPE", 109, 1, Positions("1"), None, BuiltinVarType),
    Row(u"READINI", 110, 2, Positions("1, 2, 3"), None, BuiltinReadIni),
    Row(u"WRITEINI", 111, 3, Positions("1, 2, 3, 4+"), None, BuiltinWriteIni),
    Row(u"DELETEINI", 112, 2, Positions("1, 2, 3"), None, BuiltinDeleteIni),
    Row(u"IEGETSRC", 113, 2, Positions("1, 2")).Main(),
    Row(u"BETWEENSTR", 114, 3, Positions("1, 2, 3"), None, BuiltinBetweenStr),
    Row(u"EVAL", 115, 1, Positions("1"), None, BuiltinEval),
    Row(u"GETSLCTLST", 116, 1, None),
    Row(u"CHRB", 117, 1, None, None, BuiltinChrB),
    Row(u"SHIFTARRAY", 118, 2, Positions("1"), Positions("1"), BuiltinShiftArray),
    Row(u"CALCARRAY", 119, 2, Positions("1"), Positions("1"), BuiltinCalcArray),
    Row(u"SAFEARRAY", 120, 0, None, None, BuiltinSafeArray),
}};

// Runs only at compile time, so a row inserted or removed out of place stops the build instead of
// shifting every later number. For example, a new row put before INT would give INT position 1
// while its number is still 0.
consteval bool NumbersArePositions() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].number != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(NumbersArePositions(), "every row's number is its position");

// Built once and never changed: the hashed, case-insensitive name lookup.
const NameList& NameIndex() {
  // A function-local static, so it is built once, on first use, and its initialisation is safe
  // across threads. Names are added in table order, and LookupBuiltin passes Find's result on
  // unchanged as the built-in's number.
  static const NameList index = [] {
    NameList names;
    for (const BuiltinEntry& entry : kTable) names.Add(entry.name);
    return names;
  }();
  return index;
}

}  // namespace

// A copy of kTable with external linkage, so other files reach the rows through the header's
// extern declaration.
const std::array<BuiltinEntry, kBuiltinCount> BuiltinNames = kTable;

int LookupBuiltin(std::u16string_view name) {
  // Only one prefix is removed: "GLOBAL.GLOBAL.SLEEP" is looked up as "GLOBAL.SLEEP". A name
  // shorter than the prefix skips the test.
  constexpr std::u16string_view kGlobalPrefix = u"GLOBAL.";
  if (name.size() >= kGlobalPrefix.size()) {
    bool prefixed = true;
    for (std::size_t i = 0; i < kGlobalPrefix.size() && prefixed; ++i) {
      char16_t c = name[i];
      // Folds only ASCII a-z to upper case, by subtracting 32. So "global.sleep" and
      // "Global.SLEEP" both lose the prefix; the rest of the name is matched by the index.
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      prefixed = c == kGlobalPrefix[i];
    }
    if (prefixed) name.remove_prefix(kGlobalPrefix.size());
  }
  // Example: "global.Chr" becomes "Chr", which the index finds as CHR, number 57.
  return NameIndex().Find(name);
}

}  // namespace kobu
