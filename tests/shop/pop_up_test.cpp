#include <climits>

#include "game/wallet.h"
#include "shop_fixture.h"

namespace solvane::test {

namespace {

// Lines of the on-screen log.
std::vector<std::string> OverlayLines(const DebugLogComponent& log) {
  // A line counts once its newline arrives: "a\nb\n" gives a and b, while "a\nb" gives just a.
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
  // The two calls must match those of the popup's reward in order and arguments, or the seed found
  // here pays something else. The search leaves the generator two calls past the seed, so callers
  // have to seed again with the result.
  for (uint64_t seed = 1; seed < 10000; ++seed) {
    RandomGenerator::Seed(seed);
    const int c = RandomGenerator::GenerateItems("coins", 1, 5, 100.0);
    const int d = RandomGenerator::GenerateItems("diamonds", 0, 1, 10.0);
    if (c == coins && d == diamonds) return seed;
  }
  // This failure does not stop the test; the caller goes on with seed 0.
  ADD_FAILURE() << "no seed pays " << coins << " and " << diamonds;
  return 0;
}

// Its helper prices the entry at 5 coins and 0 diamonds. The default 2 coins fall short, which
// selects the "video" question instead of "buy".
class PopUpTest : public ShopFixture {
 protected:
  // A player short of coins at the rewarded-ad question.
  void OpenVideoQuestion(int coins = 2, int diamonds = 0) {
    BuildShop(5, 0);
    StartWith(coins, diamonds);
    item->Buy();
    // A failed ASSERT leaves this helper but not the test that called it.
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
  // The fields are written directly, so the frame's refresh alone has to produce the view. Loading
  // wins over the state: "video" and "reward" both give 000011 while it is set.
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
  // Leaving for the main view makes the next tap a fresh opening, which is what has to clear the
  // four flags.
  menu->ChangeState("MainView");
  item->Buy();
  EXPECT_FALSE(popup->loading || popup->rewardedAdLoadFail || popup->rewardedAdLoaded ||
               popup->rewardedAdShowFail);
  EXPECT_EQ(View(), "110100") << "right at the opening, before any frame";
}

TEST_F(PopUpTest, ATopUpLoadsShowsPaysAndClosesWithOk) {
  OpenVideoQuestion(2, 0);
  // Seeded after the search, whose own draws would otherwise shift the sequence. With 4 coins and
  // 0 diamonds the balance goes from 2 to 6.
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

  // The whole log is compared, so an extra line or another order fails as well.
  EXPECT_EQ(OverlayLines(*debugLog),
            (std::vector<std::string>{"PopUp: Clicked Yes in question about watching rewarded ad",
                                      "PopUp: ShowRewardedAd", "PopUp: GiveReward", "PopUp: AdClosed"}));
  popup->clickedOk();
  EXPECT_EQ(Shown(), "MainView");

  // Now the player can afford the entry.
  item->Buy();
  // The 6 coins now cover the price of 5, and 0 diamonds cover a price of 0.
  EXPECT_EQ(popup->state, "buy");
}

TEST_F(PopUpTest, AnAdClosedBeforeItsRewardLeavesTheQuestion) {
  OpenVideoQuestion(2, 0);
  popup->clickedYes();
  ads->LoadSucceeds();
  // No reward was earned, so the state is still "video". Loading was cleared by the fill, which is
  // why the buttons return.
  ads->Close();
  engine.Step(0.02f);
  EXPECT_EQ(popup->state, "video");
  EXPECT_EQ(View(), "110100") << "yes and no again";
  EXPECT_EQ(Shown(), "PopUp");
  EXPECT_EQ(prefs.GetInt("Coins"), 2) << "nothing paid";
  // The flag outlasts the closed ad; the next opening resets it.
  EXPECT_TRUE(popup->rewardedAdLoaded);
}

TEST_F(PopUpTest, AFailedLoadOrShowClosesThePopupWithoutPaying) {
  struct Row {
    bool loads;
    const char* overlay;
  } rows[] = {{false, "PopUp: LoadRewardedAdFailed"}, {true, "PopUp: ShowRewardedAdFailed"}};
  OpenVideoQuestion(2, 0);
  // Each row opens the popup anew, so a flag left by the failed load cannot pass for the failed
  // show.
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
    // The on-screen log grows across the rows, so only its last line belongs to this one.
    EXPECT_EQ(OverlayLines(*debugLog).back(), r.overlay);
    EXPECT_EQ(Shown(), "MainView");
    EXPECT_EQ(prefs.GetInt("Coins"), 2);
  }
}

// The network does not answer the request within the popup's wait.
class PopUpWait : public PopUpTest {
 protected:
  // Adding 0.5 rounds to the nearest frame count, since a quotient that lands just under a whole
  // number would lose a frame when cut to int. For 1 second it is 50.5, cut to 50 frames.
  void Wait(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.Step(0.02f);
  }
  // The video question, Yes, and no answer until the wait has run out.
  void YesAndNoAnswer() {
    popup->clickedYes();
    // Stops 0.2 s short of the limit and then runs 0.4 s, ending 0.2 s past it. With a wait of 8 s
    // the checks fall at 7.8 and 8.2 s, which leaves room for rounding in the summed frame times.
    Wait(popup->answerTimeout - 0.2);
    ASSERT_EQ(View(), "000011") << "still waiting just before the time-out";
    Wait(0.4);
  }
};

TEST_F(PopUpWait, ARequestWithNoAnswerEndsInANoticeWithOkAndALateAnswerDoesNothing) {
  struct Case {
    const char* what;
    bool fills;  // what comes after the wait ran out: a fill or a failure
  };
  const Case cases[] = {{"a late fill", true}, {"a late failure", false}};
  OpenVideoQuestion(2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu->ChangeState("MainView");
    item->Buy();
    // The count runs on through the test, so it is compared with its value before this request.
    const int shows = ads->showRequests;
    YesAndNoAnswer();
    EXPECT_EQ(View(), "001100") << "the notice with OK only";
    EXPECT_EQ(popup->messageText, "The video is not available right now. Please try again later.");
    EXPECT_EQ(message->text, popup->messageText);
    EXPECT_FALSE(popup->loading);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PopUp: no answer from the ad network in 8 s"));

    if (c.fills)
      ads->LoadSucceeds();
    else
      ads->LoadFails("Timeout");
    engine.Step(0.02f);
    EXPECT_EQ(ads->showRequests, shows) << "no ad shown for a request the popup gave up";
    EXPECT_EQ(Shown(), "PopUp") << "the answer does not close the popup under the player";
    EXPECT_EQ(View(), "001100");
    popup->clickedOk();
    EXPECT_EQ(Shown(), "MainView");
    EXPECT_EQ(prefs.GetInt("Coins"), 2) << "nothing paid";
  }
}

TEST_F(PopUpWait, AnAnswerWithinTheWaitIsTakenAndOneOpeningShowsOneAd) {
  OpenVideoQuestion(2, 0);
  // Seeded well before the reward. A draw made during the time-out or the second opening would
  // shift the sequence and could change the 3 coins.
  RandomGenerator::Seed(SeedPaying(3, 0));
  YesAndNoAnswer();
  popup->clickedOk();
  // The player asks again; the first request's answer comes during the new
  // wait and is taken for it, the second's after it, and is not shown again.
  item->Buy();
  popup->clickedYes();
  popup->clickedYes();
  // One request belongs to the first opening and one to this opening, so the second press added
  // none.
  EXPECT_EQ(ads->loadRequests, 2) << "a second press while waiting asks for nothing";
  Wait(1);
  ads->LoadSucceeds();
  EXPECT_EQ(ads->showRequests, 1);
  // Answers the second request, after the popup has already asked for its ad.
  ads->LoadSucceeds();
  EXPECT_EQ(ads->showRequests, 1) << "one ad for one request";
  ads->EarnReward();
  ads->Close();
  // Waits the full limit once more. A timer still running would replace the reward message with
  // the time-out notice.
  Wait(popup->answerTimeout);
  EXPECT_EQ(View(), "001100");
  EXPECT_EQ(popup->messageText, "You got 3 coins and 0 diamonds") << "the wait ended with the answer";
  // The first opening paid nothing, so the balance is 2 + 3.
  EXPECT_EQ(prefs.GetInt("Coins"), 5);
}

TEST_F(PopUpWait, AnAnswerToAPopupClosedWhileWaitingLeavesTheMenuAlone) {
  OpenVideoQuestion(2, 0);
  for (bool fills : {false, true}) {
    SCOPED_TRACE(fills ? "a fill" : "a failure");
    menu->ChangeState("MainView");
    item->Buy();
    popup->clickedYes();
    Wait(1);
    // The popup's usual reaction to a failure is to go back to MainView. Standing on another view
    // makes such a jump visible.
    menu->ChangeState("ItemSettings");  // the player has gone elsewhere, as a Back would take them
    if (fills)
      ads->LoadSucceeds();
    else
      ads->LoadFails("No ad");
    EXPECT_EQ(Shown(), "ItemSettings");
    EXPECT_EQ(ads->showRequests, 0);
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
  // The fixture's controller node is still in the scene under the name "GoogleAdMobController", so
  // the popup can find it again without the link.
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
  // Called directly, without the ad steps. The message names the drawn 5 and 1 although neither
  // full balance can grow.
  popup->GiveReward();
  EXPECT_EQ(manager->Coins, INT_MAX);
  EXPECT_EQ(prefs.GetInt("Coins"), INT_MAX);
  EXPECT_EQ(prefs.GetInt("Diamonds"), INT_MAX);
  EXPECT_EQ(popup->messageText, "You got 5 coins and 1 diamonds");
}

TEST_F(PopUpTest, TheRelayForwardsToThePopup) {
  BuildShop();
  StartWith(0, 0);
  // Opened through the menu and not by a tap, so the texts and the item checked below come from
  // the relay's calls.
  menu->ChangeState("PopUp");
  engine.Step(0.02f);
  relay->setPopUpState("reward");
  relay->setYesButtonText("Sure");
  relay->setNoButtonText("Nope");
  relay->setMessageText("Hello");
  relay->setItem(item);
  EXPECT_EQ(popup->state, "reward");
  EXPECT_EQ(popup->yesButtonText, "Sure");
  EXPECT_EQ(LabelOf(yes), "Sure");
  EXPECT_EQ(popup->noButtonText, "Nope");
  EXPECT_EQ(LabelOf(no), "Nope");
  EXPECT_EQ(popup->messageText, "Hello");
  EXPECT_EQ(message->text, "Hello");
  EXPECT_EQ(popup->Item.Get(), item);
  // The fixture does not set this link; the components have to make it themselves.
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
