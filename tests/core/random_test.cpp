/*
 * Checks two generators, one giving floats and ranges, the other integers and doubles, for
 * repeatable sequences and for their bounds. A generator gets its sequence from an explicit seed,
 * or from the shared global seed when built without one.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/core/log.h"

namespace solvane {

TEST(Random, SameSeedGivesSameSequence) {
  Random a(42), b(42), c(43);
  SystemRandom sa(42), sb(42);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const float va = a.Value();
    EXPECT_EQ(va, b.Value());
    differs |= va != c.Value();
    EXPECT_EQ(sa.Next(), sb.Next());
  }
  EXPECT_TRUE(differs);
}

TEST(Random, GlobalSeedMakesDefaultGeneratorsRepeatable) {
  auto draw = [] {
    SystemRandom first;
    Random second;
    // Braced initialisers are evaluated left to right, so the three draws happen in a fixed order.
    return std::vector<double>{first.NextDouble(), first.NextDouble(), second.Value()};
  };
  SetGlobalSeed(7);
  const auto run1 = draw();
  // Seeding again is what makes the second run start from the same state; building the generators
  // in draw() takes from the global seed.
  SetGlobalSeed(7);
  EXPECT_EQ(draw(), run1);
}

TEST(Random, RangesStayWithinBounds) {
  Random r(1);
  SystemRandom s(1);
  bool sawLowInt = false, sawHighInt = false;
  for (int i = 0; i < 20'000; ++i) {
    const float v = r.Value();
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    const float f = r.Range(-2.5f, 7.0f);
    EXPECT_TRUE(f >= -2.5f && f <= 7.0f);
    const float swapped = r.Range(7.0f, -2.5f);
    EXPECT_TRUE(swapped >= -2.5f && swapped <= 7.0f);
    // The integer form excludes its upper bound, so 1 to 6 yields 1 to 5, while the float form
    // admits both ends.
    const int n = r.Range(1, 6);
    EXPECT_TRUE(n >= 1 && n < 6);
    sawLowInt |= n == 1;
    sawHighInt |= n == 5;

    const double d = s.NextDouble();
    EXPECT_TRUE(d >= 0.0 && d < 1.0);
    const int k = s.Next();
    EXPECT_TRUE(k >= 0 && k < INT_MAX);
    const int m = s.Next(3);
    EXPECT_TRUE(m >= 0 && m < 3);
    const int w = s.Next(-10, 10);
    EXPECT_TRUE(w >= -10 && w < 10);
    // The width of this range is 2^32 - 1, which an int cannot hold.
    const int wide = s.Next(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
  }
  EXPECT_TRUE(sawLowInt && sawHighInt);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  EXPECT_EQ(r.Range(INT_MIN, INT_MIN + 1), INT_MIN);
  EXPECT_EQ(s.Next(4, 4), 4);
  EXPECT_EQ(s.Next(0), 0);
  EXPECT_EQ(s.Next(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(Random, InvalidSystemRangesAreLoggedNotUndefined) {
  LogCapture capture;
  // Silences the expected errors on the console; the capture still receives them, one for each of
  // the three bad calls.
  Log::SetStderrEnabled(false);
  SystemRandom s(3);
  EXPECT_EQ(s.Next(5, 3), 5);
  EXPECT_EQ(s.Next(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(s.Next(-1), 0);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 3u);
}

}  // namespace solvane
