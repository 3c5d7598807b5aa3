// The daily calendar's prizes paid by the bridge: into the stored balance of
// the prize's currency, the manager's balance and its label, once per claim
// and only while the bridge's object is active.

#include "economy/reward_manager.h"

#include <gtest/gtest.h>

#include <ostream>

#include "hub/start_scene_manager.h"
#include "platform/calendar/calendar_panel.h"
#include "platform/calendar/daily_reward_calendar.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane::test {

using calendar::DailyRewardCalendar;

// Sets up manager, labels, calendar and bridge in one scene under a frozen local clock. A test
// calls Build first, then StartWith to store balances and run the first frame, and then claims
// days, moving on with NextDay.
class CalendarBridge : public ::testing::Test {
 protected:
  CalendarBridge() {
    Log::SetStderrEnabled(false);
    // Noon leaves exactly twelve hours to midnight, which the panel's countdown text depends on.
    LocalClock::Shared().Set(*DateTime::FromParts(2024, 5, 10, 12, 0, 0));
  }
  ~CalendarBridge() override {
    // The clock is shared by the whole process; left frozen, it would affect tests that run later.
    LocalClock::Shared().UseSystemTime();
    Log::SetStderrEnabled(true);
  }

  // The manager with its labels, and the bridge with the calendar on the
  // object "RewardManager", as the start scene has them.
  void Build(std::vector<CalendarPrize> prizes, bool active = true) {
    SceneNode* m = engine.CreateNode("StartSceneManager");
    manager = m->AddComponent<StartSceneManager>();
    coins = engine.CreateNode("Coins")->AddComponent<ui::RichLabel>();
    diamonds = engine.CreateNode("Diamonds")->AddComponent<ui::RichLabel>();
    manager->coinsTextObj = coins;
    manager->diamondsTextObj = diamonds;
    bridgeNode = engine.CreateNode("RewardManager");
    cal = bridgeNode->AddComponent<DailyRewardCalendar>();
    cal->prizes = std::move(prizes);
    bridge = bridgeNode->AddComponent<RewardManager>();
    // The activity is set after the components are in place, so an inactive Build gives a bridge
    // that exists but does not listen.
    bridgeNode->SetActive(active);
  }
  void StartWith(int storedCoins, int storedDiamonds) {
    // The balances go into the prefs before the first frame because the manager takes them up when
    // it starts; stored later, its own balance and labels would not match.
    prefs.SetInt("Coins", storedCoins);
    prefs.SetInt("Diamonds", storedDiamonds);
    engine.Step(0.02f);
  }
  void NextDay() {
    // A whole day keeps the time at noon, and the frame lets the components notice the new date.
    LocalClock::Shared().Advance(TimeSpan::FromDays(1));
    engine.Step(0.02f);
  }

  // Declared before the engine, so it is destroyed after it and still captures what the engine
  // logs while shutting down.
  LogCapture log;
  Engine engine;
  Scene& scene = engine.CreateScene("Start", 0);
  // Refers into the engine, so it has to stay declared below it.
  Prefs& prefs = *engine.prefs();
  StartSceneManager* manager = nullptr;
  ui::RichLabel* coins = nullptr;
  ui::RichLabel* diamonds = nullptr;
  SceneNode* bridgeNode = nullptr;
  DailyRewardCalendar* cal = nullptr;
  RewardManager* bridge = nullptr;
};

// One prize and the balances expected once it is paid; an unchanged currency keeps its starting 4
// or 2.
struct PrizeCase {
  const char* name;
  const char* unit;
  int amount;
  int coins, diamonds;  // stored and shown afterwards, from 4 and 2
};

// The test framework finds this by name and prints the case with it in failure messages.
void PrintTo(const PrizeCase& c, std::ostream* os) { *os << c.amount << " " << c.unit; }

class PrizePayment : public CalendarBridge, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(PrizePayment, APrizeIsPaidIntoTheCurrencyItsUnitNames) {
  const PrizeCase& c = GetParam();
  Build({{c.unit, c.amount}});
  StartWith(4, 2);
  // No frame is stepped after the claim: payment, storing and label changes must be done when
  // ClaimToday returns.
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(prefs.GetInt("Coins"), c.coins);
  EXPECT_EQ(prefs.GetInt("Diamonds"), c.diamonds);
  EXPECT_EQ(manager->Coins, c.coins);
  EXPECT_EQ(manager->Diamonds, c.diamonds);
  EXPECT_EQ(coins->text, std::to_string(c.coins));
  EXPECT_EQ(diamonds->text, std::to_string(c.diamonds));
  // The bridge's own fields start at 0 and take the new balance of the paid currency alone: after
  // 10 coins they read 14 and 0, not 14 and 2.
  EXPECT_EQ(bridge->Coins, c.coins == 4 ? 0 : c.coins);
  EXPECT_EQ(bridge->Diamonds, c.diamonds == 2 ? 0 : c.diamonds);
}

// The unit is matched with its case: "Coins" pays coins, while "coins" falls through to diamonds,
// giving 2 + 10 = 12.
INSTANTIATE_TEST_SUITE_P(Units, PrizePayment,
                         ::testing::Values(PrizeCase{"Coins", "Coins", 10, 14, 2},
                                           PrizeCase{"Diamonds", "Diamonds", 3, 4, 5},
                                           PrizeCase{"LowerCaseCoins", "coins", 10, 4, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarBridge, TheDebugFlagAddsTheTwoDetailLines) {
  // Two equal prizes, so the runs with and without the flag differ in nothing but the flag: 4 + 10
  // = 14 on the first day and 24 on the second.
  Build({{"Coins", 10}, {"Coins", 10}});
  StartWith(4, 0);
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Coins"));
  EXPECT_EQ(log.Count("Adding "), 0u);
  EXPECT_EQ(log.Count("New value is "), 0u);
  bridge->isDebug = true;
  NextDay();
  ASSERT_TRUE(cal->ClaimToday());
  const auto lines = log.Texts(LogLevel::Info);
  // Compares the last four lines alone, since the first claim has already logged its own; the
  // order is currency, amount and then the two debug lines.
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Coins", "10", "Adding 10 Coins", "New value is 24"}));
}

TEST_F(CalendarBridge, ADayIsPaidOnceAndTheCalendarRefusesItsSecondClaim) {
  Build({{"Coins", 2}, {"Diamonds", 1}, {"Coins", 5}});
  StartWith(4, 0);
  ASSERT_TRUE(cal->ClaimToday());
  // The refusal must leave the balance alone: 4 + 2 stays 6 below.
  EXPECT_FALSE(cal->ClaimToday()) << "the same day again";
  EXPECT_EQ(manager->Coins, 6);
  EXPECT_EQ(prefs.GetInt("Coins"), 6);
  NextDay();
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(manager->Diamonds, 1);
  EXPECT_EQ(manager->Coins, 6);
}

// A claim while the bridge's object is hidden would be stored and never paid:
// the calendar refuses it, and the day stays claimable until the bridge listens.
TEST_F(CalendarBridge, OnlyAnActiveBridgePaysAndEachActivationListensOnce) {
  Build({{"Coins", 2}, {"Coins", 3}, {"Coins", 5}}, /*active=*/false);
  StartWith(4, 0);
  EXPECT_FALSE(cal->ClaimToday());
  EXPECT_EQ(prefs.GetInt("Coins"), 4) << "not paid while the bridge's object is hidden";
  EXPECT_EQ(cal->claimableDay(), 1) << "and not recorded either";
  // Switching on, off and on again would leave two listeners if hiding did not remove the first,
  // and the claim would then give 4 + 2 + 2 = 8.
  bridgeNode->SetActive(true);
  bridgeNode->SetActive(false);
  bridgeNode->SetActive(true);
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(prefs.GetInt("Coins"), 6) << "2 once, not once per activation";
  NextDay();
  ASSERT_TRUE(cal->ClaimToday());
  EXPECT_EQ(prefs.GetInt("Coins"), 9);
  bridgeNode->SetActive(false);
  NextDay();
  EXPECT_FALSE(cal->ClaimToday());
  EXPECT_EQ(prefs.GetInt("Coins"), 9);
  // Days 1 and 2 are recorded, so day 3 is due and stays due after the refused claim.
  EXPECT_EQ(cal->claimableDay(), 3);
}

TEST_F(CalendarBridge, ThePanelMarksTodayAndTheClaimedDays) {
  Build({{"Coins", 2}, {"Diamonds", 1}, {"Coins", 5}});
  SceneNode* panelNode = engine.CreateNode("Panel");
  SceneNode* row = engine.Attach(SceneNode::CreateDetached("Days"), *panelNode);
  std::vector<ui::Image*> tiles;
  std::vector<ui::Text*> states;
  for (int d = 1; d <= 3; ++d) {
    // Each tile has an Image for its colour and a child "State" with its text; the tiles are
    // attached in day order, so index 0 in the vectors is day 1.
    SceneNode* tile = engine.Attach(SceneNode::CreateDetached("Day" + std::to_string(d)), *row);
    tiles.push_back(tile->AddComponent<ui::Image>());
    states.push_back(engine.Attach(SceneNode::CreateDetached("State"), *tile)->AddComponent<ui::Text>());
  }
  auto* status = engine.CreateNode("Status")->AddComponent<ui::Text>();
  auto* panel = panelNode->AddComponent<calendar::CalendarPanel>();
  panel->calendar = cal;
  panel->days = Ref<SceneNode>(row);
  panel->statusText = status;
  // The first frame runs after the panel is fully wired, so its first display already has a
  // calendar and tiles to work on.
  StartWith(0, 0);
  // Joins the state labels into one string, with "-" for an empty one, so that a comparison covers
  // all three days at once.
  auto shown = [&] {
    std::string out;
    for (auto* s : states) out += (s->text.empty() ? "-" : s->text) + " ";
    return out;
  };
  EXPECT_EQ(shown(), "Today - - ");
  EXPECT_EQ(tiles[0]->color, panel->todayColor);
  EXPECT_EQ(status->text, "Day 1 is ready: claim it!");
  ASSERT_TRUE(cal->ClaimToday());
  // The panel is checked after a frame here, whereas the payment tests look straight after the
  // claim.
  engine.Step(0.02f);
  EXPECT_EQ(shown(), "Claimed - - ");
  EXPECT_EQ(tiles[0]->color, panel->claimedColor);
  // Day 2 is locked until the date changes, although it is the next one to claim.
  EXPECT_EQ(tiles[1]->color, panel->lockedColor);
  // The frame step does not move the local clock, so it is still noon and the remaining time is
  // exact to the second.
  EXPECT_EQ(status->text, "Claimed today. Next prize in 12:00:00");
  NextDay();
  EXPECT_EQ(shown(), "Claimed Today - ");
  EXPECT_EQ(status->text, "Day 2 is ready: claim it!");
}

}  // namespace solvane::test
