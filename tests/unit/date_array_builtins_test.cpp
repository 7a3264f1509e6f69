/*
 * Tests the date-time arithmetic and text forms, then calls the GETTIME, RESIZE and SAFEARRAY
 * built-ins through the dispatcher and checks EVAL's text preparation. Moments are kept as
 * milliseconds. Day numbers count from 1899/12/30 as day 0, with the time as a fraction, and the
 * cases span 0001/01/01 to 9999/12/31. The fixture owns a test host and an engine, calls built-ins
 * by name with raw argument text in the global frame, and inspects variable storage and the
 * frame's error text directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "builtins/dispatch.h"
#include "builtins/eval_builtin.h"
#include "engine/date_time.h"
#include "engine/engine.h"
#include "engine/variables.h"
#include "platform/codepage.h"
#include "test_host.h"

namespace kobu {
namespace {

// ---- calendar arithmetic

struct CivilCase {
  DateTimeParts parts;
  std::int64_t daysSinceEpoch;
};

TEST(DateTimeTest, CivilDatesRoundTripAcrossTheCalendar) {
  // The cases reach both ends of the range and straddle the epoch, and each must also round-trip
  // through milliseconds with its time and millisecond intact.
  const CivilCase cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, -693593},         {{1899, 12, 29, 6, 0, 0, 0}, -1},
      {{1899, 12, 30, 0, 0, 0, 0}, 0},          {{1900, 2, 28, 0, 0, 0, 0}, 60},
      {{1900, 3, 1, 0, 0, 0, 0}, 61},                                                     // 1900 has no 29 February
      {{2000, 1, 1, 0, 0, 0, 0}, 36526},        {{2000, 2, 29, 12, 30, 15, 250}, 36585},  // 2000 has one
      {{2024, 12, 31, 23, 59, 59, 999}, 45657}, {{9999, 12, 31, 23, 59, 59, 999}, 2958465},
  };
  for (const CivilCase& c : cases) {
    const DateTimeParts& p = c.parts;
    SCOPED_TRACE(std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day));
    EXPECT_EQ(DaysSinceEpoch(p.year, p.month, p.day), c.daysSinceEpoch);
    const std::int64_t moment = ToMilliseconds(p);
    const DateTimeParts back = FromMilliseconds(moment);
    EXPECT_EQ(back.year, p.year);
    EXPECT_EQ(back.month, p.month);
    EXPECT_EQ(back.day, p.day);
    EXPECT_EQ(back.hour, p.hour);
    EXPECT_EQ(back.minute, p.minute);
    EXPECT_EQ(back.second, p.second);
    EXPECT_EQ(back.millisecond, p.millisecond);
    EXPECT_TRUE(IsValidDateTime(p));
    EXPECT_TRUE(InDateRange(moment));
  }
}

TEST(DateTimeTest, DateTypeCountsTheTimeForwardAlsoBeforeItsEpoch) {
  // Before the epoch the integer part is the day and the fraction still adds time. 1899/12/29 is
  // day -1, and 06:00 adds 0.25, written -1.25 rather than -0.75.
  EXPECT_DOUBLE_EQ(ToDateTime(ToMilliseconds({1899, 12, 29, 6, 0, 0, 0})), -1.25);
  EXPECT_DOUBLE_EQ(ToDateTime(ToMilliseconds({1899, 12, 28, 0, 0, 0, 0})), -2.0);
  EXPECT_DOUBLE_EQ(ToDateTime(ToMilliseconds({1899, 12, 30, 12, 0, 0, 0})), 0.5);
  // 2000/01/02 is day 36527, and 18:00 adds 0.75.
  EXPECT_DOUBLE_EQ(ToDateTime(ToMilliseconds({2000, 1, 2, 18, 0, 0, 0})), 36527.75);
}

TEST(DateTimeTest, SecondsSince2000GrowWithTheMomentOnBothSides) {
  EXPECT_EQ(SecondsSince2000(ToMilliseconds({2000, 1, 1, 0, 0, 0, 0})), 0);
  EXPECT_EQ(SecondsSince2000(ToMilliseconds({2000, 1, 2, 0, 0, 0, 999})), 86400);  // milliseconds do not count
  EXPECT_EQ(SecondsSince2000(ToMilliseconds({1999, 12, 31, 23, 59, 59, 0})), -1);
  // Milliseconds are dropped toward the earlier second: half a second before 2000 still gives -1,
  // and .999 past one day gives 86400.
  EXPECT_EQ(SecondsSince2000(ToMilliseconds({1999, 12, 31, 23, 59, 59, 500})), -1);
  EXPECT_EQ(SecondsSince2000(ToMilliseconds({1999, 12, 31, 12, 0, 0, 0})), -43200);
}

TEST(DateTimeTest, OffsetsInDaysStayInsideTheCalendar) {
  const std::int64_t start = ToMilliseconds({2000, 1, 1, 0, 0, 0, 0});
  // A day fraction turns into milliseconds: 1/86400 of a day is one second, or 1000 ms.
  EXPECT_EQ(AddDays(start, 1.0 / 86400), start + 1000);
  EXPECT_EQ(AddDays(start, -0.5), start - kMillisecondsPerDay / 2);
  const std::int64_t last = ToMilliseconds({9999, 12, 31, 23, 59, 59, 999});
  EXPECT_EQ(AddDays(last, 0), last);
  // One millisecond past the last moment, about 8.6 ms before the first, an overflowing offset and
  // NaN all give no value.
  EXPECT_FALSE(AddDays(last, 1.0 / 86400000).has_value());
  EXPECT_FALSE(AddDays(ToMilliseconds({1, 1, 1, 0, 0, 0, 0}), -1e-7).has_value());
  EXPECT_FALSE(AddDays(start, 1e300).has_value());
  EXPECT_FALSE(AddDays(start, std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(DateTimeTest, DateValuesReadAndWriteTheirText) {
  struct Case {
    std::u16string_view text;
    std::optional<DateTimeParts> parts;
    std::u16string_view shown;  // the text written back; empty: the text itself
  };
  // Dashes act like slashes when used throughout, surrounding blanks are dropped, and single-digit
  // fields are padded when written back. A midnight date is written without its time. A time alone
  // falls on 1899/12/30 and is written without the date, except at midnight, where the date is
  // written.
  const Case cases[] = {
      {u"2024/02/29", DateTimeParts{2024, 2, 29}, u""},
      {u" 2024-2-9 7:05 ", DateTimeParts{2024, 2, 9, 7, 5}, u"2024/02/09 07:05:00"},
      {u"2024/12/31 23:59:59", DateTimeParts{2024, 12, 31, 23, 59, 59}, u""},
      {u"13:05:09", DateTimeParts{1899, 12, 30, 13, 5, 9}, u""},
      {u"0:00", DateTimeParts{1899, 12, 30}, u"1899/12/30"},
      {u"1/2", std::nullopt, u""},
      {u"10", std::nullopt, u""},
      {u"2024/02/30", std::nullopt, u""},
      {u"2024/02-01", std::nullopt, u""},
      {u"2024/02/01/", std::nullopt, u""},
      {u"2024/02/01 10", std::nullopt, u""},
      {u"2024/02/01 10:00:00:00", std::nullopt, u""},
      {u"2024/02/01 25:00", std::nullopt, u""},
      {u"2024/02/01x10:00", std::nullopt, u""},
      {u"123456/1/1", std::nullopt, u""},
      {u"", std::nullopt, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(std::u16string(c.text)));
    const std::optional<std::int64_t> moment = ReadDateTimeText(c.text);
    ASSERT_EQ(moment.has_value(), c.parts.has_value());
    if (!moment) continue;
    EXPECT_EQ(*moment, ToMilliseconds(*c.parts));
    EXPECT_EQ(DateTimeText(*moment), c.shown.empty() ? c.text : c.shown);
    // Each accepted moment must also survive the trip through the day-number form.
    EXPECT_EQ(FromDateTime(ToDateTime(*moment)), moment);
  }
  // Seconds are rounded; the days before the epoch count their time forward.
  EXPECT_EQ(DateTimeText(*FromDateTime(0.5 + 0.4 / 86400)), u"12:00:00");
  // 0.6 s past noon rounds up to the next second where 0.4 s rounded down, and -1.25 prints its
  // forward-counted six hours.
  EXPECT_EQ(DateTimeText(*FromDateTime(0.5 + 0.6 / 86400)), u"12:00:01");
  EXPECT_EQ(DateTimeText(*FromDateTime(-1.25)), u"1899/12/29 06:00:00");
  // 3.0e6 lies past day 2958465 and -1.0e6 before day -693593; infinity and NaN are refused as
  // well.
  for (const double outside :
       {3.0e6, -1.0e6, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(FromDateTime(outside).has_value());
  }
}

TEST(DateTimeTest, DateTextsNeedEightDigitsAndTakeATimeFromFourteen) {
  struct Case {
    std::u16string_view text;
    bool valid;
    DateTimeParts parts;
  };
  // The date comes from eight digits and the time only from fourteen. '03:04' without seconds
  // therefore leaves midnight, text after the fourteenth digit is ignored, and '-' or '+' breaks
  // the digit run. The calendar checks then reject 1900/02/29, month 0, day 32, hour 24 and second
  // 60.
  const Case cases[] = {
      {u"2000/01/02", true, {2000, 1, 2, 0, 0, 0, 0}},
      {u"20000102", true, {2000, 1, 2, 0, 0, 0, 0}},
      {u"2000/01/02 03:04:05", true, {2000, 1, 2, 3, 4, 5, 0}},
      {u"2000/01/02 03:04", true, {2000, 1, 2, 0, 0, 0, 0}},  // no seconds: no time
      {u"2000/01/02 03:04:05 and more", true, {2000, 1, 2, 3, 4, 5, 0}},
      {u"2000/02/29", true, {2000, 2, 29, 0, 0, 0, 0}},
      {u"1900/02/29", false, {}},
      {u"2000/00/10", false, {}},
      {u"2000/01/32", false, {}},
      {u"2000/01/01 24:00:00", false, {}},
      {u"2000/01/01 00:00:60", false, {}},
      {u"2000/1/2", false, {}},    // too short once separators are gone
      {u"2000-01-02", false, {}},  // '-' is not a separator
      {u"20000102 ab:cd:ef", false, {}},
      {u"+2000102", false, {}},
      {u"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.text));
    const std::optional<DateTimeParts> parsed = ParseDateText(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!parsed) continue;
    EXPECT_EQ(ToMilliseconds(*parsed), ToMilliseconds(c.parts));
  }
}

// ---- built-ins called through the dispatcher

class DateArrayBuiltinTest : public ::testing::Test {
 protected:
  // host is declared before engine, which is bound to it, so host is built first and outlives the
  // engine.
  DateArrayBuiltinTest() : engine(host, Language::English) {}

  // Runs the built-in found by name on unparsed argument text in the global frame and returns the
  // value it wrote.
  ScriptValue Call(std::u16string_view name, std::u16string_view arguments) {
    ScriptValue result;
    CallBuiltin(engine, LookupBuiltin(name), arguments, engine.GlobalFrame, result);
    return result;
  }
  // Gives the raw element vector behind a variable, so tests can see the size and capacity that
  // scripts cannot.
  std::vector<ScriptValue>& Storage(std::u16string_view name) {
    const VariableRef ref = FindVariable(engine, name, engine.GlobalFrame);
    return ref.frame->variableValues[static_cast<std::size_t>(ref.slot)];
  }
  // Reads the error text the built-in left in the global frame's try message.
  std::string LastError() const { return platform::WideToUtf8(engine.GlobalFrame.tryMessage); }

  testing::TestHost host;
  TUScript engine;
};

TEST_F(DateArrayBuiltinTest, GetTimeStoresTheMomentInTheCallingFrame) {
  // 0.25 is a day offset added to the given moment. 2000/01/02 03:04:05 plus six hours is
  // 09:04:05, which is 86400 + 32645 seconds after 2000, and the frame's time keeps the same
  // moment as day 36527 plus 32645/86400.
  const ScriptValue seconds = Call(u"GETTIME", u"0.25, \"2000/01/02 03:04:05\"");
  EXPECT_DOUBLE_EQ(seconds.NumberValue(), 86400 + 21600 + 3 * 3600 + 4 * 60 + 5);
  EXPECT_DOUBLE_EQ(engine.GlobalFrame.time, 36527 + (9 * 3600 + 4 * 60 + 5) / 86400.0);
}

TEST_F(DateArrayBuiltinTest, ResizeGrowsStorageInBlocksAndShrinksItExactly) {
  // A[2] declares upper index 2, so three elements. RESIZE takes a new upper index and returns it,
  // leaving four elements with the new one empty.
  engine.ExecuteDim(u"A[2] = 1, 2, 3", engine.GlobalFrame);
  EXPECT_EQ(Call(u"RESIZE", u"A, 3").IntegerValue(), 3);
  std::vector<ScriptValue>& values = Storage(u"A");
  ASSERT_EQ(values.size(), 4u);
  // Growth reserves in blocks: 4 elements already reserve 256, and upper index 299, which is 300
  // elements, needs 512.
  EXPECT_GE(values.capacity(), 256u);
  EXPECT_EQ(values[2].NumberValue(), 3);
  EXPECT_TRUE(values[3].IsEmpty());

  EXPECT_EQ(Call(u"RESIZE", u"A, 299").IntegerValue(), 299);
  EXPECT_GE(Storage(u"A").capacity(), 512u);
  // Shrinking to upper index 0 keeps one element, the first value, and trims capacity to exactly
  // 1.
  EXPECT_EQ(Call(u"RESIZE", u"A, 0").IntegerValue(), 0);
  EXPECT_EQ(Storage(u"A").size(), 1u);
  EXPECT_EQ(Storage(u"A").capacity(), 1u);
  EXPECT_EQ(Storage(u"A")[0].NumberValue(), 1);
}

TEST_F(DateArrayBuiltinTest, ResizeOfTheFirstDimensionKeepsEveryRowInPlace) {
  // M is 2 by 2. Raising the first dimension to upper index 2 adds a third row of two and keeps
  // M[1][1] = 4 in place.
  engine.ExecuteDim(u"M[1][1] = 1, 2, 3, 4", engine.GlobalFrame);
  EXPECT_EQ(Call(u"RESIZE", u"M, 2").IntegerValue(), 2);
  EXPECT_EQ(engine.GetValue(u"M[1][1]", engine.GlobalFrame).NumberValue(), 4);
  EXPECT_TRUE(engine.GetValue(u"M[2][0]", engine.GlobalFrame).IsEmpty());
  // Given no size, RESIZE of the row M[1] returns 1, and the storage stays at 3 rows of 2.
  EXPECT_EQ(Call(u"RESIZE", u"M[1]").IntegerValue(), 1);
  EXPECT_EQ(Storage(u"M").size(), 6u);
}

TEST_F(DateArrayBuiltinTest, SafeArrayBoundsAndElementKinds) {
  // With no arguments the result is one dimension starting at 1 with no elements.
  const ScriptValue empty = Call(u"SAFEARRAY", u"");
  ASSERT_TRUE(empty.IsArray());
  ASSERT_EQ(empty.ArrayValue().bounds.size(), 1u);
  EXPECT_EQ(empty.ArrayValue().bounds[0].lower, 1);
  EXPECT_EQ(empty.ArrayValue().bounds[0].count, 0);

  // Bounds come as lower and upper pairs, each count being upper - lower + 1: -1..1 gives 3 and
  // 2..5 gives 4, 12 elements in all. The trailing 8 sets the element kind, seen on the last
  // element as wide text.
  const ScriptValue grid = Call(u"SAFEARRAY", u"-1, 1, 2, 5, 8");
  ASSERT_TRUE(grid.IsArray());
  const ScriptArray& array = grid.ArrayValue();
  ASSERT_EQ(array.bounds.size(), 2u);
  EXPECT_EQ(array.bounds[0].lower, -1);
  EXPECT_EQ(array.bounds[0].count, 3);
  EXPECT_EQ(array.bounds[1].lower, 2);
  EXPECT_EQ(array.bounds[1].count, 4);
  ASSERT_EQ(array.elements.size(), 12u);
  EXPECT_TRUE(array.elements[11].IsWide());

  // Two dimensions of 100001 each would need about 10^10 elements, and the call is refused with a
  // range check error.
  Call(u"SAFEARRAY", u"0, 100000, 0, 100000");
  EXPECT_EQ(LastError(), "Range check error");
}

// ---- EVAL's text preparation

TEST(EvalTextTest, PreparedLikeAScriptLine) {
  struct Case {
    std::u16string_view text;
    std::u16string_view prepared;
  };
  // Preparation trims blanks and a trailing // comment and treats tab and the ideographic space as
  // blanks. Names not after a dot are upper-cased, and call parentheses after a name become
  // brackets while inner ones stay. String contents are kept, and doubled quotes inside a string
  // are written as <#_DBL>.
  const Case cases[] = {
      {u"  x + 1  // note", u"X + 1"}, {u"obj.Item(1).Value := \"a\"", u"OBJ.Item[1].Value := \"a\""},
      {u"f((1)).x", u"F[(1)].x"},      {u"\"say \"hi\"\"", u"\"say <#_DBL>hi<#_DBL>\""},
      {u"\"(x).y\"", u"\"(x).y\""},    {u"\ta\u3000:= b", u"A := B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.text));
    std::u16string prepared;
    ASSERT_TRUE(PrepareEvalText(c.text, prepared));
    EXPECT_EQ(platform::WideToUtf8(prepared), platform::WideToUtf8(c.prepared));
  }
  std::u16string prepared;
  // Unbalanced parentheses, either way round, make preparation fail.
  EXPECT_FALSE(PrepareEvalText(u"f(1)).x", prepared));
  EXPECT_FALSE(PrepareEvalText(u"(f(1).x", prepared));
}

}  // namespace
}  // namespace kobu
