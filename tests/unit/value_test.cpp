/*
 * Tests the script value type and its numeric text helpers. Covered are the copy and assignment
 * behaviour of ScriptValue, the value kinds and their factories, and the text forms from
 * NumberToText, ValueToText and DisplayText. Also covered are RoundTo12Places and the checks that
 * turn values or text into numbers and conditions. FakeObject supplies a fixed identity so an
 * object's text form can be compared. Most tests run a table of cases through one function and
 * stream the failing input next to the expectation.
 */
#include "engine/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/numeric_text.h"

namespace kobu {

namespace {

// A minimal object whose identity is the fixed number 123456, which is what ValueToText shows for
// an object value.
class FakeObject : public ScriptObject {
 public:
  std::uintptr_t Identity() const override { return 123456; }
};

}  // namespace

// Arrays are held by value, so changing the copy's element leaves the original at 1. Objects are
// shared: the pointer is referenced by object, a and b, which gives a use count of 3.
TEST(ScriptValue, CopyingCopiesArraysButSharesObjects) {
  ScriptArray array;
  array.elements = {ScriptValue::Int32(1), ScriptValue::Wide(u"x")};
  ScriptValue original = ScriptValue::Array(array);
  ScriptValue copy = original;
  copy.ArrayValue().elements[0] = ScriptValue::Int32(99);
  EXPECT_EQ(original.ArrayValue().elements[0].IntegerValue(), 1);
  EXPECT_EQ(copy.ArrayValue().elements[0].IntegerValue(), 99);

  auto object = std::make_shared<FakeObject>();
  ScriptValue a = ScriptValue::Object(object);
  ScriptValue b = a;
  EXPECT_EQ(b.ObjectValue().get(), object.get());
  EXPECT_EQ(object.use_count(), 3);
}

TEST(ScriptValue, AssigningAnElementOfItsOwnArrayIsSafe) {
  ScriptArray inner;
  inner.elements = {ScriptValue::Wide(u"inner")};
  ScriptArray outer;
  outer.elements = {ScriptValue::Array(inner)};
  ScriptValue value = ScriptValue::Array(outer);
  // The source is an element inside the very value being assigned to. Afterwards the value must
  // hold the inner array with its text intact.
  value = value.ArrayValue().elements[0];
  ASSERT_TRUE(value.IsArray());
  EXPECT_EQ(value.ArrayValue().elements[0].WideText(), u"inner");
}

TEST(ScriptValue, AssigningTextKeepsKindAndContent) {
  struct Case {
    ScriptValue target;
    ScriptValue source;
  };
  // The cases cover wide text replaced by shorter and by longer text, narrow to narrow, a switch
  // between wide and narrow in both directions, and a number replaced by text. In every case the
  // target takes the source's kind and text form.
  Case cases[] = {
      {ScriptValue::Wide(u"a much longer text than the one assigned"), ScriptValue::Wide(u"short")},
      {ScriptValue::Wide(u"x"), ScriptValue::Wide(u"a text longer than the buffer it replaces")},
      {ScriptValue::Narrow("bytes"), ScriptValue::Narrow("other bytes")},
      {ScriptValue::Wide(u"wide"), ScriptValue::Narrow("narrow")},
      {ScriptValue::Narrow("narrow"), ScriptValue::Wide(u"wide")},
      {ScriptValue::Number(1), ScriptValue::Wide(u"text")},
  };
  for (Case& c : cases) {
    c.target = c.source;
    EXPECT_EQ(c.target.Kind(), c.source.Kind());
    EXPECT_EQ(ValueToText(c.target), ValueToText(c.source));
  }
  ScriptValue self = ScriptValue::Wide(u"self");
  const ScriptValue& alias = self;
  // Self-assignment through a reference must keep the text.
  self = alias;
  EXPECT_EQ(self.WideText(), u"self");
}

TEST(ScriptValue, KindsAndNamedValues) {
  EXPECT_TRUE(ScriptValue().IsEmpty());
  EXPECT_TRUE(ScriptValue::Null().IsNull());
  // Bool is stored as an Int16 holding 1, not as the separate Boolean kind.
  EXPECT_EQ(ScriptValue::Bool(true).Kind(), ValueKind::Int16);
  EXPECT_EQ(ScriptValue::Bool(true).IntegerValue(), 1);
  EXPECT_TRUE(ScriptValue::Nothing().IsNothing());
  EXPECT_EQ(ScriptValue::UInt8(200).NumberValue(), 200);
  EXPECT_EQ(ScriptValue::Error(-5).Kind(), ValueKind::Error);
}

// Numbers print with at most 15 significant digits and no trailing zeros. From 1E15 upward, and
// below 0.0001, the exponent form is used, so 123456789012345678 rounds to 1.23456789012346 and is
// printed with E17. Negative zero prints as 0, and 0.1 + 0.2 prints as 0.3 because its error lies
// beyond the fifteenth digit.
TEST(NumberToText, FifteenSignificantDigitsWithoutTrailingZeros) {
  struct Case {
    double number;
    std::u16string text;
  };
  const Case cases[] = {
      {0, u"0"},
      {-0.0, u"0"},
      {1, u"1"},
      {-0.5, u"-0.5"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {0.1 + 0.2, u"0.3"},
      {123.456, u"123.456"},
      {100, u"100"},
      {1e14, u"100000000000000"},
      {999999999999999, u"999999999999999"},
      {-999999999999999, u"-999999999999999"},
      {-7, u"-7"},
      {1e15, u"1E15"},
      {123456789012345678.0, u"1.23456789012346E17"},
      {-2.5e20, u"-2.5E20"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {1e-7, u"1E-7"},
      {1.5e-7, u"1.5E-7"},
      {-2.1e9, u"-2100000000"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {std::numeric_limits<double>::infinity(), u"INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.number), c.text) << c.number;
}

// An empty value gives empty text, and Null, Error and Nothing give fixed words. Currency shows
// its integer scaled by 10000 with up to four decimals: 12345678901234567 becomes
// 1234567890123.4567 and -5000 becomes -0.5. Single prints fewer digits, so one third shows as
// 0.3333333. Date 45351.5 is shown as a date and time, while 1e7 is shown as a plain number.
TEST(ValueToText, EveryKind) {
  auto object = std::make_shared<FakeObject>();
  ScriptArray array;
  struct Case {
    ScriptValue value;
    std::u16string text;
  };
  const Case cases[] = {
      {ScriptValue(), u""},
      {ScriptValue::Null(), u"NULL"},
      {ScriptValue::Error(7), u"ERROR"},
      {ScriptValue::Nothing(), u"NOTHING"},
      {ScriptValue::Object(object), u"123456"},
      {ScriptValue::Number(2.5), u"2.5"},
      {ScriptValue::Int32(-42), u"-42"},
      {ScriptValue::UInt16(65535), u"65535"},
      {ScriptValue::Bool(true), u"1"},
      {ScriptValue::Boolean(true), u"1"},
      {ScriptValue::Int8(-128), u"-128"},
      {ScriptValue::UInt32(4294967295U), u"4294967295"},
      {ScriptValue::Int64(-9223372036854775807 - 1), u"-9223372036854775808"},
      {ScriptValue::UInt64(18446744073709551615ULL), u"18446744073709551615"},
      {ScriptValue::Single(0.1F), u"0.1"},
      {ScriptValue::Single(1.0F / 3), u"0.3333333"},
      {ScriptValue::Single(3e20F), u"3E20"},
      {ScriptValue::Currency(12345678901234567), u"1234567890123.4567"},
      {ScriptValue::Currency(-5000), u"-0.5"},
      {ScriptValue::Currency(-9223372036854775807 - 1), u"-922337203685477.5808"},
      {ScriptValue::Date(45351.5), u"2024/02/29 12:00:00"},
      {ScriptValue::Date(1e7), u"10000000"},  // beyond the calendar: the number
      {ScriptValue::Wide(u"text"), u"text"},
      {ScriptValue::Narrow("abc"), u"abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueToText(c.value), c.text);

  // An array has no text form: TryValueToText returns false and clears the stale output instead of
  // leaving it.
  std::u16string text = u"stale";
  EXPECT_FALSE(TryValueToText(ScriptValue::Array(array), text));
  EXPECT_EQ(text, u"");
}

// Each of these kinds keeps its own ValueKind, counts as a number but not as a double, and reports
// its integer status. Each converts to the listed double, so Currency -15000 becomes -1.5. OfKind
// is only tried for kinds that IsDoubleExactKind accepts, and Currency and Int64 are not among
// them.
TEST(ScriptValue, AutomationKindsAreNumbersWithTheirOwnValue) {
  struct Case {
    ScriptValue value;
    ValueKind kind;
    double number;
    bool integer;
  };
  const Case cases[] = {
      {ScriptValue::Int8(-5), ValueKind::Int8, -5, true},
      {ScriptValue::UInt32(4000000000U), ValueKind::UInt32, 4e9, true},
      {ScriptValue::Int64(-7), ValueKind::Int64, -7, true},
      {ScriptValue::UInt64(18446744073709551615ULL), ValueKind::UInt64, 18446744073709551615.0, true},
      {ScriptValue::Boolean(true), ValueKind::Boolean, 1, true},
      {ScriptValue::Single(1.5F), ValueKind::Single, 1.5, false},
      {ScriptValue::Date(-1.25), ValueKind::Date, -1.25, false},
      {ScriptValue::Currency(-15000), ValueKind::Currency, -1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(c.value.Kind(), c.kind);
    EXPECT_TRUE(c.value.IsNumber());
    EXPECT_FALSE(c.value.IsDouble());
    EXPECT_EQ(c.value.IsInteger(), c.integer);
    EXPECT_EQ(c.value.NumberValue(), c.number);
    double number = 0;
    EXPECT_TRUE(ValueToNumber(c.value, number));
    EXPECT_EQ(number, c.number);
    // Copies keep the kind; OfKind rebuilds the kinds a double holds exactly.
    const ScriptValue copy = c.value;
    EXPECT_EQ(copy.Kind(), c.kind);
    if (IsDoubleExactKind(c.kind)) {
      EXPECT_EQ(ScriptValue::OfKind(c.kind, c.number).Kind(), c.kind);
    }
  }
  EXPECT_FALSE(IsDoubleExactKind(ValueKind::Currency));
  EXPECT_FALSE(IsDoubleExactKind(ValueKind::Int64));
  EXPECT_FALSE(IsNumberKind(ValueKind::Wide));
}

// DisplayText cuts text longer than 1024 characters to 1024 and appends three dots, and leaves
// exactly 1024 characters untouched. CR LF pairs and tabs become visible markers.
TEST(DisplayText, CutsLongStringsAndShowsLineBreaksAndTabs) {
  std::u16string longText(2000, u'a');
  std::u16string shown = DisplayText(ScriptValue::Wide(longText));
  EXPECT_EQ(shown, std::u16string(1024, u'a') + u"...");
  EXPECT_EQ(DisplayText(ScriptValue::Wide(std::u16string(1024, u'b'))), std::u16string(1024, u'b'));
  EXPECT_EQ(DisplayText(ScriptValue::Wide(u"a\r\nb\tc")), u"a<#CR>b<#TAB>c");
  // A lone CR or LF is not a line break of the display form.
  EXPECT_EQ(DisplayText(ScriptValue::Wide(u"a\rb\nc")), u"a\rb\nc");
}

TEST(RoundTo12Places, RemovesRepresentationErrors) {
  // 0.1 + 0.2 differs from 0.3 in binary, and rounding at the twelfth decimal place removes that
  // error. Ties at the twelfth place round away from zero: 1.5e-12 becomes 2e-12, its negative
  // becomes -2e-12, and 4e-13 becomes 0.
  EXPECT_EQ(RoundTo12Places(0.1 + 0.2), 0.3);
  EXPECT_NE(0.1 + 0.2, 0.3);  // so the case above really tests something
  EXPECT_EQ(RoundTo12Places(-(0.1 + 0.2)), -0.3);
  EXPECT_EQ(RoundTo12Places(1.0 / 3), 0.333333333333);
  EXPECT_EQ(RoundTo12Places(-1.0 / 3), -0.333333333333);
  // Half away from zero at the 12th place.
  EXPECT_EQ(RoundTo12Places(0.0000000000015), 0.000000000002);
  EXPECT_EQ(RoundTo12Places(-0.0000000000015), -0.000000000002);
  EXPECT_EQ(RoundTo12Places(0.0000000000004), 0.0);
}

// Whole numbers, huge magnitudes, NaN and infinities pass through unchanged. For
// 12345678.123456789, twelve decimals would need more than 15 significant digits, so the result
// equals the 15-digit text form, 12345678.1234568.
TEST(RoundTo12Places, WholeAndHugeNumbers) {
  EXPECT_EQ(RoundTo12Places(5), 5);
  EXPECT_EQ(RoundTo12Places(1e300), 1e300);
  EXPECT_EQ(RoundTo12Places(-4e18), -4e18);
  // Beyond about 9.2 million the 15-digit text form decides.
  EXPECT_EQ(RoundTo12Places(12345678.123456789), 12345678.1234568);
  EXPECT_EQ(RoundTo12Places(-98765432.987654321), -98765432.9876543);
  EXPECT_TRUE(std::isnan(RoundTo12Places(std::nan(""))));
  EXPECT_EQ(RoundTo12Places(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
}

// Numbers convert directly. Text converts when it is numeric after trimming spaces, including the
// $ hexadecimal form ($FF is 255) and an exponent without a sign. Empty, Null, non-numeric text,
// text with trailing letters, Nothing and Error all fail, and each failure prints only the length
// of the value's text form.
TEST(ValueToNumber, NumbersAndNumericStringsOnly) {
  double number = 0;
  EXPECT_TRUE(ValueToNumber(ScriptValue::Int16(1), number));
  EXPECT_EQ(number, 1);
  EXPECT_TRUE(ValueToNumber(ScriptValue::Wide(u" 12.5 "), number));
  EXPECT_EQ(number, 12.5);
  EXPECT_TRUE(ValueToNumber(ScriptValue::Narrow("$FF"), number));
  EXPECT_EQ(number, 255);
  EXPECT_TRUE(ValueToNumber(ScriptValue::Narrow("1E5"), number));
  EXPECT_EQ(number, 100000);
  for (const ScriptValue& value : {ScriptValue(), ScriptValue::Null(), ScriptValue::Wide(u"abc"),
                                   ScriptValue::Narrow("12x"), ScriptValue::Nothing(), ScriptValue::Error(1)}) {
    EXPECT_FALSE(ValueToNumber(value, number)) << ValueToText(value).size();
  }
}

// ValueIsTrue returns the truth and sets ok. Numbers and numeric text are true when nonzero, so
// the text 0.0 is false and -0.5 is true, and an empty value is false with ok set. Non-numeric or
// empty text, Null, Nothing, Error and arrays give false and clear ok. ok starts as the opposite
// of the expected flag, which proves it was written.
TEST(ValueIsTrue, ConditionTruth) {
  struct Case {
    ScriptValue value;
    bool truth;
    bool ok;
  };
  const Case cases[] = {
      {ScriptValue::Bool(true), true, true},
      {ScriptValue::Bool(false), false, true},
      {ScriptValue(), false, true},
      {ScriptValue::Number(0), false, true},
      {ScriptValue::Number(-0.5), true, true},
      {ScriptValue::Int32(2), true, true},
      {ScriptValue::Wide(u"1"), true, true},
      {ScriptValue::Wide(u"0"), false, true},
      {ScriptValue::Wide(u"0.0"), false, true},
      {ScriptValue::Wide(u"-3"), true, true},
      {ScriptValue::Narrow("0"), false, true},
      {ScriptValue::Wide(u"abc"), false, false},
      {ScriptValue::Wide(u""), false, false},
      {ScriptValue::Null(), false, false},
      {ScriptValue::Nothing(), false, false},
      {ScriptValue::Error(0), false, false},
      {ScriptValue::Array(ScriptArray{}), false, false},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(ValueIsTrue(c.value, ok), c.truth) << ValueToText(c.value).size();
    EXPECT_EQ(ok, c.ok) << static_cast<int>(c.value.Kind());
  }
}

// The plain test accepts an exponent with or without a sign. The strict test, chosen by the third
// argument, requires a sign after E, so 1E5 passes only the plain test. Hexadecimal allows at most
// 16 digits once leading zeros are ignored. An exponent that overflows, as in 1e999, fails, while
// 1e-999 passes.
TEST(IsNumericText, PlainAndStrictTests) {
  struct Case {
    std::u16string text;
    bool plain;
    bool strict;
  };
  const Case cases[] = {
      {u"123", true, true},
      {u"-1.5", true, true},
      {u"+7", true, true},
      {u".5", true, true},
      {u"5.", true, true},
      {u"1E5", true, false},
      {u"1e5", true, false},
      {u"1E+5", true, true},
      {u"1e-5", true, true},
      {u"1E", false, false},
      {u"1E+", false, false},
      {u"$FF", true, true},
      {u"$ff", true, true},
      {u"$", false, false},
      {u"$G1", false, false},
      {u"$FFFFFFFFFFFFFFFF", true, true},
      {u"$10000000000000000", false, false},
      {u"$0000000000000000001", true, true},
      {u"e", false, false},
      {u"E", false, false},
      {u"-", false, false},
      {u"+", false, false},
      {u".", false, false},
      {u"", false, false},
      {u"1.2.3", false, false},
      {u"--1", false, false},
      {u"1-", false, false},
      {u"12a", false, false},
      {u"1,000", false, false},
      {u"inf", false, false},
      {u"nan", false, false},
      {u"１２", false, false},  // full-width digits are text
      {u" 42 ", true, true},
      {u"\t42\r\n", true, true},
      {u"1e999", false, false},
      {u"1e-999", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumericText(c.text), c.plain) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(IsNumericText(c.text, false, true), c.strict) << std::string(c.text.begin(), c.text.end());
  }
  // With the second argument true, whitespace around the number makes the text non-numeric.
  EXPECT_FALSE(IsNumericText(u" 42", true));
  EXPECT_TRUE(IsNumericText(u"42", true));
}

// Without a point, the text may hold at most 32 characters. With a point, the point must lie
// within the first 32 characters and the whole text within 64. So 31 digits and a point pass, 32
// digits and a point fail, and 1. followed by 62 digits (64 characters) passes while 63 digits
// fail.
TEST(IsNumericText, LengthRules) {
  std::u16string digits40(40, u'1');
  EXPECT_FALSE(IsNumericText(digits40));
  std::u16string dotAt20 = std::u16string(19, u'1') + u"." + std::u16string(20, u'1');
  ASSERT_EQ(dotAt20.size(), 40u);
  EXPECT_TRUE(IsNumericText(dotAt20));
  EXPECT_TRUE(IsNumericText(std::u16string(32, u'1')));
  EXPECT_FALSE(IsNumericText(std::u16string(33, u'1')));
  std::u16string dotAt33 = std::u16string(32, u'1') + u"." + u"5";
  EXPECT_FALSE(IsNumericText(dotAt33));
  std::u16string dotAt32 = std::u16string(31, u'1') + u"." + u"55";
  EXPECT_TRUE(IsNumericText(dotAt32));
  std::u16string length64 = u"1." + std::u16string(62, u'1');
  std::u16string length65 = u"1." + std::u16string(63, u'1');
  EXPECT_TRUE(IsNumericText(length64));
  EXPECT_FALSE(IsNumericText(length65));
  EXPECT_EQ(TextToNumber(digits40), kNotANumberValue);
}

// $FFFFFFFFFFFFFFFF reads as -1, so 64-bit hexadecimal is taken as signed. Text that is not a
// number, including a bare $ or empty text, yields -2.1e9 instead of raising an error.
TEST(TextToNumber, ReadsDecimalAndHexadecimal) {
  EXPECT_EQ(TextToNumber(u"$FF"), 255);
  EXPECT_EQ(TextToNumber(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(TextToNumber(u"$7FFFFFFF"), 2147483647);
  EXPECT_EQ(TextToNumber(u"1.5E+3"), 1500);
  EXPECT_EQ(TextToNumber(u"-0.25"), -0.25);
  EXPECT_EQ(TextToNumber(u"0.1"), 0.1);
  EXPECT_EQ(TextToNumber(u" 3 "), 3);
  EXPECT_EQ(TextToNumber(u"abc"), -2.1e9);
  EXPECT_EQ(TextToNumber(u"$"), -2.1e9);
  EXPECT_EQ(TextToNumber(u""), -2.1e9);
}

// Values are tested through their text form, so 1e20, printed as 1E20 without an exponent sign,
// fails the strict test. Narrow text containing a double-byte character is not numeric.
TEST(IsNumericValue, UsesTheTextForm) {
  EXPECT_TRUE(IsNumericValue(ScriptValue::Int16(0)));
  EXPECT_TRUE(IsNumericValue(ScriptValue::Number(1.5)));
  EXPECT_FALSE(IsNumericValue(ScriptValue::Number(1e20), false, true));  // "1E20" lacks the exponent sign
  EXPECT_TRUE(IsNumericValue(ScriptValue::Narrow(" 12 ")));
  EXPECT_FALSE(IsNumericValue(ScriptValue::Narrow(" 12 "), true));
  EXPECT_FALSE(IsNumericValue(ScriptValue::Narrow("\x82\x50")));  // a double-byte character
  EXPECT_FALSE(IsNumericValue(ScriptValue()));
  EXPECT_FALSE(IsNumericValue(ScriptValue::Null()));
  EXPECT_FALSE(IsNumericValue(ScriptValue::Array(ScriptArray{})));
}

}  // namespace kobu
