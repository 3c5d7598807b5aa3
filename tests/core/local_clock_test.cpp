#include "platform/core/local_clock.h"

#include <gtest/gtest.h>

namespace solvane {

TEST(LocalClock, ManualTimeMovesExactly) {
  LocalClock clock;
  EXPECT_FALSE(clock.IsManual());

  const DateTime beforeMidnight = *DateTime::FromParts(2024, 2, 28, 23, 59, 59);
  clock.Set(beforeMidnight);
  EXPECT_EQ(clock.Now(), beforeMidnight);
  EXPECT_EQ(clock.Now(), beforeMidnight);  // frozen

  clock.Advance(TimeSpan::FromSeconds(1));
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2024, 2, 29));
  EXPECT_EQ(clock.Now().Date(), clock.Now());

  clock.Advance(TimeSpan::FromDays(1));
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2024, 3, 1));

  // Set back by more than a day.
  clock.Advance(-TimeSpan::FromHours(49));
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
  const DateTime before = LocalClock::SystemNow();
  other.Advance(TimeSpan::FromDays(1));
  EXPECT_TRUE(other.IsManual());
  EXPECT_GE(other.Now(), before + TimeSpan::FromDays(1));
  EXPECT_LT(other.Now(), before + TimeSpan::FromDays(2));
}

}  // namespace solvane
