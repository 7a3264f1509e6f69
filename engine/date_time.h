#pragma once
// Calendar arithmetic for the date built-ins and the Date value kind, free of
// the platform. A moment is kept as milliseconds since 1899-12-30 00:00 on a
// linear scale (proleptic Gregorian calendar, no leap seconds); the frame
// stores it in the system's date type, TDateTime.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobu {

// Days since 1899-12-30; the fraction is the time of day. Before that date the
// whole value is negative while the fraction still counts forward from
// midnight (-1.25 is 1899-12-29 06:00), as the system's date type has it.
using TDateTime = double;

struct DateTimeParts {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
};

inline constexpr std::int64_t kMillisecondsPerDay = 86400000;

// Years 1 to 9999, months and days of that calendar, hours 0-23, minutes and
// seconds 0-59, milliseconds 0-999.
bool IsValidDateTime(const DateTimeParts& parts);

// Days from 1899-12-30 to the date (negative before it). The parts need not be
// valid: the month and day are taken as they stand.
std::int64_t DaysSinceEpoch(std::int32_t year, std::int32_t month, std::int32_t day);

std::int64_t ToMilliseconds(const DateTimeParts& parts);
DateTimeParts FromMilliseconds(std::int64_t milliseconds);

// Whether the moment lies in the years 1 to 9999.
bool InDateRange(std::int64_t milliseconds);

// The moment plus a number of days that may have a fraction, rounded to the
// millisecond; nullopt when the result leaves the years 1 to 9999.
std::optional<std::int64_t> AddDays(std::int64_t milliseconds, double days);

TDateTime ToDateTime(std::int64_t milliseconds);
// The moment of a TDateTime, rounded to the millisecond; nullopt when the value
// is not finite or lies outside the years 1 to 9999.
std::optional<std::int64_t> FromDateTime(TDateTime value);

// "yyyy/mm/dd hh:nn:ss" rounded to the second, as a date value reads: the time
// is left out at midnight, the date on day 0 (1899-12-30, a time alone).
std::u16string DateTimeText(std::int64_t milliseconds);

// A date as people write it: year/month/day ('-' also separates), optionally
// followed by hour:minute or hour:minute:second; or such a time alone (on day
// 0). Surrounding blanks are ignored. nullopt for anything else or an invalid
// date or time.
std::optional<std::int64_t> ReadDateTimeText(std::u16string_view text);

// Whole seconds since 2000-01-01 00:00:00. Days before 2000 count negatively,
// so that the seconds grow with the moment on both sides of that date.
std::int64_t SecondsSince2000(std::int64_t milliseconds);

// The date text of GETTIME once '/', ':' and spaces are removed: yyyymmdd,
// optionally followed by hhnnss; characters after those are ignored. nullopt
// when the text is shorter than a date, the fields are not all digits, or they
// do not form a valid date and time.
std::optional<DateTimeParts> ParseDateText(std::u16string_view text);

}  // namespace kobu
