/*
 * Converts between tick counts and calendar fields, and does span and date arithmetic that
 * saturates instead of wrapping. A DateTime holds only ticks since 0001-01-01, kept within
 * 0..MaxTicks; Year, Month and Day derive the civil date again on each call, and FromParts goes
 * the other way after checking its fields. The sortable text functions build on those same
 * conversions.
 */
#include "platform/core/date_time.h"

#include <fmt/format.h>

#include <cmath>

namespace solvane {

namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kDaysTo1970 = 719'162;

// Civil-date conversions over 400-year eras (the well-known public-domain
// algorithm by Howard Hinnant), counted from 1970-01-01.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day falls at the year's end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
  // gives 155 / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Check: 1970-01-01 has era 4 and day 135'080 within it, and 584'388 + 135'080 - 719'468 = 0.
  return era * 146'097 + doe - 719'468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719'468;
  const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const int64_t doe = z - era * 146'097;
  // Takes out the leap days so that the division by 365 does not run ahead. On an era's last day,
  // 146'096, it gives (146'096 - 100 + 4 - 1) / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (m <= 2));
  *month = m;
  *day = d;
}

// A sum overflows only when both operands have the same sign, so the sign of `b` tells which end
// was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// Subtracting a negative `b` can only overflow upwards, hence the opposite test to SaturatingAdd.
int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

TimeSpan Interval(double value, int64_t ticksPerUnit) {
  // NaN must leave here: both range tests below are false for it, and converting it to an integer
  // is undefined.
  if (std::isnan(value)) return TimeSpan::Zero();
  // Rounds in milliseconds before scaling to ticks: 2.5 ms becomes 3 ms, or 30'000 ticks.
  const double ms = std::round(value * (static_cast<double>(ticksPerUnit) / TimeSpan::TicksPerMillisecond));
  const double ticks = ms * TimeSpan::TicksPerMillisecond;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (ticks >= 9223372036854775808.0) return TimeSpan::MaxValue();
  if (ticks <= -9223372036854775808.0) return TimeSpan::MinValue();
  return TimeSpan::FromTicks(static_cast<int64_t>(ticks));
}

}  // namespace

TimeSpan TimeSpan::FromDays(double days) { return Interval(days, TicksPerDay); }
TimeSpan TimeSpan::FromHours(double hours) { return Interval(hours, TicksPerHour); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return Interval(minutes, TicksPerMinute); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return Interval(seconds, TicksPerSecond); }
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return Interval(milliseconds, TicksPerMillisecond);
}

// INT64_MIN has no positive counterpart, so its negation becomes INT64_MAX.
TimeSpan TimeSpan::operator-() const { return TimeSpan(ticks_ == INT64_MIN ? INT64_MAX : -ticks_); }

TimeSpan& TimeSpan::operator+=(TimeSpan other) {
  ticks_ = SaturatingAdd(ticks_, other.ticks_);
  return *this;
}

TimeSpan& TimeSpan::operator-=(TimeSpan other) {
  ticks_ = SaturatingSub(ticks_, other.ticks_);
  return *this;
}

std::optional<DateTime> DateTime::FromTicks(int64_t ticks) {
  // Keeps the 0..MaxTicks range that the civil conversions and the other accessors count on.
  if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
  return DateTime(ticks);
}

bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
  // Checks year and month too: DaysInMonth returns 0 for a bad one, which no day of 1 or more can
  // satisfy.
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (millisecond < 0 || millisecond > 999) return std::nullopt;
  // Moves the origin from 1970 to year 1, so 0001-01-01 gives -719'162 + 719'162 = 0.
  const int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
  return DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                  minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                  millisecond * TimeSpan::TicksPerMillisecond);
}

void DateTime::Civil(int* year, int* month, int* day) const {
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, year, month, day);
}

int DateTime::Year() const {
  int y, m, d;
  Civil(&y, &m, &d);
  return y;
}

int DateTime::Month() const {
  int y, m, d;
  Civil(&y, &m, &d);
  return m;
}

int DateTime::Day() const {
  int y, m, d;
  Civil(&y, &m, &d);
  return d;
}

// Sunday is 0 in the enum, so day 0 gives (0 + 1) % 7 = 1. The enum is written with its namespace
// because this method hides its name inside the class.
DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<::solvane::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

std::optional<DateTime> DateTime::TryAdd(TimeSpan span) const {
  int64_t r;
  // Both a 64-bit overflow and a sum outside the date range give an empty result.
  if (__builtin_add_overflow(ticks_, span.Ticks(), &r)) return std::nullopt;
  return FromTicks(r);
}

DateTime& DateTime::operator+=(TimeSpan span) {
  // Saturating before the clamp matters: a wrapped sum would turn negative and end up at MinValue
  // instead of MaxValue.
  const int64_t r = SaturatingAdd(ticks_, span.Ticks());
  ticks_ = r < 0 ? 0 : (r > MaxTicks ? MaxTicks : r);
  return *this;
}

DateTime& DateTime::operator-=(TimeSpan span) {
  const int64_t r = SaturatingSub(ticks_, span.Ticks());
  ticks_ = r < 0 ? 0 : (r > MaxTicks ? MaxTicks : r);
  return *this;
}

std::optional<DateTime> ParseSortableDateTime(std::string_view text) {
  // 'd' stands for a digit; every other character must match exactly.
  static constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool ok = kPattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kPattern[i];
    if (!ok) return std::nullopt;
  }
  // Needs no checks of its own, since the loop above has proved that these positions hold digits.
  auto number = [&](size_t at, size_t length) {
    int v = 0;
    for (size_t i = at; i < at + length; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  return DateTime::FromParts(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                             number(17, 2));
}

// Fractions of a second are dropped, so parsing the text back gives the time cut to a whole
// second.
std::string SortableDateTimeText(DateTime t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                     t.Second());
}

}  // namespace solvane
