/*
 * Checks a clock that either follows the system or stands still at a moment it was given. Set and
 * Advance both put it in manual mode, and UseSystemTime lets it follow the system again. The
 * conversion from system seconds to local time is tested on its own under a fixed time zone, which
 * is restored afterwards. A clock can also be marked as out of range, and then has no usable
 * reading until it is set again.
 */
#include "platform/core/local_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace solvane {

TEST(LocalClock, ManualTimeMovesExactly) {
  LocalClock clock;
  EXPECT_FALSE(clock.IsManual());

  const DateTime beforeMidnight = *DateTime::FromParts(2024, 2, 28, 23, 59, 59);
  clock.Set(beforeMidnight);
  EXPECT_EQ(clock.Now(), beforeMidnight);
  EXPECT_EQ(clock.Now(), beforeMidnight);  // frozen

  clock.Advance(TimeSpan::FromSeconds(1));
  // 2024 is a leap year, so the second after 28 February ends is the start of the 29th.
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2024, 2, 29));
  EXPECT_EQ(clock.Now().Date(), clock.Now());

  clock.Advance(TimeSpan::FromDays(1));
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2024, 3, 1));

  // Set back by more than a day.
  clock.Advance(-TimeSpan::FromHours(49));
  // From 1 March 00:00, 48 hours back is 28 February 00:00, and one more hour is 23:00 on the
  // 27th.
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2024, 2, 27, 23));

  clock.Set(DateTime::MaxValue());
  clock.Advance(TimeSpan::FromDays(1));
  EXPECT_EQ(clock.Now(), DateTime::MaxValue());
}

TEST(LocalClock, SystemTimeIsFollowedAgainAfterUseSystemTime) {
  LocalClock clock;
  clock.Set(DateTime::MinValue());
  clock.UseSystemTime();
  EXPECT_FALSE(clock.IsManual());
  EXPECT_GE(clock.Now().Year(), 2020);

  // Advancing a system clock freezes it near the current time.
  LocalClock other;
  // Read before the clock is advanced, so it is a lower bound for the moment at which the clock
  // froze. The upper bound leaves a day of slack for a slow run.
  const DateTime before = LocalClock::SystemNow();
  other.Advance(TimeSpan::FromDays(1));
  EXPECT_TRUE(other.IsManual());
  EXPECT_GE(other.Now(), before + TimeSpan::FromDays(1));
  EXPECT_LT(other.Now(), before + TimeSpan::FromDays(2));
}

}  // namespace solvane

namespace solvane {

// The system's seconds are turned into local time without a nanosecond count
// (which ends in 2262 and, before 1677, came out as a date of 1678): every
// moment of the years 1 to 9999 reads right, and none outside them reads at all.
TEST(LocalClock, SystemSecondsReadRightOverTheWholeRangeAndNothingOutsideIt) {
  const char* savedZone = std::getenv("TZ");
  // Copied before setenv can invalidate the pointer; after that savedZone only tells whether TZ
  // was set at all.
  const std::string saved = savedZone ? savedZone : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the new TZ value. Under UTC the expected dates follow directly
  // from the seconds.
  tzset();
  // Nanoseconds count forward from the second, so -1 with 500,000,000 is half a second before
  // 1970. The rows at 9,223,372,037 lie just past what 64 bits of nanoseconds can hold.
  // 999,999,900 nanoseconds are 9,999,999 ticks, the last tick of year 9999, and one second later
  // there is no date.
  struct Row {
    int64_t seconds, nanoseconds;
    std::optional<DateTime> expected;
  } rows[] = {
      {0, 0, DateTime::FromParts(1970, 1, 1)},
      {-1, 500'000'000, DateTime::FromParts(1969, 12, 31, 23, 59, 59, 500)},
      {9'223'372'037, 0, DateTime::FromParts(2262, 4, 11, 23, 47, 17)},
      {10'000'000'000, 0, DateTime::FromParts(2286, 11, 20, 17, 46, 40)},
      {-9'223'372'037, 0, DateTime::FromParts(1677, 9, 21, 0, 12, 43)},
      {-11'644'473'600, 0, DateTime::FromParts(1601, 1, 1)},
      {253'402'300'799, 999'999'900, DateTime::MaxValue()},
      {253'402'214'400, 0, DateTime::FromParts(9999, 12, 31)},
      {-62'135'596'800, 0, DateTime::MinValue()},
      {253'402'300'800, 0, std::nullopt},
      {-62'135'596'801, 0, std::nullopt},
      {INT64_MAX, 0, std::nullopt},
      {INT64_MIN, 0, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    const auto t = LocalClock::LocalTimeAt(r.seconds, r.nanoseconds);
    ASSERT_EQ(t.has_value(), r.expected.has_value());
    if (t) {
      // The text makes a failure readable; the ticks then check the fraction that the text leaves
      // out.
      EXPECT_EQ(SortableDateTimeText(*t), SortableDateTimeText(*r.expected));
      EXPECT_EQ(t->Ticks(), r.expected->Ticks());
    }
  }
  if (savedZone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(LocalClock, AClockPastTheRangeReadsAsUnusableUntilItIsSetAgain) {
  LocalClock clock;
  clock.SetOutOfRange();
  // TryNow reports the missing reading, while Now has to return some date and gives the latest
  // one.
  EXPECT_FALSE(clock.TryNow().has_value());
  EXPECT_EQ(clock.Now(), DateTime::MaxValue());
  clock.Set(*DateTime::FromParts(2026, 3, 14));
  EXPECT_EQ(clock.TryNow(), DateTime::FromParts(2026, 3, 14));
  EXPECT_TRUE(LocalClock::TrySystemNow().has_value());
}

}  // namespace solvane
