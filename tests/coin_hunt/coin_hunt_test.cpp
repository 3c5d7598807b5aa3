// The coin hunt: placement by the level manager, collection into the stored
// balance, the coin label, and the navigation arrow's choice of target and
// its distance label.

#include "scenes/coin_hunt/coin_hunt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/culture.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/terrain.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "scenes/coin_hunt/navigation_arrow.h"

namespace solvane::test {
namespace {

// Fifty steps make a second; tests that wait for a time divide it by this to get a number of
// frames.
constexpr float kFrame = 0.02f;

// Scene shared by the coin tests. The engine owns each node made through Node, so the references
// and pointers kept here are borrowed; the arrow template is detached and owned by the fixture.
class CoinHuntTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  SceneNode& Node(const std::string& name, glm::vec3 at = glm::vec3(0)) {
    SceneNode* n = engine.CreateNode(name, &scene);
    n->transform().SetPosition(at);
    return *n;
  }
  // A coin as the level names it, with its collectible.
  CoinCollectible& Coin(int number, glm::vec3 at) {
    // The arrow finds coins by name, so the prefix and digits here must keep to the pattern
    // IsCoinName accepts.
    SceneNode& n = Node("CoinToCollect" + std::to_string(number), at);
    n.AddComponent<SphereCollider>()->isTrigger = true;
    return *n.AddComponent<CoinCollectible>();
  }
  // The camera tagged "MainCamera", the two labels and the arrow's template.
  void Hud() {
    camera = &Node("Main Camera VR");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    coinLabel = Node("CoinsValueFromPrefs").AddComponent<ui::Text>();
    coinLabel->node().AddComponent<CoinUIUpdater>();
    // The node's name matters: without one called Distance an error is logged, as the test without
    // the label checks.
    distance = Node("Distance").AddComponent<ui::Text>();
    arrowStamp = SceneNode::CreateDetached("Arrow");
  }
  NavigationArrow& Arrow() {
    auto* arrow = Node("NavigationArrow").AddComponent<NavigationArrow>();
    arrow->arrowStamp = arrowStamp.get();
    return *arrow;
  }

  Engine engine;
  Scene& scene = engine.CreateScene("CoinHunt", 0);
  SceneNode* camera = nullptr;
  ui::Text* coinLabel = nullptr;
  ui::Text* distance = nullptr;
  std::unique_ptr<SceneNode> arrowStamp;
  LogCapture log;
};

TEST(CoinNames, OnlyThePrefixAndDigitsNameACoin) {
  // Digits may have leading zeros; a missing number, a sign, a trailing letter or space, another
  // case of the first letter and the clone suffix each rule a name out.
  const std::pair<const char*, bool> cases[] = {
      {"CoinToCollect1", true},         {"CoinToCollect20", true},  {"CoinToCollect007", true},
      {"CoinToCollect", false},         {"CoinToCollect1a", false}, {"CoinToCollect1 ", false},
      {"coinToCollect1", false},        {"XCoinToCollect1", false}, {"CoinToCollect-1", false},
      {"CoinToCollect1(Clone)", false},
  };
  for (auto [name, coin] : cases) EXPECT_EQ(IsCoinName(name), coin) << name;
}

TEST(DistanceLabel, TwoDecimalsAndMetresWithTheCulturesSeparator) {
  // The culture is global, so its name is kept here and set again at the end for the tests that
  // follow.
  const std::string before(Culture::Current().Name());
  struct Case {
    const char* culture;
    float distance;
    const char* text;
  };
  // Values are rounded, not cut: 3.456 gives 3.46, while 0.004 gives 0.00. Between these cultures
  // only the separator differs.
  const Case cases[] = {{"en-US", 2.5f, "2.50 m"},   {"en-US", 12, "12.00 m"},  {"en-US", 3.456f, "3.46 m"},
                        {"en-US", 0.004f, "0.00 m"}, {"pl-PL", 2.5f, "2,50 m"}, {"de-DE", 12, "12,00 m"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Culture::SetCurrent(c.culture));
    EXPECT_EQ(DistanceText(c.distance), c.text) << c.culture;
  }
  Culture::SetCurrent(before);
}

TEST_F(CoinHuntTest, TheArrowTakesTheNearestCoinTheFirstOfEqualsAndOnlyMoreThanTheThresholdNearer) {
  Hud();
  // Two coins at the same distance, the first listed wins; a third further off.
  Coin(1, {0, 0, 10});
  Coin(2, {10, 0, 0});
  CoinCollectible& third = Coin(3, {0, 0, -15});
  NavigationArrow& arrow = Arrow();
  // After two frames the arrow has listed the coins, chosen a target, and made its line and arrow
  // model.
  Frames(2);
  EXPECT_EQ(arrow.currentTarget->name(), "CoinToCollect1");
  EXPECT_FLOAT_EQ(arrow.currentTargetDistance, 10);
  EXPECT_EQ(distance->text, DistanceText(10));
  LineRenderer* line = arrow.lineRenderer.Get();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), glm::vec3(0, 0, 10));
  EXPECT_FALSE(arrow.arrowInstance->activeSelf()) << "the arrow model stays hidden";
  EXPECT_EQ(arrow.arrowInstance->parent(), camera);

  struct Step {
    const char* what;
    glm::vec3 coin3;
    const char* target;
  };
  const Step steps[] = {
      {"nearer by exactly the threshold keeps the target", {0, 0, -9}, "CoinToCollect1"},
      {"nearer by more takes it", {0, 0, -8.99f}, "CoinToCollect3"},
      {"further again changes nothing", {0, 0, -50}, "CoinToCollect3"},
  };
  // The steps build on one another. Coin 1 was taken at 10, so 9 is nearer by exactly 1 and is
  // refused, while 8.99 is taken. With coin 3 then 50 away, coin 1 at 10 is not taken although far
  // nearer, which shows that the comparison is with the distance noted when the target was taken,
  // not with its present one.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    third.transform().SetPosition(s.coin3);
    Frames(1);
    EXPECT_EQ(arrow.currentTarget->name(), s.target);
  }
  // Coming more than 1 unit nearer to coin 1 than when it was last taken re-takes it
  // and turns the arrow towards it.
  third.transform().SetPosition({0, 0, -8.5f});
  Frames(1);
  camera->transform().SetPosition({0, 0, 1.0f});
  Frames(1);
  EXPECT_EQ(arrow.currentTarget->name(), "CoinToCollect3") << "9.5 units is not more than 1 nearer than 8.5";
  // From z = 2.6 coin 1 is 7.4 away, more than 1 below the distance noted for coin 3, and it takes
  // over; coin 3 is now at 8.5 + 2.6 = 11.1.
  camera->transform().SetPosition({0, 0, 2.6f});
  Frames(1);
  EXPECT_EQ(arrow.currentTarget->name(), "CoinToCollect1");
  EXPECT_NEAR(arrow.currentTargetDistance, 7.4f, 1e-4f);
  // The direction is measured from the arrow model, not from the camera; a dot product of 1
  // between unit vectors means both point the same way.
  const glm::vec3 aim = glm::normalize(glm::vec3(0, 0, 10) - arrow.arrowInstance->transform().position());
  EXPECT_NEAR(glm::dot(arrow.arrowInstance->transform().forward(), aim), 1.0f, 1e-4f);
}

TEST_F(CoinHuntTest, ACollectedTargetCountsRefreshesTheLabelAndTheNextFrameTakesTheNearestLeft) {
  engine.prefs()->SetInt("Coins", 7);
  Hud();
  CoinCollectible& near = Coin(1, {0, 0, 3});
  Coin(2, {0, 0, 20});
  Coin(3, {0, 0, 12});
  // These two stand nearest of all, so a looser name check would make one of them the target.
  Node("CoinToCollectX", {0, 0, 1});
  Node("CoinToCollect4b", {0, 0, 1});
  NavigationArrow& arrow = Arrow();
  Frames(2);
  EXPECT_EQ(coinLabel->text, "Coins: 7");
  ASSERT_EQ(arrow.currentTarget->name(), "CoinToCollect1");
  EXPECT_EQ(arrow.coinsObjects.size(), 3u) << "names off the pattern are not coins";

  // A body tagged otherwise is logged and ignored; the player counts the coin once.
  SceneNode& rock = Node("Rock");
  auto* rockCollider = rock.AddComponent<BoxCollider>();
  SceneNode& player = Node("PlayerCapsule");
  player.SetTag("Player");
  auto* playerCollider = player.AddComponent<BoxCollider>();
  near.OnTriggerEnter(*rockCollider);
  EXPECT_TRUE(log.Contains("Collided with Rock"));
  EXPECT_EQ(engine.prefs()->GetInt("Coins"), 7);
  near.OnTriggerEnter(*playerCollider);
  // The collected coin's node lives on to the end of the frame and can be entered again; the
  // second call must not add to the balance.
  near.OnTriggerEnter(*playerCollider);
  EXPECT_EQ(engine.prefs()->GetInt("Coins"), 8);
  EXPECT_EQ(log.Count("Coin collected event triggered."), 1u);
  EXPECT_EQ(coinLabel->text, "Coins: 8");
  EXPECT_EQ(arrow.coinsObjects.size(), 2u);
  Frames(1);  // the coin is gone at the end of the frame
  EXPECT_EQ(engine.Find("CoinToCollect1"), nullptr);
  Frames(1);
  // Of the two left, coin 3 at 12 beats coin 2 at 20 although it was made later.
  EXPECT_EQ(arrow.currentTarget->name(), "CoinToCollect3");
  EXPECT_EQ(distance->text, DistanceText(12));
}

TEST_F(CoinHuntTest, TheLabelShowsTheStoredBalanceEvenForACoinCountedWithNobodyListening) {
  // A coin the player stood on when it appeared is counted before the arrow
  // subscribes to it: no event reaches the label.
  engine.prefs()->SetInt("Coins", 19);
  Hud();
  Frames(1);
  EXPECT_EQ(coinLabel->text, "Coins: 19");
  // No arrow is made in this test, so nothing subscribes to the coin and the label has only the
  // stored value to go by.
  CoinCollectible& coin = Coin(1, {0, 0, 3});
  SceneNode& player = Node("PlayerCapsule");
  player.SetTag("Player");
  coin.OnTriggerEnter(*player.AddComponent<BoxCollider>());
  EXPECT_EQ(engine.prefs()->GetInt("Coins"), 20);
  Frames(1);
  EXPECT_EQ(coinLabel->text, "Coins: 20");
  // Hidden while the balance changed, it shows the store again when shown.
  coinLabel->node().SetActive(false);
  engine.prefs()->SetInt("Coins", 25);
  // No frame is stepped before the check: becoming active is enough to refresh the label.
  coinLabel->node().SetActive(true);
  EXPECT_EQ(coinLabel->text, "Coins: 25");
}

TEST_F(CoinHuntTest, AfterTheLastCoinTheLineGoesAndTheLabelSaysTheHuntIsDone) {
  Hud();
  CoinCollectible& last = Coin(1, {0, 0, 5});
  NavigationArrow& arrow = Arrow();
  Frames(2);
  // The line sits on the arrow's own node and is kept after the hunt; it is its points that go.
  auto* line = arrow.node().GetComponent<LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(distance->text, DistanceText(5));
  SceneNode& player = Node("PlayerCapsule");
  player.SetTag("Player");
  last.OnTriggerEnter(*player.AddComponent<BoxCollider>());
  Frames(2);
  EXPECT_EQ(line->positionCount(), 0) << "no line to a coin that is gone";
  EXPECT_EQ(distance->text, kHuntDoneText);
  // Two frames have passed since the last coin, yet the message is logged once.
  EXPECT_EQ(log.Count("NavigationArrow: every coin is collected"), 1u);
}

TEST_F(CoinHuntTest, ACoinIsStillCountedAndRemovedWithoutTheLabel) {
  // Built by hand instead of by Hud, which would add the two labels.
  camera = &Node("Main Camera VR");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  arrowStamp = SceneNode::CreateDetached("Arrow");
  CoinCollectible& coin = Coin(1, {0, 0, 3});
  Arrow();
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nie znaleziono obiektu o nazwie 'Distance' na scenie!"));
  SceneNode& player = Node("PlayerCapsule");
  player.SetTag("Player");
  coin.OnTriggerEnter(*player.AddComponent<BoxCollider>());
  Frames(1);
  EXPECT_EQ(engine.prefs()->GetInt("Coins"), 1);
  EXPECT_EQ(engine.Find("CoinToCollect1"), nullptr);
}

// A level on a flat terrain at the origin, with the coin and arrow templates.
class LevelTest : public CoinHuntTest {
 protected:
  // Returns before any frame has run, so a test can still change fields such as numberOfCoins.
  LevelSceneManager& Level(bool withTerrain = true) {
    Hud();
    if (withTerrain) {
      auto* t = Node("Terrain").AddComponent<Terrain>();
      t->size = {40, 10, 30};
      // A two by two grid of heights as fractions of the size: 0.2 of 10 puts the ground at 2
      // everywhere.
      t->SetHeights(2, {0.2f, 0.2f, 0.2f, 0.2f});
    }
    // Both templates are detached, so they are not in the scene and add nothing to the counts of
    // coins and arrows.
    coinStamp = SceneNode::CreateDetached("Coin");
    coinStamp->AddComponent<SphereCollider>()->isTrigger = true;
    coinStamp->AddComponent<CoinCollectible>();
    arrowTemplate = SceneNode::CreateDetached("NavigationArrow");
    arrowTemplate->AddComponent<NavigationArrow>()->arrowStamp = arrowStamp.get();
    vr = &Node("VRSetup");
    mobile = &Node("MobileSetup");
    auto* level = Node("LevelSceneManager").AddComponent<LevelSceneManager>();
    level->coinStamp = coinStamp.get();
    level->navigationArrowStamp = arrowTemplate.get();
    level->VRSetup = vr;
    level->MobileSetup = mobile;
    return *level;
  }
  int CountCoins() {
    int n = 0;
    engine.ForEachNode(false, [&](SceneNode& node) {
      n += IsCoinName(node.name());
      return true;
    });
    return n;
  }
  std::unique_ptr<SceneNode> coinStamp, arrowTemplate;
  SceneNode* vr = nullptr;
  SceneNode* mobile = nullptr;
};

TEST_F(LevelTest, FlatModePlacesTwentyNumberedCoinsOnTheTerrainAfterFiveSecondsThenOneArrow) {
  engine.prefs()->SetInt("VRMode", 0);
  Level();
  Frames(1);
  EXPECT_FALSE(vr->activeSelf());
  EXPECT_TRUE(mobile->activeSelf());
  EXPECT_TRUE(log.Contains("Aktywowano MobileSetup, dezaktywowano VRSetup."));
  EXPECT_TRUE(log.Contains("Automatycznie przypisano obiekt 'Terrain' do zmiennej."));
  // With the frame above this stops just short of five seconds; the ten frames after it, 0.2 s, go
  // past the mark.
  Frames(int(4.9f / kFrame));
  EXPECT_EQ(engine.Find("COINS"), nullptr);
  Frames(10);
  SceneNode* coins = engine.Find("COINS");
  ASSERT_NE(coins, nullptr);
  ASSERT_EQ(coins->children().size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const SceneNode& c = *coins->children()[i];
    EXPECT_EQ(c.name(), "CoinToCollect" + std::to_string(i + 1));
    const glm::vec3 p = c.transform().position();
    EXPECT_TRUE(p.x >= 0 && p.x <= 40 && p.z >= 0 && p.z <= 30) << c.name();
    EXPECT_NEAR(p.y, 2.0f + 0.3f, 1e-4f) << "on the ground, 0.3 above it";
  }
  EXPECT_TRUE(log.Contains("Dodano monete CoinToCollect20 na pozycji: X="));
  EXPECT_EQ(engine.FindObjectsOfType<NavigationArrow>().size(), 1u);
  Frames(1);
  EXPECT_TRUE(engine.FindObjectsOfType<NavigationArrow>()[0]->currentTarget);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

// One mode and scene in which no coin is placed, with what should be there instead; arrow also
// stands for the COINS parent.
struct LevelCase {
  const char* what;
  int vrMode;
  bool terrain;
  int numberOfCoins;
  bool arrow;
  bool vrActive, mobileActive;
  const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text instead of its raw
// bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.what; }

class LevelModes : public LevelTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelModes, PlaceWhatTheModeAndTheSceneAllow) {
  const LevelCase& c = GetParam();
  engine.prefs()->SetInt("VRMode", c.vrMode);
  LevelSceneManager& level = Level(c.terrain);
  level.numberOfCoins = c.numberOfCoins;
  // Six seconds, past the five-second wait, so coins that were going to be placed would be there.
  Frames(int(6.0f / kFrame));
  EXPECT_EQ(vr->activeSelf(), c.vrActive);
  EXPECT_EQ(mobile->activeSelf(), c.mobileActive);
  EXPECT_TRUE(log.Contains(c.line));
  EXPECT_EQ(CountCoins(), 0);
  EXPECT_EQ(engine.Find("COINS") != nullptr, c.arrow) << "the parent comes with the arrow";
  EXPECT_EQ(engine.FindObjectsOfType<NavigationArrow>().size(), c.arrow ? 1u : 0u);
}

// An unknown mode leaves both setups active. With zero coins the parent and the arrow are still
// made. The text of each case becomes part of the test's name, so it must be unique and hold only
// ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CoinHunt, LevelModes,
    ::testing::Values(LevelCase{"viewer", 1, true, 20, false, true, false,
                                "Aktywowano VRSetup, dezaktywowano MobileSetup."},
                      LevelCase{"unknown", 2, true, 20, false, true, true,
                                "Nieprawidłowa wartość VRMode w SavedPrefs!"},
                      LevelCase{"noTerrain", 0, false, 20, false, false, true,
                                "no terrain in the scene, so no coins and no navigation arrow are placed"},
                      LevelCase{"noCoins", 0, true, 0, true, false, true,
                                "Aktywowano MobileSetup, dezaktywowano VRSetup."}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace solvane::test
