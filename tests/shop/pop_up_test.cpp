#include <climits>

#include "game/wallet.h"
#include "shop_fixture.h"

namespace solvane::test {

namespace {

// Lines of the on-screen log.
std::vector<std::string> OverlayLines(const DebugLogComponent& log) {
  std::vector<std::string> out;
  std::string line;
  for (char c : log.logOutput) {
    if (c != '\n') {
      line += c;
      continue;
    }
    out.push_back(line);
    line.clear();
  }
  return out;
}

// The seed under which a top-up pays exactly these amounts.
uint64_t SeedPaying(int coins, int diamonds) {
  for (uint64_t seed = 1; seed < 10000; ++seed) {
    RandomGenerator::Seed(seed);
    const int c = RandomGenerator::GenerateItems("coins", 1, 5, 100.0);
    const int d = RandomGenerator::GenerateItems("diamonds", 0, 1, 10.0);
    if (c == coins && d == diamonds) return seed;
  }
  ADD_FAILURE() << "no seed pays " << coins << " and " << diamonds;
  return 0;
}

class PopUpTest : public ShopFixture {
 protected:
  // A player short of coins at the rewarded-ad question.
  void OpenVideoQuestion(int coins = 2, int diamonds = 0) {
    BuildShop(5, 0);
    StartWith(coins, diamonds);
    item->Buy();
    ASSERT_EQ(popup->state, "video");
  }
};

}  // namespace

TEST_F(PopUpTest, TheViewFollowsLoadingAndTheState) {
  OpenVideoQuestion();
  struct Row {
    bool loading;
    const char* state;
    const char* view;  // no yes ok message loading-image loading-text
  } rows[] = {
      {false, "video", "110100"}, {false, "buy", "110100"},   {false, "reward", "001100"},
      {true, "video", "000011"},  {true, "reward", "000011"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.loading << " " << r.state);
    popup->loading = r.loading;
    popup->state = r.state;
    engine.Step(0.02f);
    EXPECT_EQ(View(), r.view);
  }
}

TEST_F(PopUpTest, OpeningClearsTheAdFlags) {
  OpenVideoQuestion();
  popup->loading = popup->rewardedAdLoadFail = popup->rewardedAdLoaded = popup->rewardedAdShowFail = true;
  menu->ChangeState("MainView");
  item->Buy();
  EXPECT_FALSE(popup->loading || popup->rewardedAdLoadFail || popup->rewardedAdLoaded ||
               popup->rewardedAdShowFail);
  EXPECT_EQ(View(), "110100") << "right at the opening, before any frame";
}

TEST_F(PopUpTest, ATopUpLoadsShowsPaysAndClosesWithOk) {
  OpenVideoQuestion(2, 0);
  RandomGenerator::Seed(SeedPaying(4, 0));
  popup->clickedYes();
  EXPECT_EQ(ads->loadRequests, 1);
  engine.Step(0.02f);
  EXPECT_EQ(View(), "000011") << "loading indicator only";

  ads->LoadSucceeds();
  EXPECT_EQ(ads->showRequests, 1) << "the popup asks the controller to show the loaded ad";
  ads->EarnReward();
  EXPECT_EQ(popup->state, "reward");
  EXPECT_EQ(popup->messageText, "You got 4 coins and 0 diamonds");
  EXPECT_EQ(message->text, "You got 4 coins and 0 diamonds");
  EXPECT_EQ(manager->Coins, 6);
  EXPECT_EQ(coins->text, "6");
  EXPECT_EQ(prefs.GetInt("Coins"), 6);
  EXPECT_EQ(prefs.GetInt("Diamonds"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "GIVE REWARD"));
  ads->Close();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "AD CLOSED"));
  engine.Step(0.02f);
  EXPECT_EQ(View(), "001100") << "the result with the ok button only";
  EXPECT_EQ(Shown(), "PopUp");

  EXPECT_EQ(OverlayLines(*debugLog),
            (std::vector<std::string>{"PopUp: Clicked Yes in question about watching rewarded ad",
                                      "PopUp: ShowRewardedAd", "PopUp: GiveReward", "PopUp: AdClosed"}));
  popup->clickedOk();
  EXPECT_EQ(Shown(), "MainView");

  // Now the player can afford the entry.
  item->Buy();
  EXPECT_EQ(popup->state, "buy");
}

TEST_F(PopUpTest, AnAdClosedBeforeItsRewardLeavesTheQuestion) {
  OpenVideoQuestion(2, 0);
  popup->clickedYes();
  ads->LoadSucceeds();
  ads->Close();
  engine.Step(0.02f);
  EXPECT_EQ(popup->state, "video");
  EXPECT_EQ(View(), "110100") << "yes and no again";
  EXPECT_EQ(Shown(), "PopUp");
  EXPECT_EQ(prefs.GetInt("Coins"), 2) << "nothing paid";
  EXPECT_TRUE(popup->rewardedAdLoaded);
}

TEST_F(PopUpTest, AFailedLoadOrShowClosesThePopupWithoutPaying) {
  struct Row {
    bool loads;
    const char* overlay;
  } rows[] = {{false, "PopUp: LoadRewardedAdFailed"}, {true, "PopUp: ShowRewardedAdFailed"}};
  OpenVideoQuestion(2, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.overlay);
    menu->ChangeState("MainView");
    item->Buy();
    popup->clickedYes();
    if (r.loads) {
      ads->LoadSucceeds();
      ads->ShowFails("Internal error");
      EXPECT_TRUE(popup->rewardedAdShowFail);
    } else {
      ads->LoadFails("No ad");
      EXPECT_TRUE(popup->rewardedAdLoadFail);
    }
    EXPECT_FALSE(popup->loading);
    EXPECT_EQ(OverlayLines(*debugLog).back(), r.overlay);
    EXPECT_EQ(Shown(), "MainView");
    EXPECT_EQ(prefs.GetInt("Coins"), 2);
  }
}

TEST_F(PopUpTest, WithoutAnAdControllerYesOnlyReportsIt) {
  OpenVideoQuestion();
  engine.Destroy(ads->node());
  engine.Step(0.02f);
  popup->clickedYes();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "PopUp: no ad controller to load a rewarded ad"));
  EXPECT_EQ(Shown(), "PopUp");
  EXPECT_EQ(View(), "110100");
}

TEST_F(PopUpTest, TheControllerIsFoundByNameWhenTheSceneLeavesItUnset) {
  OpenVideoQuestion();
  popup->GoogleAdMobController = {};
  popup->clickedYes();
  EXPECT_EQ(ads->loadRequests, 1);
}

TEST_F(PopUpTest, ARewardOnAFullBalanceStopsAtTheLimit) {
  OpenVideoQuestion(2, INT_MAX);
  // The stored balance is the one the wallet adds to.
  Wallet::Current().Add(Currency::Coins, INT_MAX);
  ASSERT_EQ(manager->Coins, INT_MAX);
  RandomGenerator::Seed(SeedPaying(5, 1));
  popup->GiveReward();
  EXPECT_EQ(manager->Coins, INT_MAX);
  EXPECT_EQ(prefs.GetInt("Coins"), INT_MAX);
  EXPECT_EQ(prefs.GetInt("Diamonds"), INT_MAX);
  EXPECT_EQ(popup->messageText, "You got 5 coins and 1 diamonds");
}

TEST_F(PopUpTest, TheRelayForwardsToThePopup) {
  BuildShop();
  StartWith(0, 0);
  menu->ChangeState("PopUp");
  engine.Step(0.02f);
  relay->setPopUpState("reward");
  relay->setYesButtonText("Sure");
  relay->setNoButtonText("Nope");
  relay->setMessageText("Hello");
  relay->setItem(Ref<SceneNode>(&item->node()));
  EXPECT_EQ(popup->state, "reward");
  EXPECT_EQ(popup->yesButtonText, "Sure");
  EXPECT_EQ(LabelOf(yes), "Sure");
  EXPECT_EQ(popup->noButtonText, "Nope");
  EXPECT_EQ(LabelOf(no), "Nope");
  EXPECT_EQ(popup->messageText, "Hello");
  EXPECT_EQ(message->text, "Hello");
  EXPECT_EQ(popup->Item.Get(), &item->node());
  EXPECT_EQ(popup->ShopManager.Get(), relay);

  // Without its button objects the popup keeps the texts in its fields only.
  popup->YesButton = {};
  popup->TextMessage = {};
  relay->setYesButtonText("Later");
  relay->setMessageText("Kept");
  EXPECT_EQ(popup->yesButtonText, "Later");
  EXPECT_EQ(popup->messageText, "Kept");
  EXPECT_EQ(message->text, "Hello");
}

}  // namespace solvane::test
