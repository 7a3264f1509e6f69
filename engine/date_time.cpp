/*
 * Converts between calendar dates and a linear count of milliseconds from 1899-12-30, the scale of
 * the Date value kind. DaysSinceEpoch and FromMilliseconds run the civil-date algorithm in each
 * direction on eras of 400 years, moved to that origin by one constant. ToMilliseconds, AddDays
 * and FromDateTime build on them, checking results that can leave the years 1 to 9999 with
 * InDateRange. The two text readers fill DateTimeParts and validate them with IsValidDateTime
 * before converting, and DateTimeText formats a moment back.
 */
#include "engine/date_time.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace kobu {

namespace {

// DaysSinceEpoch subtracts it and FromMilliseconds adds it back, moving day 0 between the two
// origins; the first day of the 1970 origin is day 25569 here.
constexpr std::int64_t kDaysFrom1970To1899 = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr std::int64_t kEpochTo2000 = 36526;          // 2000-01-01 counted from 1899-12-30

// Floor division: moments before the epoch belong to the day that began before them.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  // For -1 / 86400000 the quotient truncates to 0, the remainder is nonzero and the signs differ,
  // so it becomes -1: one millisecond before midnight belongs to the previous day.
  if (value % divisor != 0 && (value < 0) != (divisor < 0)) --quotient;
  return quotient;
}

bool IsLeapYear(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes kDays by month - 1, so month must be 1 to 12; IsValidDateTime checks that before
  // asking for the day count.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The bounds of InDateRange: the first millisecond of year 1, and the first of year 10000, which
// is excluded.
const std::int64_t kFirstMoment = DaysSinceEpoch(1, 1, 1) * kMillisecondsPerDay;
const std::int64_t kEndMoment = DaysSinceEpoch(10000, 1, 1) * kMillisecondsPerDay;

// The digits text[from, from + count) as a number; nullopt unless all are ASCII digits.
std::optional<std::int32_t> DigitsAt(std::u16string_view text, std::size_t from, std::size_t count) {
  std::int32_t number = 0;
  // The caller keeps from + count inside the text; ParseDateText does so by requiring 8 or 14
  // characters before reading.
  for (std::size_t i = from; i < from + count; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  return number;
}

}  // namespace

bool IsValidDateTime(const DateTimeParts& parts) {
  if (parts.year < 1 || parts.year > 9999 || parts.month < 1 || parts.month > 12) return false;
  if (parts.day < 1 || parts.day > DaysInMonth(parts.year, parts.month)) return false;
  return parts.hour >= 0 && parts.hour < 24 && parts.minute >= 0 && parts.minute < 60 && parts.second >= 0 &&
         parts.second < 60 && parts.millisecond >= 0 && parts.millisecond < 1000;
}

std::int64_t DaysSinceEpoch(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Days from civil (H. Hinnant's algorithm), counted from 1970-01-01 first.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Subtracting 399 makes the division round down for negative years, so year -1 falls in era -1,
  // not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Months count from March, so February ends the year and a leap day never shifts the days before
  // a later month: March is 0, January 10.
  const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
  // Days in the year before the month: for April (1) that is (153 + 2) / 5 = 31.
  const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468 - kDaysFrom1970To1899;
}

std::int64_t ToMilliseconds(const DateTimeParts& parts) {
  const std::int64_t days = DaysSinceEpoch(parts.year, parts.month, parts.day);
  return days * kMillisecondsPerDay + ((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000LL +
         parts.millisecond;
}

DateTimeParts FromMilliseconds(std::int64_t milliseconds) {
  // Floor division keeps ofDay between 0 and 86399999 for moments before the epoch too.
  const std::int64_t days = FloorDivide(milliseconds, kMillisecondsPerDay);
  const std::int64_t ofDay = milliseconds - days * kMillisecondsPerDay;
  // Undoes both shifts of DaysSinceEpoch, so z counts days from the start of the algorithm's year
  // 0.
  const std::int64_t z = days + kDaysFrom1970To1899 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Removes the leap days before dividing by 365: dayOfEra 1460, the last day of the fourth year,
  // gives 1459 / 365 = 3.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  DateTimeParts parts;
  parts.day = static_cast<std::int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  parts.month = static_cast<std::int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  // January and February belong to the next civil year, since the era's years begin in March.
  parts.year = static_cast<std::int32_t>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
  parts.hour = static_cast<std::int32_t>(ofDay / 3600000);
  parts.minute = static_cast<std::int32_t>(ofDay / 60000 % 60);
  parts.second = static_cast<std::int32_t>(ofDay / 1000 % 60);
  parts.millisecond = static_cast<std::int32_t>(ofDay % 1000);
  return parts;
}

bool InDateRange(std::int64_t milliseconds) { return milliseconds >= kFirstMoment && milliseconds < kEndMoment; }

std::optional<std::int64_t> AddDays(std::int64_t milliseconds, double days) {
  const double offset = std::round(days * static_cast<double>(kMillisecondsPerDay));
  // Beyond this the sum leaves the calendar anyway; checking first keeps the
  // conversion to an integer defined.
  constexpr double kLimit = 4.0e14;
  // Written as a negated comparison so that a NaN offset is rejected too.
  if (!(std::fabs(offset) < kLimit)) return std::nullopt;
  const std::int64_t moved = milliseconds + static_cast<std::int64_t>(offset);
  if (!InDateRange(moved)) return std::nullopt;
  return moved;
}

TDateTime ToDateTime(std::int64_t milliseconds) {
  const std::int64_t days = FloorDivide(milliseconds, kMillisecondsPerDay);
  const double fraction = static_cast<double>(milliseconds - days * kMillisecondsPerDay) / kMillisecondsPerDay;
  // Before the epoch the fraction is subtracted: -64800000 ms gives days -1 and fraction 0.25,
  // hence -1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<std::int64_t> FromDateTime(TDateTime value) {
  // Beyond the years 1 to 9999 anyway; checking first keeps the conversion defined.
  if (!(std::fabs(value) < 3.0e6)) return std::nullopt;
  // Inverse of ToDateTime's sign rule: -1.25 splits into day -1 and fraction 0.25, giving
  // -86400000 + 21600000 ms.
  const double days = std::trunc(value);
  const double fraction = std::fabs(value - days);
  const std::int64_t moment = static_cast<std::int64_t>(days) * kMillisecondsPerDay +
                              static_cast<std::int64_t>(std::round(fraction * kMillisecondsPerDay));
  if (!InDateRange(moment)) return std::nullopt;
  return moment;
}

std::u16string DateTimeText(std::int64_t milliseconds) {
  // Adding 500 before the floor rounds to the nearest second, halves upward: 1500 ms becomes 2 s.
  const std::int64_t seconds = FloorDivide(milliseconds + 500, 1000);
  const DateTimeParts parts = FromMilliseconds(seconds * 1000);
  const bool hasDate = FloorDivide(seconds, 86400) != 0;
  const bool hasTime = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
  char buffer[32];
  std::string text;
  if (hasDate || !hasTime) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", parts.year, parts.month, parts.day);
    text = buffer;
  }
  if (hasTime) {
    std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d", text.empty() ? "" : " ", parts.hour, parts.minute,
                  parts.second);
    text += buffer;
  }
  return std::u16string(text.begin(), text.end());
}

std::optional<std::int64_t> ReadDateTimeText(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  // Runs of digits and the separator that ended each.
  std::int32_t fields[6] = {};
  char16_t separators[6] = {};
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (count == 6) return std::nullopt;
    std::size_t digits = 0;
    std::int32_t number = 0;
    // At most five digits make one field, so the number stays far inside int32; a sixth digit is
    // taken as the separator, which none of the checks below accepts.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 5; ++i, ++digits) {
      number = number * 10 + (text[i] - u'0');
    }
    // Reached by a leading separator, two separators in a row, or any character that is not a
    // digit.
    if (digits == 0) return std::nullopt;
    fields[count] = number;
    // 0 records that the text ended right after this field.
    separators[count] = i < text.size() ? text[i] : 0;
    ++count;
    if (i < text.size()) ++i;
  }
  DateTimeParts parts;
  std::size_t timeAt = 0;
  const auto dateSeparator = [](char16_t c) { return c == u'/' || c == u'-'; };
  // A date needs the same separator twice, '/' or '-': Y/M/D and Y-M-D read, Y/M-D does not.
  if (count >= 3 && dateSeparator(separators[0]) && separators[1] == separators[0]) {
    parts.year = fields[0];
    parts.month = fields[1];
    parts.day = fields[2];
    // A date alone must end the text; with a time after it, a blank must part the two.
    if (count == 3 && separators[2] != 0) return std::nullopt;
    if (count > 3 && separators[2] != u' ') return std::nullopt;
    timeAt = 3;
  } else {
    parts.year = 1899;
    parts.month = 12;
    parts.day = 30;
  }
  const std::size_t timeFields = count - timeAt;
  // Without a date at least hour and minute are needed, so empty text or a lone number fails.
  if (timeAt == 0 && timeFields < 2) return std::nullopt;
  if (timeFields == 1 || timeFields > 3) return std::nullopt;
  for (std::size_t k = timeAt; k + 1 < count; ++k) {
    if (separators[k] != u':') return std::nullopt;
  }
  // The last field must end the text, so a trailing ':' fails.
  if (timeFields > 0 && separators[count - 1] != 0) return std::nullopt;
  if (timeFields >= 2) {
    parts.hour = fields[timeAt];
    parts.minute = fields[timeAt + 1];
    if (timeFields == 3) parts.second = fields[timeAt + 2];
  }
  if (!IsValidDateTime(parts)) return std::nullopt;
  return ToMilliseconds(parts);
}

std::int64_t SecondsSince2000(std::int64_t milliseconds) {
  // Shifting to the 2000 origin before the floor makes half a second before it count as -1.
  return FloorDivide(milliseconds - kEpochTo2000 * kMillisecondsPerDay, 1000);
}

std::optional<DateTimeParts> ParseDateText(std::u16string_view text) {
  std::u16string compact;
  for (char16_t c : text) {
    if (c != u'/' && c != u':' && c != u' ') compact.push_back(c);
  }
  // The time is read only when all six of its digits are present, so 9 to 13 characters are read
  // as a date alone.
  if (compact.size() < 8) return std::nullopt;
  DateTimeParts parts;
  const auto year = DigitsAt(compact, 0, 4);
  const auto month = DigitsAt(compact, 4, 2);
  const auto day = DigitsAt(compact, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  parts.year = *year;
  parts.month = *month;
  parts.day = *day;
  if (compact.size() >= 14) {
    const auto hour = DigitsAt(compact, 8, 2);
    const auto minute = DigitsAt(compact, 10, 2);
    const auto second = DigitsAt(compact, 12, 2);
    if (!hour || !minute || !second) return std::nullopt;
    parts.hour = *hour;
    parts.minute = *minute;
    parts.second = *second;
  }
  if (!IsValidDateTime(parts)) return std::nullopt;
  return parts;
}

}  // namespace kobu
