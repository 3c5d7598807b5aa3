/*
 * Checks dates and time spans that are both kept as counts of 100-nanosecond ticks. Dates are
 * built from calendar parts or ticks, with an empty result for anything out of range, then read
 * back part by part and as sortable text. Arithmetic comes in two kinds: the operators clamp at
 * the ends of the range, while TryAdd reports that the result does not fit.
 */
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

namespace solvane {

TEST(DateTime, PartsRoundTripThroughTicks) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    DayOfWeek dow;
  };
  // The rows take the first and last years, the Unix epoch, a leap day in a century year divisible
  // by 400, and the day after a leap day.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0, DayOfWeek::Monday},           {1970, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday},
      {2000, 2, 29, 23, 59, 59, 999, DayOfWeek::Tuesday}, {2024, 3, 1, 12, 30, 15, 250, DayOfWeek::Friday},
      {9999, 12, 31, 23, 59, 59, 999, DayOfWeek::Friday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    auto t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    // The lines below dereference t, so the test must stop here if the date was refused.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Year(), c.y);
    EXPECT_EQ(t->Month(), c.mo);
    EXPECT_EQ(t->Day(), c.d);
    EXPECT_EQ(t->Hour(), c.h);
    EXPECT_EQ(t->Minute(), c.mi);
    EXPECT_EQ(t->Second(), c.s);
    EXPECT_EQ(t->Millisecond(), c.ms);
    EXPECT_EQ(t->DayOfWeek(), c.dow);
    EXPECT_EQ(t->Date(), DateTime::FromParts(c.y, c.mo, c.d));
  }
  // The Unix epoch sits at the tick count the runtime uses.
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1)->Ticks(), 621'355'968'000'000'000);
  // FromParts goes no finer than a millisecond, which is 10,000 ticks, so the last tick of year
  // 9999 lies 9,999 further on.
  EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999)->Ticks() + 9'999, DateTime::MaxTicks);
}

TEST(DateTime, RejectsFieldsOutOfRange) {
  EXPECT_FALSE(DateTime::FromParts(0, 1, 1));
  EXPECT_FALSE(DateTime::FromParts(10000, 1, 1));
  EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no leap day.
  EXPECT_FALSE(DateTime::FromParts(1900, 2, 29));
  EXPECT_FALSE(DateTime::FromParts(2024, 13, 1));
  EXPECT_FALSE(DateTime::FromParts(2024, 4, 31));
  EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 24));
  EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 0, 60));
  EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 0, 0, 0, 1000));
  // Valid ticks run from 0 to MaxTicks, both included.
  EXPECT_FALSE(DateTime::FromTicks(-1));
  EXPECT_FALSE(DateTime::FromTicks(DateTime::MaxTicks + 1));
}

TEST(DateTime, SortableTextReadsBackAndRefusesEveryOtherShape) {
  const auto t = DateTime::FromParts(2026, 2, 28, 23, 59, 7);
  ASSERT_TRUE(t);
  EXPECT_EQ(SortableDateTimeText(*t), "2026-02-28 23:59:07");
  EXPECT_EQ(ParseSortableDateTime("2026-02-28 23:59:07"), t);
  EXPECT_EQ(ParseSortableDateTime("0001-01-01 00:00:00"), DateTime::MinValue());
  // The form has a fixed width of 19 characters, so a missing zero or a trailing space is refused.
  // "+026" keeps the width, but a sign is not a digit.
  for (const char* bad : {"2026-02-29 10:00:00", "2026-13-01 10:00:00", "2026-01-01 24:00:00", "2026-1-01 10:00:00",
                          "2026-01-01T10:00:00", "2026-01-01 10:00:00 ", "+026-01-01 10:00:00", "", "0000-01-01 00:00:00"})
    EXPECT_EQ(ParseSortableDateTime(bad), std::nullopt) << bad;
}

TEST(DateTime, ArithmeticSaturatesOrReports) {
  const DateTime t = *DateTime::FromParts(2024, 12, 31, 23, 0);
  EXPECT_EQ(t + TimeSpan::FromHours(1), DateTime::FromParts(2025, 1, 1));
  EXPECT_EQ((t + TimeSpan::FromDays(1)) - t, TimeSpan::FromDays(1));
  EXPECT_EQ(DateTime::MinValue() - DateTime::MaxValue(), TimeSpan::FromTicks(-DateTime::MaxTicks));

  // A sum past either end stays at that end instead of wrapping round.
  EXPECT_EQ(DateTime::MaxValue() + TimeSpan::FromSeconds(1), DateTime::MaxValue());
  EXPECT_EQ(DateTime::MaxValue() + TimeSpan::MaxValue(), DateTime::MaxValue());
  EXPECT_EQ(DateTime::MinValue() - TimeSpan::FromTicks(1), DateTime::MinValue());
  // Taking away the most negative span is a huge step forward, so the result must be the top of
  // the range, not the bottom.
  EXPECT_EQ(DateTime::MinValue() - TimeSpan::MinValue(), DateTime::MaxValue());
  EXPECT_FALSE(DateTime::MaxValue().TryAdd(TimeSpan::FromTicks(1)));
  EXPECT_FALSE(DateTime::MinValue().TryAdd(TimeSpan::MinValue()));
  EXPECT_EQ(t.TryAdd(TimeSpan::FromHours(1)), DateTime::FromParts(2025, 1, 1));
}

TEST(TimeSpan, ComponentsFollowTheSignOfTheSpan) {
  // In seconds this is 86,400 + 7,200 + 180 + 4 = 93,784, the number the totals below are checked
  // against.
  const TimeSpan span =
      TimeSpan::FromDays(1) + TimeSpan::FromHours(2) + TimeSpan::FromMinutes(3) + TimeSpan::FromSeconds(4);
  EXPECT_EQ(span.Days(), 1);
  EXPECT_EQ(span.Hours(), 2);
  EXPECT_EQ(span.Minutes(), 3);
  EXPECT_EQ(span.Seconds(), 4);
  EXPECT_EQ(span.Milliseconds(), 0);
  EXPECT_DOUBLE_EQ(span.TotalSeconds(), 93'784.0);
  EXPECT_DOUBLE_EQ(span.TotalHours(), 93'784.0 / 3600);

  const TimeSpan negative = -span;
  // Every part carries the minus sign. Rounding the days down instead would give -2 days with
  // positive hours.
  EXPECT_EQ(negative.Days(), -1);
  EXPECT_EQ(negative.Hours(), -2);
  EXPECT_EQ(negative.Minutes(), -3);
  EXPECT_EQ(negative.Seconds(), -4);
  EXPECT_DOUBLE_EQ(negative.TotalMinutes(), -93'784.0 / 60);
  EXPECT_LT(negative, TimeSpan::Zero());

  // A clock set back by more than a day: hours stay within a day.
  const TimeSpan longSpan = TimeSpan::FromHours(49.5);
  // 49.5 hours are two days of 24 plus 1.5 hours, so Hours() gives 1, not 49.
  EXPECT_EQ(longSpan.Days(), 2);
  EXPECT_EQ(longSpan.Hours(), 1);
  EXPECT_EQ(longSpan.Minutes(), 30);
}

TEST(TimeSpan, FactoriesRoundToMillisecondsAndSaturate) {
  // 61.0004 seconds are 61,000.4 milliseconds, which round to 61,000. Halves move away from zero,
  // so 0.0005 seconds become 1 millisecond and -0.0005 become -1.
  EXPECT_EQ(TimeSpan::FromSeconds(61.0004).Ticks(), 61'000 * TimeSpan::TicksPerMillisecond);
  EXPECT_EQ(TimeSpan::FromSeconds(0.0005).Milliseconds(), 1);
  EXPECT_EQ(TimeSpan::FromSeconds(-0.0005).Milliseconds(), -1);
  EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 2 * TimeSpan::TicksPerMillisecond);
  // Values too large for the tick count clamp to the nearest end, and NaN, which has no nearest
  // end, becomes zero.
  EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::MaxValue());
  EXPECT_EQ(TimeSpan::FromDays(-1e300), TimeSpan::MinValue());
  EXPECT_EQ(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), TimeSpan::Zero());
  EXPECT_EQ(TimeSpan::MaxValue() + TimeSpan::FromTicks(1), TimeSpan::MaxValue());
  EXPECT_EQ(TimeSpan::MinValue() - TimeSpan::FromTicks(1), TimeSpan::MinValue());
  EXPECT_EQ(-TimeSpan::MinValue(), TimeSpan::MaxValue());
}

}  // namespace solvane
