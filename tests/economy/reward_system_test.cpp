// The timed rewards on a frozen local clock: the countdown, the daily ladder,
// the minute and five-minute clocks, and that every announced grant is paid.

#include "economy/reward_system.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "hub/start_scene_manager.h"
#include "platform/core/culture.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane::test {

// Keeps the local clock frozen, so time passes only where a test moves it and countdown texts can
// be compared exactly. The culture is fixed as well, because the reward times are stored as text
// in the current culture's format.
class RewardClock : public ::testing::Test {
 protected:
  RewardClock() {
    Log::SetStderrEnabled(false);
    Culture::SetCurrent("en-US");
  }
  ~RewardClock() override {
    LocalClock::Shared().UseSystemTime();
    Culture::SetCurrent(savedCulture);
    Log::SetStderrEnabled(true);
  }

  // The result is dereferenced unchecked, so the parts must form a real date and time.
  static DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return *DateTime::FromParts(year, month, day, hour, minute, second);
  }

  // The manager with its two labels and the reward system with its countdown
  // label; the clock stands at `now` when the first frame starts them.
  void Build(DateTime now, bool withLabel = true) {
    LocalClock::Shared().Set(now);
    SceneNode* m = engine.CreateNode("StartSceneManager");
    manager = m->AddComponent<StartSceneManager>();
    coins = engine.CreateNode("Coins")->AddComponent<ui::RichLabel>();
    diamonds = engine.CreateNode("Diamonds")->AddComponent<ui::RichLabel>();
    manager->coinsTextObj = coins;
    manager->diamondsTextObj = diamonds;
    SceneNode* labelNode = engine.CreateNode("Reward");
    countdown = labelNode->AddComponent<ui::Text>();
    rewards = engine.CreateNode("RewardSystem")->AddComponent<RewardSystem>();
    // Without the label the text component still exists in the scene, but the reward system holds
    // no reference to it.
    if (withLabel) rewards->timeToNextRewardTextObj = countdown;
  }

  // One frame after the clock has moved on by `seconds`.
  void Frame(double seconds = 0) {
    // Negative seconds set the clock back. Zero leaves the clock untouched, which the test with an
    // out-of-range clock relies on. The 0.02 given to the engine is frame time and does not add to
    // the local clock.
    if (seconds != 0) LocalClock::Shared().Advance(TimeSpan::FromSeconds(seconds));
    engine.Step(0.02f);
  }
  void Frames(int n, double secondsEach) {
    for (int i = 0; i < n; ++i) Frame(secondsEach);
  }

  // The daily and the timed grant messages share this beginning, so one count covers them both.
  size_t Grants() const { return log.Count("Gave "); }

  // Member initialisers run before the constructor body, so this holds the culture from before the
  // switch to en-US; the destructor puts it back.
  const std::string savedCulture{Culture::Current().Name()};
  // Outlives the engine because it is declared first, so messages from the engine's shutdown are
  // captured too.
  LogCapture log;
  Engine engine;
  Scene& scene = engine.CreateScene("Start", 0);
  Prefs& prefs = *engine.prefs();
  StartSceneManager* manager = nullptr;
  ui::RichLabel* coins = nullptr;
  ui::RichLabel* diamonds = nullptr;
  ui::Text* countdown = nullptr;
  RewardSystem* rewards = nullptr;
};

TEST_F(RewardClock, AFirstRunCountsDownToMidnightAndTheTimedClocksWaitForActivation) {
  Build(At(2024, 5, 10, 10, 0, 0));
  Frame();
  EXPECT_EQ(rewards->consecutiveLoginDays, 0);
  EXPECT_EQ(countdown->text, "14:00:00");
  // 30 frames of 60 seconds would be enough for 30 minute grants and 6 five-minute ones if those
  // clocks ran without being activated.
  Frames(30, 60);  // half an hour
  EXPECT_EQ(Grants(), 0u);
  EXPECT_EQ(countdown->text, "13:30:00");
  EXPECT_EQ(manager->Coins, 0);
}

TEST_F(RewardClock, MidnightGrantsTheDailyRewardOnceAndPaysIt) {
  prefs.SetInt("Coins", 4);
  Build(At(2024, 5, 10, 23, 59, 59));
  Frame();
  EXPECT_EQ(countdown->text, "00:00:01");
  EXPECT_EQ(Grants(), 0u);
  Frame(1);
  // The frame that pays still shows zero; the countdown to the following midnight appears one
  // frame later.
  EXPECT_EQ(countdown->text, "00:00:00");
  EXPECT_EQ(log.Count("Gave Daily Reward reward: 1 coins, 0 diamonds"), 1u);
  EXPECT_EQ(manager->Coins, 5);
  EXPECT_EQ(coins->text, "5");
  EXPECT_EQ(prefs.GetInt("Coins"), 5);
  EXPECT_EQ(prefs.GetInt("ConsecutiveLoginDays"), 1) << "stored with the grant, not only at quit";
  Frame(1);
  EXPECT_EQ(countdown->text, "23:59:59");
  // Two hours of frames, all within the new day, so a second grant could only come from paying the
  // same midnight again.
  Frames(120, 60);
  EXPECT_EQ(Grants(), 1u) << "one grant per midnight, never one per frame";
}

// The stored count before midnight, the message expected, the coins and diamonds gained (not the
// totals) and the count afterwards.
struct LadderCase {
  int storedDays;
  const char* line;
  int coins, diamonds, daysAfter;
};

void PrintTo(const LadderCase& c, std::ostream* os) { *os << c.storedDays << " grants before"; }

class RewardLadder : public RewardClock, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(RewardLadder, EachTierIsAnnouncedAndPaidAndTheMonthlyGrantStartsTheLadderAgain) {
  const LadderCase& c = GetParam();
  prefs.SetInt("ConsecutiveLoginDays", c.storedDays);
  prefs.SetInt("Coins", 10);
  prefs.SetInt("Diamonds", 2);
  // This midnight is also a month's end, which must make no difference: the tier comes from the
  // count alone.
  Build(At(2024, 1, 31, 23, 59, 59));
  Frame();
  Frame(1);
  EXPECT_EQ(log.Count(c.line), 1u);
  // Together with the line above, this shows that one tier is paid and that a higher one does not
  // add the lower ones.
  EXPECT_EQ(Grants(), 1u);
  EXPECT_EQ(manager->Coins, 10 + c.coins);
  EXPECT_EQ(manager->Diamonds, 2 + c.diamonds);
  EXPECT_EQ(prefs.GetInt("Coins"), 10 + c.coins);
  EXPECT_EQ(prefs.GetInt("Diamonds"), 2 + c.diamonds);
  EXPECT_EQ(rewards->consecutiveLoginDays, c.daysAfter);
}

// The tier follows the count including the new grant: from 3, 7, 14 and 31 on, the next one
// applies. The cases sit on both sides of these borders: 12 stored makes 13 and still pays the
// seven-day prize, 13 stored makes 14 and pays the fourteen-day one. The monthly grant stores 0 in
// place of 31.
INSTANTIATE_TEST_SUITE_P(
    Grants, RewardLadder,
    ::testing::Values(LadderCase{0, "Gave Daily Reward reward: 1 coins, 0 diamonds", 1, 0, 1},
                      LadderCase{1, "Gave Daily Reward reward: 1 coins, 0 diamonds", 1, 0, 2},
                      LadderCase{2, "Gave Three Days Reward reward: 4 coins, 1 diamonds", 4, 1, 3},
                      LadderCase{5, "Gave Three Days Reward reward: 4 coins, 1 diamonds", 4, 1, 6},
                      LadderCase{6, "Gave Seven Days Reward reward: 6 coins, 3 diamonds", 6, 3, 7},
                      LadderCase{12, "Gave Seven Days Reward reward: 6 coins, 3 diamonds", 6, 3, 13},
                      LadderCase{13, "Gave Fourteen Days Reward reward: 11 coins, 5 diamonds", 11, 5, 14},
                      LadderCase{29, "Gave Fourteen Days Reward reward: 11 coins, 5 diamonds", 11, 5, 30},
                      LadderCase{30, "Gave Monthly Reward reward: 50 coins, 25 diamonds", 50, 25, 0},
                      // A count at the int limit does not wrap to a negative one.
                      LadderCase{INT_MAX, "Gave Monthly Reward reward: 50 coins, 25 diamonds", 50, 25, 0}),
    [](const auto& info) { return "after" + std::to_string(info.param.storedDays); });

TEST_F(RewardClock, The32ndGrantIsATierOneGrantAgain) {
  // 30 stored grants make the first midnight the 31st and the second the 32nd, for 50 + 1 = 51
  // coins in total.
  prefs.SetInt("ConsecutiveLoginDays", 30);
  Build(At(2024, 1, 31, 23, 59, 59));
  Frame();
  Frame(1);
  EXPECT_EQ(log.Count("Gave Monthly Reward reward: 50 coins, 25 diamonds"), 1u);
  EXPECT_EQ(rewards->consecutiveLoginDays, 0);
  // Goes from midnight exactly to the next midnight, so a due time that is just reached has to
  // count as due.
  Frame(24 * 3600);
  EXPECT_EQ(log.Count("Gave Daily Reward reward: 1 coins, 0 diamonds"), 1u);
  EXPECT_EQ(rewards->consecutiveLoginDays, 1);
  EXPECT_EQ(manager->Coins, 51);
}

TEST_F(RewardClock, AClockSetBackGrantsNothingUntilTheNextDueTime) {
  prefs.SetInt("ConsecutiveLoginDays", 5);
  Build(At(2024, 5, 10, 10, 0, 0));
  Frame();
  rewards->ActivateFiveMinutesReward(true);
  // The clock now reads May 8, 10:00, while the five-minute grant is due on May 10 at 10:05 and
  // the daily one at the start of May 11.
  Frame(-2 * 24 * 3600);  // back two days
  EXPECT_EQ(countdown->text, "00:05:00") << "the five-minute clock now waits two days and five minutes; "
                                            "only the hours component is shown";
  // A running timed clock takes over the label, so it has to stop before the time to midnight can
  // be seen.
  rewards->ActivateFiveMinutesReward(false);
  Frame();
  EXPECT_EQ(countdown->text, "14:00:00") << "two days and 14 hours to midnight; whole days are not shown";
  // May 8, 10:00 plus 60 hours is May 10, 22:00. Two midnights pass on the way without pay,
  // because the due time set on the first frame still stands.
  Frames(60, 3600);  // 60 hours: the original midnight is still 2 hours away
  EXPECT_EQ(Grants(), 0u);
  EXPECT_EQ(rewards->consecutiveLoginDays, 5) << "the ladder stays where it was";
  Frame(2 * 3600);
  EXPECT_EQ(log.Count("Gave Three Days Reward reward: 4 coins, 1 diamonds"), 1u);
  // The grant counts as the sixth, which lies in the three-day tier.
  EXPECT_EQ(rewards->consecutiveLoginDays, 6);
}

// The hub starts the timed rewards again at every return from a place: a
// clock set back before a midnight already paid must not pay it again.
TEST_F(RewardClock, AMidnightPaysOnceThoughTheClockIsSetBackAndTheSceneRestartedTenTimes) {
  prefs.SetInt("Coins", 4);
  Build(At(2024, 5, 10, 23, 59, 59));
  Frame();
  Frame(1);
  ASSERT_EQ(Grants(), 1u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // The 20 one-second frames below then run to 00:00:10 on May 11, across the midnight already
    // paid.
    LocalClock::Shared().Set(At(2024, 5, 10, 23, 59, 50));  // back before the midnight just paid
    // The old component is gone after this, so the rewards pointer must not be used until it is
    // set to the new one. The frame in between lets the engine finish the removal.
    engine.Destroy(rewards->node());
    Frame();
    rewards = engine.CreateNode("RewardSystem")->AddComponent<RewardSystem>();
    // A new component computes its due time from the clock set back, and so expects the paid
    // midnight again; the day stored in the prefs is what stops a second payment.
    rewards->timeToNextRewardTextObj = countdown;
    Frame();
    Frames(20, 1);  // past that midnight again
  }
  EXPECT_EQ(Grants(), 1u);
  EXPECT_EQ(prefs.GetInt("Coins"), 5);
  EXPECT_EQ(prefs.GetInt("ConsecutiveLoginDays"), 1);
  // The day is stored as one number, year * 10000 + month * 100 + day, and names the day that
  // begins at the paid midnight, May 11.
  EXPECT_EQ(prefs.GetInt("DailyRewardLastDay"), 20240511);
  // From 00:00:10 on May 11 to the same time on May 12, which crosses a midnight later than the
  // stored day.
  Frame(24 * 3600);  // the next midnight pays as ever
  EXPECT_EQ(Grants(), 2u);
  EXPECT_EQ(prefs.GetInt("Coins"), 6);
}

// At the end of the range the next midnight cannot be represented; a clock
// past the range cannot be read at all. Neither pays anything.
TEST_F(RewardClock, AtTheEndOfTheClocksRangeNoGrantIsMadeEveryFrame) {
  Build(At(9999, 12, 30, 23, 59, 59));
  Frame();
  // After the grant the next midnight would fall in the year 10000. If the due time stayed in the
  // past instead, the remaining frames would each pay again.
  Frames(17, 1);
  EXPECT_EQ(Grants(), 1u) << "the midnight of 9999-12-31 pays once";
  LocalClock::Shared().Set(DateTime::MaxValue());
  Frames(17, 1);
  EXPECT_EQ(Grants(), 1u);
  // Switched on so that the unreadable clock is tried against a timed reward as well as the daily
  // one.
  rewards->ActivateMinuteReward(true);
  LocalClock::Shared().SetOutOfRange();
  Frames(17, 0);
  EXPECT_EQ(Grants(), 1u);
  // One message for 17 frames: the condition is reported once and not on each update.
  EXPECT_EQ(log.Count("the clock is outside the years 1 to 9999"), 1u);
  EXPECT_EQ(prefs.GetInt("Coins"), 1);
}

TEST_F(RewardClock, AMinuteClockActivatedAtTenGrantsEachMinuteAndTheLabelCountsToIt) {
  Build(At(2024, 5, 10, 10, 0, 0));
  Frame();
  // Activation starts the interval at the current time, 10:00:00, so nothing is paid on the spot
  // and the first coin is due at 10:01:00.
  rewards->ActivateMinuteReward(true);
  Frame(1);
  EXPECT_EQ(countdown->text, "00:00:59");
  Frames(58, 1);  // 10:00:59
  EXPECT_EQ(Grants(), 0u);
  Frame(1);  // 10:01:00
  EXPECT_EQ(log.Count("Gave minute reward: 1 coin"), 1u);
  EXPECT_EQ(manager->Coins, 1);
  EXPECT_EQ(prefs.GetInt("Coins"), 1);
  Frame(30);
  EXPECT_EQ(countdown->text, "00:00:30");
  // Half-second steps check that parts of a second add up: 60 of them go from 10:01:30 to
  // 10:02:00, where the second coin is due.
  Frames(60, 0.5);  // another 30 s
  EXPECT_EQ(log.Count("Gave minute reward: 1 coin"), 2u);
  EXPECT_EQ(log.Count("Gave Daily"), 0u) << "a running timed clock never makes the daily grant due";
  EXPECT_EQ(rewards->consecutiveLoginDays, 0);
  // The time stored is that of the latest grant, not of the activation, and it is written while
  // the scene runs, without a shutdown.
  EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", ""), "5/10/2024 10:02:00 AM");

  rewards->ActivateMinuteReward(false);
  // Ten more minutes would pay ten more coins if the clock were still running.
  Frames(10, 60);
  EXPECT_EQ(log.Count("Gave minute reward: 1 coin"), 2u) << "stopped";
}

TEST_F(RewardClock, AFiveMinuteClockPaysADiamondAndAfterAPauseGrantsOnce) {
  Build(At(2024, 5, 10, 10, 0, 0));
  Frame();
  rewards->ActivateFiveMinutesReward(true);
  Frame(299);
  EXPECT_EQ(countdown->text, "00:00:01");
  EXPECT_EQ(Grants(), 0u);
  Frame(1);
  EXPECT_EQ(log.Count("Gave five minutes reward: 1 diamond"), 1u);
  EXPECT_EQ(manager->Diamonds, 1);
  EXPECT_EQ(diamonds->text, "1");
  // The pause holds twelve intervals but pays one diamond. The next interval counts from the frame
  // that paid, 11:05:00, so one second later 4:59 is left.
  Frame(3600);  // an hour's pause: one grant, and the interval restarts
  Frame(1);
  EXPECT_EQ(log.Count("Gave five minutes reward: 1 diamond"), 2u);
  EXPECT_EQ(countdown->text, "00:04:59");
}

// A stored text for the last minute grant, whether it leads to a grant on the first frames and how
// many warnings reading it may log.
struct StoredTimeCase {
  const char* name;
  const char* stored;  // null: no key
  bool grantsAtOnce;
  size_t warnings;
};

void PrintTo(const StoredTimeCase& c, std::ostream* os) { *os << c.name; }

class StoredMinuteTime : public RewardClock, public ::testing::WithParamInterface<StoredTimeCase> {};

TEST_P(StoredMinuteTime, AFlagSetInTheSceneUsesTheStoredTimeAndAnUnreadableOneCountsAsTheEarliest) {
  const StoredTimeCase& c = GetParam();
  if (c.stored) prefs.SetString("MinuteRewardLastTime", c.stored);
  Build(At(2024, 5, 10, 10, 0, 0));
  // Sets the flag directly: ActivateMinuteReward would restart the interval at the current time
  // and hide the effect of the stored text.
  rewards->minuteRewardActive = true;
  Frames(10, 0);
  EXPECT_EQ(log.Count("Gave minute reward: 1 coin"), c.grantsAtOnce ? 1u : 0u);
  EXPECT_EQ(manager->Coins, c.grantsAtOnce ? 1 : 0);
  // The clock stands still for the ten frames. A stored 9:59:30 is due at 10:00:30, so 30 seconds
  // are left; a missing or unreadable time is long overdue, pays once and leaves a full minute.
  EXPECT_EQ(countdown->text, c.grantsAtOnce ? "00:01:00" : "00:00:30");
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), c.warnings) << "one warning, not one per frame";
}

// A missing key is the normal first run and gives no warning, while text that does not parse gives
// one. The dotted date is valid in another culture but not in the en-US one set by the fixture.
INSTANTIATE_TEST_SUITE_P(Cases, StoredMinuteTime,
                         ::testing::Values(StoredTimeCase{"none", nullptr, true, 0},
                                           StoredTimeCase{"this_culture", "5/10/2024 9:59:30 AM", false, 0},
                                           StoredTimeCase{"another_culture", "10.05.2024 09:59:30", true, 1},
                                           StoredTimeCase{"garbage", "soon", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardClock, QuitStoresTheCountersAsDateTimeTextOfTheRunningCulture) {
  // Changed before Build, so the component starts and stores its times under this culture; the
  // fixture's destructor restores the former one.
  Culture::SetCurrent("pl-PL");
  prefs.SetInt("ConsecutiveLoginDays", 2);
  Build(At(2024, 5, 10, 10, 0, 0));
  Frame();
  rewards->ActivateFiveMinutesReward(true);
  Frame(10);
  // Shutting the engine down explicitly makes the quit handling run while the prefs can still be
  // read.
  engine.Shutdown();
  EXPECT_EQ(prefs.GetInt("ConsecutiveLoginDays"), 2);
  // No diamond was due within ten seconds, so the activation time is stored and not the time of
  // quitting.
  EXPECT_EQ(prefs.GetString("FiveMinutesRewardLastTime", ""), "10.05.2024 10:00:00");
  // The minute clock was never started, so it stores the earliest time there is, the same value a
  // missing key stands for.
  EXPECT_EQ(prefs.GetString("MinuteRewardLastTime", ""), "01.01.0001 00:00:00");
}

TEST_F(RewardClock, WithoutTheLabelObjectNothingIsGrantedAndOneErrorSaysWhy) {
  Build(At(2024, 5, 10, 23, 59, 59), /*withLabel=*/false);
  // With no stored time this reward is due at once, and the first of the five frames also reaches
  // midnight, so both kinds of grant are due and must be held back.
  rewards->minuteRewardActive = true;
  Frames(5, 1);
  EXPECT_EQ(Grants(), 0u);
  EXPECT_EQ(log.Count("timeToNextRewardTextObj has no text label"), 1u);
}

}  // namespace solvane::test
