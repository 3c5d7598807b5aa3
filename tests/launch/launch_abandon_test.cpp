// A launch of a catalogue app whose scene is not in the build: nothing of the
// launch is requested or reported, and the hub comes back as a fresh start
// scene, so the next launch begins from the first state of every part.

#include "hub/interstitial_loader.h"
#include "hub/start_scene_menu.h"
#include "tests/launch/start_scene_run.h"
#include "vr/game_settings.h"

namespace solvane::test {
namespace {

class LaunchAbandon : public StartSceneRun {
 protected:
  void BuildWithout(std::initializer_list<const char*> missing) {
    std::vector<std::string> names = scenes.buildList().names();
    for (const char* m : missing) std::erase(names, m);
    scenes.SetBuildList(BuildList(std::move(names)));
  }
  // Every trace a launch leaves in what was sent or logged.
  void ExpectNothingOfTheLaunchSent() {
    for (const std::string& e : EventNames()) {
      EXPECT_EQ(e.rfind("option_", 0), std::string::npos) << e;
      EXPECT_NE(e, "load_minigame");
    }
    EXPECT_FALSE(log.Contains("Requesting Interstitial ad."));
    EXPECT_FALSE(network->CurrentlyShown());
  }
  // The start scene was loaded again: new behaviours, each in its first state.
  void ExpectFreshStartScene(const Ref<StartSceneManager>& before) {
    ASSERT_FALSE(before) << "the start scene was not replaced";
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->currentItem, "");
    EXPECT_TRUE(Active("Canvas/Menu/MainView"));
    EXPECT_TRUE(At("Canvas/Menu/InterstitialLoader/LoadingText")->activeSelf());
    EXPECT_FALSE(At("Canvas/Menu/InterstitialLoader/Next")->activeSelf());
    EXPECT_FALSE(At("Canvas/Menu/InterstitialLoader/GameSettings")->activeSelf());
    EXPECT_FALSE(At("Canvas/Menu/InterstitialLoader/GameSettings")->GetComponent<GameSettings>()->minigame);
    EXPECT_TRUE(Active("Canvas/Debugger")) << "the debug unlock is there again";
  }
};

TEST_F(LaunchAbandon, PlayOfAnAppOutsideTheBuildRequestsNoAdAndReturnsThroughAFreshStart) {
  StartHub();
  // An install that lacks these two scenes.
  BuildWithout({"Shooter", "Meditation"});
  for (const char* item : {"Shooter", "Meditation", "NotInTheCatalogue"}) {
    SCOPED_TRACE(item);
    log.Clear();
    const Ref<StartSceneManager> before(Manager());
    before->currentItem = item;
    before->PlayGame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StartSceneManager: ")) << "one line says why";
    EXPECT_FALSE(log.Contains("Requset load interstitial"));
    Frames(3);
    ExpectNothingOfTheLaunchSent();
    ExpectFreshStartScene(before);
  }
}

TEST_F(LaunchAbandon, SecondHalfOfALaunchThatCannotLoadSendsNoEventsAndResetsTheScreens) {
  StartHub();
  BuildWithout({"Meditation"});
  const Ref<StartSceneManager> before(Manager());
  // A mini-game's launch that has got as far as the ready look of the
  // interstitial screen, with the settings panel started for a mini-game.
  before->currentItem = "Meditation";
  At("Canvas/Menu")->GetComponent<StartSceneMenu>()->ChangeState("InterstitialLoader");
  At("Canvas/Menu/InterstitialLoader")->GetComponent<InterstitialLoader>()->UpdateUI();
  Frames(1);
  ASSERT_TRUE(At("Canvas/Menu/InterstitialLoader/GameSettings")->GetComponent<GameSettings>()->minigame);
  log.Clear();
  before->LoadSceneAdditive();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene 'Meditation' of 'Meditation' is not in the build"));
  Frames(3);
  ExpectNothingOfTheLaunchSent();
  ExpectFreshStartScene(before);
  EXPECT_EQ(scenes.sceneCount(), 1);
}

TEST_F(LaunchAbandon, ASecondLaunchWhileOneIsUnderWayIsIgnored) {
  StartHub();
  Manager()->currentItem = "AutumnDemo1";
  At("Canvas/Menu")->GetComponent<StartSceneMenu>()->ChangeState("InterstitialLoader");
  Manager()->LoadSceneAdditive();
  Frames(1);
  // As a second Next, a stale release or a second Play would start one.
  Manager()->LoadSceneAdditive();
  Manager()->PlayGame();
  for (int i = 0; i < 300 && At("StartSceneManager"); ++i) Frames(1);
  Frames(3);
  ASSERT_EQ(scenes.sceneCount(), 1);
  EXPECT_EQ(scenes.GetSceneAt(0)->name(), "AutumnDemo1");
  const std::vector<std::string> events = EventNames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "load_minigame"), 1) << "one launch reported";
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "'AutumnDemo1' is already loading; the second launch is ignored"));
  EXPECT_FALSE(log.Contains("Requesting Interstitial ad.")) << "no ad for the ignored Play";
}

}  // namespace
}  // namespace solvane::test
