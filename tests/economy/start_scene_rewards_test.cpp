// The rewards of the real start scene: every prize of the shipped calendar
// pays what its panel shows, and the top bar's countdown has one writer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "economy/reward_manager.h"
#include "economy/reward_system.h"
#include "hub/start_scene_manager.h"
#include "platform/calendar/daily_reward_calendar.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/label.h"

namespace solvane::test {

namespace {

// Each test loads the scene files from the source tree into a fresh engine, so the figures checked
// are the shipped ones and a claim made in one test cannot reach the next.
class StartSceneRewards : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    // Both tests depend on this moment: yesterday is 20260313 for the claims, and noon leaves 12
    // hours to midnight for the countdown. It is set before the load so that nothing in the scene
    // starts on the real time.
    LocalClock::Shared().Set(*DateTime::FromParts(2026, 3, 14, 12, 0, 0));
    scenes.SetBuildList(BuildList::Load(assets));
    start = scenes.LoadSceneNow("Start");
    ASSERT_NE(start, nullptr);
    engine.Step(0.02f);
    engine.Step(0.02f);
    manager = start->FindByPath("StartSceneManager")->GetComponent<StartSceneManager>();
    SceneNode* bridge = start->FindByPath("RewardManager");
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->activeInHierarchy()) << "activated by the start scene manager";
    cal = bridge->GetComponent<calendar::DailyRewardCalendar>();
    ASSERT_NE(cal, nullptr);
    ASSERT_NE(bridge->GetComponent<RewardManager>(), nullptr);
  }
  void TearDown() override {
    // The clock is shared by the whole process, so a later test would otherwise still run at the
    // pinned noon.
    LocalClock::Shared().UseSystemTime();
    Log::SetStderrEnabled(true);
  }

  const std::string assets = std::string(SOLVANE_SOURCE_DIR) + "/assets";
  Engine engine;
  // Built from engine and assets, so it must stay declared after both: members are initialised in
  // declaration order.
  SceneManager scenes{engine, assets};
  Prefs& prefs = *engine.prefs();
  Scene* start = nullptr;
  StartSceneManager* manager = nullptr;
  calendar::DailyRewardCalendar* cal = nullptr;
};

}  // namespace

TEST_F(StartSceneRewards, EveryPrizeOfTheCalendarPaysWhatItsTileShows) {
  // Without this check an empty calendar would pass, because the loop would never run.
  ASSERT_GT(cal->dayCount(), 0);
  for (int day = 1; day <= cal->dayCount(); ++day) {
    SCOPED_TRACE(day);
    // Days 1 to day - 1 were claimed, the last of them yesterday.
    prefs.SetInt(cal->claimedDaysKey(), day - 1);
    // Dates are stored as year, month and day in one number. For day 3 the store says two days
    // claimed, the last on 13 March, so today's claim is the third prize. Day 1 has no earlier
    // claim and stores 0.
    prefs.SetInt(cal->lastClaimDateKey(), day == 1 ? 0 : 20260313);
    SceneNode* tile =
        start->FindByPath("Canvas/DailyRewardsLandscapeCanvas/Box/Days/Day" + std::to_string(day));
    ASSERT_NE(tile, nullptr);
    const auto* shown = tile->FindChild("Prize")->GetComponent<ui::Label>();
    // A text such as "50 coins" splits into 50 and "coins". Without a leading number the first
    // read fails and leaves the currency empty, which the assertion below rejects.
    std::istringstream words(shown->text);
    int amount = 0;
    std::string currency;
    words >> amount >> currency;
    ASSERT_TRUE(currency == "coin" || currency == "coins" || currency == "diamond" || currency == "diamonds")
        << "the tile says \"" << shown->text << "\"; the top bar's words are coins and diamonds";
    const bool coins = currency.rfind("coin", 0) == 0;
    // Balances carry over from one day to the next, so each prize is measured as a difference.
    const int coinsBefore = manager->Coins, diamondsBefore = manager->Diamonds;
    ASSERT_TRUE(cal->ClaimToday());
    // The currency not named on the tile must change by 0, so a prize paid in both would fail.
    EXPECT_EQ(manager->Coins - coinsBefore, coins ? amount : 0) << shown->text;
    EXPECT_EQ(manager->Diamonds - diamondsBefore, coins ? 0 : amount) << shown->text;
    EXPECT_EQ(prefs.GetInt("Coins"), manager->Coins);
    EXPECT_EQ(prefs.GetInt("Diamonds"), manager->Diamonds);
  }
}

TEST_F(StartSceneRewards, TheCountdownLabelHasOneWriter) {
  SceneNode* label = start->FindByPath("Canvas/Menu/MainView/TopBar/Reward");
  auto* rewards = start->FindByPath("RewardSystem")->GetComponent<RewardSystem>();
  ASSERT_NE(rewards, nullptr);
  ASSERT_NE(rewards->timeToNextRewardTextObj.Get(), nullptr);
  EXPECT_EQ(&rewards->timeToNextRewardTextObj->node(), label);
  EXPECT_EQ(manager->rewardTextObj.Get(), nullptr) << "the manager's placeholder would cover the countdown";
  // Gives the manager its chance to write over the label before the frame and the final check.
  manager->updateSceneUI();
  engine.Step(0.02f);
  EXPECT_EQ(label->GetComponent<ui::Label>()->text, "12:00:00");
}

}  // namespace solvane::test
