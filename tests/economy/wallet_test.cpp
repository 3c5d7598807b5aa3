// The one wallet: saturating changes (run under UBSan too: a wrap would be
// reported there as well as fail here), one change event per store write, and
// the hub's balance labels and the coin hunt's pick-up going through it.

#include "game/wallet.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "hub/start_scene_manager.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/rich_label.h"
#include "scenes/coin_hunt/coin_hunt.h"

namespace solvane::test {
namespace {

// Records balance changes only after a test calls Listen, so tests can first prepare the store or
// leave the event's listener list to the components under test.
class WalletTest : public ::testing::Test {
 protected:
  WalletTest() { Log::SetStderrEnabled(false); }
  ~WalletTest() override {
    // The event is reached through a static call and outlives the fixture, while the listener
    // captures this. Left registered, it would write into a destroyed vector at the next payment.
    Wallet::Changed().Remove(listener);
    engine.Shutdown();
    Log::SetStderrEnabled(true);
  }
  void Listen() {
    // Keeps the new balance, not the amount paid: adding 2 to a balance of 4 records 6.
    listener = Wallet::Changed().Add([this](Currency c, int balance) { changes.emplace_back(c, balance); });
  }

  Engine engine;
  Scene& scene = engine.CreateScene("Start", 0);
  Prefs& prefs = *engine.prefs();
  // Uses the store that belongs to engine, so engine and prefs must stay declared before it.
  Wallet wallet{prefs};
  std::vector<std::pair<Currency, int>> changes;
  BalanceChangedEvent::Id listener = 0;
};

// Results beyond the int range stop at the nearer limit. Spending INT_MIN from 4 would give
// 2147483652, so it ends at INT_MAX; INT_MIN has no positive int counterpart, so a spend cannot
// simply add the negated amount. Spending INT_MAX from -1 lands exactly on INT_MIN, with nothing
// cut off. Below zero there is no floor: 4 plus -10 is -6.
TEST_F(WalletTest, ChangesStopAtTheIntLimitsAndNegativeBalancesStay) {
  enum Op { Add, Spend };
  struct Row {
    int stored;
    Op op;
    int amount;
    int expected;
  } rows[] = {
      {INT_MAX, Add, 1, INT_MAX},    {INT_MAX - 1, Add, 5, INT_MAX},
      {INT_MIN, Add, -1, INT_MIN},   {4, Add, -10, -6},
      {INT_MIN, Spend, 1, INT_MIN},  {INT_MAX, Spend, -1, INT_MAX},
      {4, Spend, INT_MIN, INT_MAX},  {0, Spend, INT_MAX, -INT_MAX},
      {-1, Spend, INT_MAX, INT_MIN}, {7, Spend, 3, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.stored) + (r.op == Add ? " + " : " - ") + std::to_string(r.amount));
    // Written past the wallet, which serves all rows, so it has to work from the stored value and
    // not from one it remembers.
    prefs.SetInt("Diamonds", r.stored);
    const int got =
        r.op == Add ? wallet.Add(Currency::Diamonds, r.amount) : wallet.Spend(Currency::Diamonds, r.amount);
    EXPECT_EQ(got, r.expected);
    EXPECT_EQ(prefs.GetInt("Diamonds"), r.expected);
    EXPECT_EQ(wallet.Balance(Currency::Diamonds), r.expected);
  }
}

TEST_F(WalletTest, EachWriteIsAnnouncedOnceAndSeedingWritesOnlyAMissingBalance) {
  Listen();
  EXPECT_TRUE(wallet.SeedIfMissing(Currency::Coins, 4));
  EXPECT_FALSE(wallet.SeedIfMissing(Currency::Coins, 9));
  // A direct store write, which is why no event with a diamond balance of 0 appears in the
  // expected list.
  prefs.SetInt("Diamonds", 0);
  EXPECT_FALSE(wallet.SeedIfMissing(Currency::Diamonds, 3)) << "an existing 0 is kept";
  wallet.Add(Currency::Coins, 2);
  wallet.Spend(Currency::Diamonds, 1);
  // The seed gives 4, adding 2 gives 6, and spending 1 diamond from 0 gives -1. The two refused
  // seeds leave no entry.
  const std::vector<std::pair<Currency, int>> expected = {
      {Currency::Coins, 4}, {Currency::Coins, 6}, {Currency::Diamonds, -1}};
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(prefs.GetInt("Coins"), 6);
  EXPECT_EQ(std::string(StoreKey(Currency::Coins)), "Coins");
  EXPECT_EQ(std::string(StoreKey(Currency::Diamonds)), "Diamonds");
  EXPECT_EQ(CurrencyNamed("coins"), Currency::Coins);
  EXPECT_EQ(CurrencyNamed("diamonds"), Currency::Diamonds);
  // The lookup is case-sensitive: the store key "Coins" is not a currency name.
  EXPECT_EQ(CurrencyNamed("Coins"), std::nullopt);
}

// Whoever pays, the hub's labels show the stored balance while the manager is
// enabled; a disabled one stops listening.
TEST_F(WalletTest, TheHubsBalanceLabelsFollowEveryPayment) {
  prefs.SetInt("Coins", 4);
  SceneNode* m = engine.CreateNode("StartSceneManager");
  auto* manager = m->AddComponent<StartSceneManager>();
  auto* coins = engine.CreateNode("Coins")->AddComponent<ui::RichLabel>();
  manager->coinsTextObj = coins;
  engine.Step(0.02f);
  ASSERT_EQ(manager->Coins, 4);
  // No frame runs between the payment and the checks, so the change event itself must refresh the
  // field and the label: 4 + 10 = 14.
  Wallet::Current().Add(Currency::Coins, 10);
  EXPECT_EQ(manager->Coins, 14);
  EXPECT_EQ(coins->text, "14");
  manager->UpdateCurrency("coins", INT_MAX);
  EXPECT_EQ(coins->text, std::to_string(INT_MAX));
  m->SetActive(false);
  Wallet::Current().Spend(Currency::Coins, 5);
  EXPECT_EQ(manager->Coins, INT_MAX) << "not listening while disabled";
  // This test never calls Listen, so an empty list shows that the manager removed its own
  // listener.
  EXPECT_EQ(Wallet::Changed().size(), 0u);
}

TEST_F(WalletTest, ACoinPickedUpAtTheLimitKeepsTheBalanceAtTheLimit) {
  prefs.SetInt("Coins", INT_MAX);
  SceneNode* coinNode = engine.CreateNode("CoinToCollect1");
  auto* coin = coinNode->AddComponent<CoinCollectible>();
  SceneNode* player = engine.CreateNode("PlayerCapsule");
  player->SetTag("Player");
  coin->OnTriggerEnter(*player->AddComponent<BoxCollider>());
  EXPECT_EQ(prefs.GetInt("Coins"), INT_MAX);
  // At the limit a pick-up cannot be seen in the balance; from 3 it shows as 4.
  prefs.SetInt("Coins", 3);
  coin->CollectCoin();
  EXPECT_EQ(prefs.GetInt("Coins"), 4);
}

}  // namespace
}  // namespace solvane::test
