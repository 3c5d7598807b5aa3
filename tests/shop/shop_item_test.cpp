/*
 * Follows a shop entry from its start through the tap, the question and the purchase to the item
 * panel. The tap compares the stored balances with the price and hands the popup its question; Yes
 * then charges the store, unlocks the entry, hides its lock and reports an event. Further tests
 * remove collaborators one at a time, switch to the single-app build or push the balances to the
 * int limits.
 */
#include <climits>

#include "shop_fixture.h"

namespace solvane::test {

namespace {

// Compared character for character with the popup's message, so wording and spacing both count.
const char* kVideoQuestion =
    "You have not enough coins or diamonds. Do you want to watch rewarded add to get free coins or diamonds "
    "?";

}  // namespace

TEST_F(ShopFixture, StartShowsThePricesTheCatalogueIconAndTheLockFromTheStore) {
  BuildShop(5, 1);
  ShopItem* bought = AddEntry("Bare", 0, 0);
  // The unlock key is the item name plus "enabled", without a separator. It is stored before the
  // start, which is when the entry reads it.
  prefs.SetInt("Bareenabled", 1);
  StartWith(4, 0);
  EXPECT_EQ(ComponentOn<ui::Label>(item->CoinsText)->text, "5");
  EXPECT_EQ(ComponentOn<ui::Label>(item->DiamondsText)->text, "1");
  EXPECT_EQ(item->node().GetComponent<ui::Image>()->sprite, "icons/forest.png");
  EXPECT_EQ(item->ShopManager.Get(), relay) << "found by name inside the hidden popup";
  EXPECT_EQ(item->firebaseSetup.Get(), firebase);
  EXPECT_FALSE(item->unlocked);
  EXPECT_TRUE(LockShown(item));
  EXPECT_TRUE(bought->unlocked);
  EXPECT_FALSE(LockShown(bought));
  // The catalogue lists "Bare" with an empty asset reference, so the image keeps its empty sprite.
  EXPECT_EQ(bought->node().GetComponent<ui::Image>()->sprite, "") << "no icon in the catalogue";
}

TEST_F(ShopFixture, MissingPriceLabelsAreReportedAndTheEntryStillWorks) {
  BuildShop();
  item->CoinsText = {};
  // The two labels are missing in different ways: one reference is empty, the other leads to a
  // node that has no label. Each has its own log line.
  item->DiamondsText = Ref<SceneNode>(Child(mainView, "Plain"));
  StartWith(10, 10);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Missing CoinsText SceneNode for object Forest"));
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "Missing RichLabel component in DiamondsText SceneNode for object Forest"));
  item->Buy();
  EXPECT_EQ(popup->state, "buy");
}

// Which question a tap on a locked entry opens, by balances and price.
TEST_F(ShopFixture, ATapOnALockedEntryAsksToBuyOnlyWhenBothBalancesSuffice) {
  struct Row {
    int coins, diamonds, coinsCost, diamondsCost;
    const char* state;
    const char* message;
  } rows[] = {
      {10, 0, 5, 1, "video", kVideoQuestion},
      {4, 5, 5, 1, "video", kVideoQuestion},
      {-1, 0, 0, 0, "video", kVideoQuestion},
      {5, 1, 5, 1, "buy", "Do you really want to unlock this item (it would cost 5 coins and 1 diamonds)?"},
      {0, 0, 0, 0, "buy", "Do you really want to unlock this item (it would cost 0 coins and 0 diamonds)?"},
  };
  BuildShop();
  StartWith(0, 0);
  // Both balances have to reach the price. 10 coins and 0 diamonds fail against 5 and 1, equal
  // amounts pass, and a balance of -1 fails even for a free item.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.coins << "/" << r.diamonds << " for " << r.coinsCost << "/"
                                    << r.diamondsCost);
    item->coinsCost = r.coinsCost;
    item->diamondsCost = r.diamondsCost;
    // Changed in the store alone, after the start, so the tap has to look at the stored values and
    // not at ones remembered earlier.
    prefs.SetInt("Coins", r.coins);
    prefs.SetInt("Diamonds", r.diamonds);
    // Closes the popup of the previous row. The log is cleared after this, so it holds just the
    // lines of the coming tap.
    menu->ChangeState("MainView");
    log.Clear();
    item->Buy();
    EXPECT_EQ(Shown(), "PopUp");
    EXPECT_EQ(popup->state, r.state);
    EXPECT_EQ(popup->Item.Get(), item);
    EXPECT_EQ(popup->messageText, r.message);
    EXPECT_EQ(message->text, r.message);
    EXPECT_EQ(LabelOf(yes), "Yes");
    EXPECT_EQ(LabelOf(no), "No");
    // Read without a step, so the view has to be right as soon as the tap returns.
    EXPECT_EQ(View(), "110100");
    EXPECT_TRUE(log.Contains(LogLevel::Info, std::string(r.state) == "buy"
                                                 ? "Enough money"
                                                 : "Not enough coins or diamonds to buy item."));
    EXPECT_TRUE(log.Contains("Aplikacja nie jest ustawiona jako Single VR Solvane App."));
    EXPECT_EQ(prefs.GetInt("Coins"), r.coins) << "asking changes nothing";
  }
}

TEST_F(ShopFixture, YesToThePurchaseChargesUnlocksReportsAndHoldsInTheNextRun) {
  BuildShop(5, 1);
  StartWith(12, 3);
  item->Buy();
  // Charges 5 of 12 coins and 1 of 3 diamonds, leaving 7 and 2 in the store and in the manager.
  popup->clickedYes();
  EXPECT_EQ(Shown(), "MainView");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Bought"));
  EXPECT_EQ(prefs.GetInt("Coins"), 7);
  EXPECT_EQ(prefs.GetInt("Diamonds"), 2);
  EXPECT_EQ(manager->Coins, 7);
  EXPECT_EQ(manager->Diamonds, 2);
  EXPECT_TRUE(item->unlocked);
  EXPECT_FALSE(LockShown(item));
  EXPECT_EQ(prefs.GetInt("Forestenabled"), 1);
  // The full list is compared, so the purchase must report exactly one event, named after the
  // item.
  EXPECT_EQ(EventNames(), std::vector<std::string>{"item_bought_Forest"});

  // The store opened again: a new entry for the same app starts unlocked.
  ShopItem* again = AddEntry("Forest", 5, 1);
  engine.Step(0.02f);
  EXPECT_TRUE(again->unlocked);
  EXPECT_FALSE(LockShown(again));
  // An unlocked entry skips the question and goes straight to the panel.
  again->Buy();
  EXPECT_EQ(Shown(), "ItemSettings");
  EXPECT_EQ(prefs.GetInt("Coins"), 7) << "never charged twice";
}

TEST_F(ShopFixture, NoChangesNothing) {
  BuildShop(5, 0);
  StartWith(0, 0);
  // The price is 5 coins, so 12 leads to the purchase question and 0 to the video question. No has
  // to leave both without a trace.
  for (int coins : {12, 0}) {
    SCOPED_TRACE(coins);
    prefs.SetInt("Coins", coins);
    item->Buy();
    popup->clickedNo();
    EXPECT_EQ(Shown(), "MainView");
    EXPECT_EQ(prefs.GetInt("Coins"), coins);
    EXPECT_FALSE(prefs.HasKey("Forestenabled"));
    EXPECT_TRUE(LockShown(item));
    EXPECT_EQ(ads->loadRequests, 0);
    EXPECT_TRUE(EventNames().empty());
  }
}

TEST_F(ShopFixture, ASecondTapOnABoughtEntryOpensTheItemPanelWithItsTitleAtOnce) {
  // A free item, so the purchase goes through with empty balances.
  BuildShop(0, 0);
  StartWith(0, 0);
  item->Buy();
  popup->clickedYes();
  // Drops the lines of the purchase, because the next check compares the complete list.
  log.Clear();
  item->Buy();
  EXPECT_EQ(log.Texts(LogLevel::Info),
            (std::vector<std::string>{"Item is already unlocked.", "Activate item settings"}));
  // The tap passes the item to the panel through this manager field, which the panel reads when it
  // opens.
  EXPECT_EQ(manager->currentItem, "Forest");
  EXPECT_EQ(Shown(), "ItemSettings");
  EXPECT_EQ(itemSettings->currentItem, "Forest");
  // Filled as it opens (never a blank panel), and again by the scheduled call.
  EXPECT_EQ(panelTitle->text, "Quiet Forest");
  EXPECT_EQ(panelIcon->sprite, "icons/forest.png");
  // Runs 0.6 s in short frames so that the scheduled refill happens too; it must not change what
  // is shown.
  engine.Advance(0.6f, 0.02f);
  EXPECT_EQ(panelTitle->text, "Quiet Forest");
  EXPECT_EQ(panelIcon->sprite, "icons/forest.png");

  // An app the catalogue gives no title or icon keeps what the panel showed.
  menu->ChangeState("MainView");
  // There is no shop entry for "Bare" in this test, so the field a tap would set is written by
  // hand and the menu opens the panel.
  manager->currentItem = "Bare";
  menu->ChangeState("ItemSettings");
  engine.Advance(0.6f, 0.02f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AppIcon for Bare not found!"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AppTitle for Bare not found or textTitle is null!"));
  EXPECT_EQ(panelTitle->text, "Quiet Forest");
  EXPECT_EQ(panelIcon->sprite, "icons/forest.png");
}

TEST_F(ShopFixture, WithoutAnalyticsThePurchaseStillCompletes) {
  BuildShop(1, 0);
  // Removed before the start, so the entry does not find it when it looks for its collaborators.
  engine.Destroy(firebase->node());
  StartWith(1, 0);
  item->Buy();
  popup->clickedYes();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FirebaseSetup object not found in the scene."));
  EXPECT_EQ(prefs.GetInt("Forestenabled"), 1);
  EXPECT_EQ(prefs.GetInt("Coins"), 0);
}

TEST_F(ShopFixture, WithoutTheManagerATapOnlyReportsIt) {
  BuildShop();
  StartWith(10, 10);
  // With keepNode false the reference is empty. With true it leads to a node that exists but has
  // no manager component, which gives a different error.
  struct Row {
    bool keepNode;
    const char* error;
  } rows[] = {
      {false,
       "Obiekt StartSceneManager nie został znaleziony na scenie. Upewnij się, że jest przypisany w "
       "inspektorze."},
      {true,
       "Nie można znaleźć skryptu StartSceneManager na obiekcie StartSceneManager. Upewnij się, że skrypt "
       "jest "
       "dołączony do tego obiektu."},
  };
  for (const Row& r : rows) {
    item->StartSceneManager = r.keepNode ? Ref<SceneNode>(mainView) : Ref<SceneNode>();
    item->Buy();
    EXPECT_TRUE(log.Contains(LogLevel::Error, r.error));
    EXPECT_EQ(Shown(), "MainView");
    // The popup has not been opened in this test, so an empty state shows that no question was
    // prepared.
    EXPECT_EQ(popup->state, "");
  }
}

TEST_F(ShopFixture, TheSingleAppBuildBuysAtOnceWithoutAQuestion) {
  BuildShop(5, 1);
  // A value of 1 selects the single-app build, where the price itself is taken as the available
  // amount. The comparison then passes although 3 coins are less than 5.
  manager->IsSingleVRSolvaneAppKey = 1;
  StartWith(3, 0);
  item->Buy();
  for (const char* line :
       {"Aplikacja jest ustawiona jako Single VR Solvane App. Ustawianie kosztów na dostępne wartości.",
        "Dostępne monety ustawione na: 5", "Dostępne diamenty ustawione na: 1", "Bought"})
    EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
  EXPECT_EQ(Shown(), "MainView") << "the tap ends with the purchase";
  EXPECT_EQ(log.Count("Bought"), 1u);
  // The charge still comes off the real balances: 3 - 5 for the coins and 0 - 1 for the diamonds.
  EXPECT_EQ(prefs.GetInt("Coins"), -2) << "this build lets the balance go below zero";
  EXPECT_EQ(prefs.GetInt("Diamonds"), -1);
  EXPECT_FALSE(LockShown(item));
}

TEST_F(ShopFixture, AnInvalidSingleAppKeyIsReportedAndTheUsualQuestionFollows) {
  BuildShop(5, 1);
  // Neither 0 nor 1, so the error is logged and the tap goes on as in an ordinary build. The
  // balances equal the price, which leads to the "buy" question.
  manager->IsSingleVRSolvaneAppKey = 2;
  StartWith(5, 1);
  item->Buy();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Nieprawidłowa wartość dla IsSingleVRSolvaneAppKey. Oczekiwano 0 lub 1."));
  EXPECT_EQ(popup->state, "buy");
  EXPECT_EQ(Shown(), "PopUp");
}

TEST_F(ShopFixture, BalancesStopAtTheIntLimitsInsteadOfWrapping) {
  // A negative price adds to the balance, which lets one purchase reach both limits. The coins
  // would fall 4 below INT_MIN and the diamonds would rise 4 above INT_MAX.
  BuildShop(5, -5);
  StartWith(INT_MIN + 1, INT_MAX - 1);
  // Called directly because a tap compares the balances first, and these coins could not pay for
  // the entry.
  item->DoBuy();
  EXPECT_EQ(prefs.GetInt("Coins"), INT_MIN);
  EXPECT_EQ(prefs.GetInt("Diamonds"), INT_MAX);
  EXPECT_EQ(manager->Coins, INT_MIN);
  EXPECT_EQ(manager->Diamonds, INT_MAX);
}

}  // namespace solvane::test
