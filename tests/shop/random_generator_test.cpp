/*
 * Checks the random item amounts: which item types draw at all, how evenly a range is covered, how
 * the chance works and what happens at the int limits. The generator is one shared sequence, so
 * tests that depend on its draws seed it first, which makes their statistical checks repeatable.
 */
#include "economy/random_generator.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "platform/core/log.h"

namespace solvane::test {

namespace {

// Serves as a fingerprint of the sequence: with 1000 possible values, two lists of 20 would hardly
// agree by accident. A chance of 1.0 lets each draw through.
std::vector<int> Draws(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(RandomGenerator::GenerateItems("coins", 1, 1000, 1.0));
  return out;
}

// Stderr output is a global switch, so it is turned back on after each test. The capture receives
// lines while it is off, as the check for the empty range shows.
class RandomGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override { Log::SetStderrEnabled(true); }
  LogCapture log;
};

}  // namespace

TEST_F(RandomGeneratorTest, OtherItemTypesGetNothingAndDrawNothing) {
  RandomGenerator::Seed(42);
  const std::vector<int> plain = Draws(20);
  RandomGenerator::Seed(42);
  // Names have to match exactly, with case and trailing spaces counted. A refused name must not
  // advance the sequence either, or the 20 draws below would differ.
  for (const char* type : {"gems", "Coins", "DIAMONDS", "", "coins "})
    EXPECT_EQ(RandomGenerator::GenerateItems(type, 1, 5, 100.0), 0) << type;
  EXPECT_EQ(Draws(20), plain) << "the sequence goes on as if nothing was asked";
}

TEST_F(RandomGeneratorTest, TopUpAmountsCoverTheirRangesEvenly) {
  RandomGenerator::Seed(7);
  std::map<int, int> coins, diamonds;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    ++coins[RandomGenerator::GenerateItems("coins", 1, 5, 100.0)];
    ++diamonds[RandomGenerator::GenerateItems("diamonds", 0, 1, 10.0)];
  }
  ASSERT_EQ(coins.size(), 5u);
  for (auto [value, count] : coins) {
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 5);
    // Each of the five values is expected 1000 times, give or take 200. The diamonds below allow
    // 2500 give or take 250.
    EXPECT_NEAR(count, n / 5, n / 25) << value;
  }
  ASSERT_EQ(diamonds.size(), 2u) << "a chance of 10 always passes: 0 and 1 are drawn from the range";
  EXPECT_NEAR(diamonds[1], n / 2, n / 20);
}

TEST_F(RandomGeneratorTest, TheChanceIsAProbability) {
  RandomGenerator::Seed(3);
  int wins = 0;
  for (int i = 0; i < 4000; ++i) {
    EXPECT_EQ(RandomGenerator::GenerateItems("coins", 1, 1, 0.0), 0);
    wins += RandomGenerator::GenerateItems("diamonds", 1, 1, 0.25);
  }
  // A chance of 0.25 over 4000 tries gives 1000 on average with a standard deviation of about 27,
  // so 100 is a wide margin.
  EXPECT_NEAR(wins, 1000, 100);
}

TEST_F(RandomGeneratorTest, RangesAtTheIntLimitsIncludeBothEnds) {
  RandomGenerator::Seed(11);
  bool sawMax = false, sawMin = false;
  for (int i = 0; i < 200; ++i) {
    // With two possible values, 200 tries make it practically certain that both ends turn up if
    // they are included.
    int top = RandomGenerator::GenerateItems("coins", INT_MAX - 1, INT_MAX, 1.0);
    EXPECT_GE(top, INT_MAX - 1);
    sawMax = sawMax || top == INT_MAX;
    int bottom = RandomGenerator::GenerateItems("coins", INT_MIN, INT_MIN + 1, 1.0);
    EXPECT_LE(bottom, INT_MIN + 1);
    sawMin = sawMin || bottom == INT_MIN;
  }
  EXPECT_TRUE(sawMax);
  EXPECT_TRUE(sawMin);
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    // This range holds 2^32 values, more than an int can count, so its width cannot be worked out
    // in int.
    int any = RandomGenerator::GenerateItems("coins", INT_MIN, INT_MAX, 1.0);
    negative = negative || any < 0;
    positive = positive || any > 0;
  }
  EXPECT_TRUE(negative && positive) << "the whole int range";
  EXPECT_EQ(RandomGenerator::GenerateItems("coins", 9, 9, 1.0), 9);
  EXPECT_EQ(RandomGenerator::GenerateItems("coins", 5, 1, 1.0), 5) << "an empty range gives its lower bound";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RandomGenerator: the range 5..1 of coins is empty"));
}

}  // namespace solvane::test
