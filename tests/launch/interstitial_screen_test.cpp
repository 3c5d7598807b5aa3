#include "hub/interstitial_loader.h"
#include "tests/launch/launch_fixture.h"

namespace solvane::test {
namespace {

using InterstitialScreen = LaunchFixture;

TEST_F(InterstitialScreen, ReleaseShowsTheNextControlOneSecondLater) {
  Frames(1);
  manager->RemoveLoader();
  EXPECT_EQ(OverlayLines().back(), "StartSceneManager: RemoveLoader");
  Seconds(0.8);
  EXPECT_FALSE(Ready());
  EXPECT_TRUE(loadingImg->activeSelf());
  Seconds(0.3);
  EXPECT_TRUE(Ready());
  loader->UpdateUI();
  EXPECT_TRUE(Ready());
}

TEST_F(InterstitialScreen, CountdownShowsFiveToOneThenReleasesOnce) {
  Frames(1);
  loader->StartCountdown();
  loader->StartCountdown();
  std::vector<std::string> shown;
  for (int i = 0; i < 52 && !Ready(); ++i) {
    if (shown.empty() || shown.back() != waitingLabel->text) shown.push_back(waitingLabel->text);
    Frames(1);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_TRUE(Ready());
}

TEST_F(InterstitialScreen, HiddenScreenStartsNoCountdown) {
  loader->node().SetActive(false);
  Frames(1);
  loader->StartCountdown();
  EXPECT_FALSE(loader->isCountdownStarted);
  loader->node().SetActive(true);
  loader->StartCountdown();
  EXPECT_TRUE(loader->isCountdownStarted);
}

TEST_F(InterstitialScreen, LoaderHidesItsDebugObjectOnStart) {
  SceneNode* debug = engine.CreateNode("Debugger");
  auto* l = engine.CreateNode("Loader")->AddComponent<Loader>();
  l->Debuger = Ref<SceneNode>(debug);
  Frames(1);
  EXPECT_FALSE(debug->activeSelf());
}

}  // namespace
}  // namespace solvane::test
