/*
 * Samples the noise function at whole-number points, over a fine grid and at extreme inputs,
 * checking range, spread, repeatability and the lack of jumps.
 */
#include "platform/core/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace solvane {

TEST(PerlinNoise, IsHalfOnTheLatticeAndWithinUnitRange) {
  for (float x : {0.0f, 1.0f, -3.0f, 255.0f, 65000.0f})
    for (float y : {0.0f, 7.0f, -1.0f}) EXPECT_FLOAT_EQ(PerlinNoise(x, y), 0.5f) << x << "," << y;

  float lo = 1, hi = 0;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j) {
      // The fractional steps keep the samples off the lattice, where 0.5 alone would hide a broken
      // blend; x runs from -9 to about 18.26, so negative cells are crossed too.
      const float v = PerlinNoise(i * 0.137f - 9.0f, j * 0.291f + 60'000.0f);
      ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // Not a constant: it spreads well across the range.
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  EXPECT_EQ(PerlinNoise(std::numeric_limits<float>::infinity(), 0), 0.5f);
  EXPECT_EQ(PerlinNoise(3e38f, -3e38f), 0.5f);
}

TEST(PerlinNoise, IsDeterministicAndSmooth) {
  for (float x = 0.05f; x < 10; x += 0.77f) {
    const float y = x * 0.5f + 0.3f;
    EXPECT_EQ(PerlinNoise(x, y), PerlinNoise(x, y));
    // A step of 0.001 may change the result by less than 0.01, so a jump at a cell border would
    // show.
    EXPECT_LT(std::fabs(PerlinNoise(x + 0.001f, y) - PerlinNoise(x, y)), 0.01f);
    EXPECT_LT(std::fabs(PerlinNoise(x, y + 0.001f) - PerlinNoise(x, y)), 0.01f);
  }
}

}  // namespace solvane
