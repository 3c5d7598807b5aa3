/*
 * Drives the interstitial screen from its waiting look to its ready look, by a direct release, by
 * the countdown, and through a launch whose ad answer comes in time, late or without an ad. Time
 * passes only as 0.1 s frames, so each delay is checked by stepping to just before it and then
 * just past it. Ready means that the loading parts are hidden while the next button and the
 * settings are shown. The parameterised suite has to set the network up before the launch requests
 * its ad, and shows the screen after that.
 */
#include "hub/interstitial_loader.h"
#include "tests/launch/launch_fixture.h"

namespace solvane::test {
namespace {

using InterstitialScreen = LaunchFixture;

TEST_F(InterstitialScreen, ReleaseShowsTheNextControlOneSecondLater) {
  Frames(1);
  manager->RemoveLoader();
  EXPECT_EQ(OverlayLines().back(), "StartSceneManager: RemoveLoader");
  // Eight frames fall short of the one-second delay, and the three after them bring the total to
  // 1.1 s, just past it.
  Seconds(0.8);
  EXPECT_FALSE(Ready());
  EXPECT_TRUE(loadingImg->activeSelf());
  Seconds(0.3);
  EXPECT_TRUE(Ready());
  // Updating a screen that is already ready must leave it ready and not switch it back.
  loader->UpdateUI();
  EXPECT_TRUE(Ready());
}

TEST_F(InterstitialScreen, TheScreenNamesTheAppAndSaysWhatItWaitsFor) {
  SceneNode* screen = &loader->node();
  SceneNode* title = Child(screen, "Title", true);
  auto* titleLabel = title->AddComponent<ui::Text>();
  SceneNode* note = Child(settings, "MiniGameNote", false);
  auto* noteLabel = note->AddComponent<ui::Text>();
  loader->Title = titleLabel;
  loader->MiniGameNote = Ref<SceneNode>(note);
  manager->appList.push_back({"CoinHunt", "CoinHunt", "Coin Hunt", {}});
  manager->MiniAppsList = {{"CoinHunt"}};
  struct Case {
    const char* item;
    const char* title;
    bool note;
  };
  for (const Case& c : {Case{"AutumnDemo1", "Autumn", false}, Case{"CoinHunt", "Coin Hunt", true}}) {
    SCOPED_TRACE(c.item);
    manager->currentItem = c.item;
    // Hiding and showing the screen makes it take up the new current item and start again from its
    // waiting look, which the second case needs after the first has ended ready.
    screen->SetActive(false);
    screen->SetActive(true);
    EXPECT_EQ(titleLabel->text, c.title);
    manager->RemoveLoader();
    EXPECT_EQ(waitingLabel->text, std::string("Getting ") + c.title + " ready...")
        << "no more \"Loading ad...\"";
    Seconds(1.1);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(note->activeSelf(), c.note);
    if (c.note) {
      EXPECT_EQ(noteLabel->text, "Coin Hunt brings its own controls. Press Next to play.");
    }
  }
}

TEST_F(InterstitialScreen, CountdownShowsFiveToOneThenReleasesOnce) {
  Frames(1);
  loader->StartCountdown();
  // The repeated start must change nothing. A second countdown running beside the first would
  // upset the sequence of numbers collected below.
  loader->StartCountdown();
  std::vector<std::string> shown;
  // Five numbers of one second each take about 50 frames. The bound of 52 leaves two to spare and
  // ends the loop if the screen is never released.
  for (int i = 0; i < 52 && !Ready(); ++i) {
    // A number stays up for several frames, so it is noted only when it differs from the last one.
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
  // The refused start must not leave the flag set, or the start after the screen is shown would
  // count as a repeat.
  EXPECT_FALSE(loader->isCountdownStarted);
  loader->node().SetActive(true);
  loader->StartCountdown();
  EXPECT_TRUE(loader->isCountdownStarted);
}

// The network's answer to the request comes after `latency`; the screen is
// shown by the launch, as the menu shows it.
struct LateAnswer {
  const char* what;
  bool fills;
  double latency;
  bool timesOut;  // the screen goes on without the ad
};
// GoogleTest finds this by its name and uses it to describe the parameter in failure messages.
inline void PrintTo(const LateAnswer& a, std::ostream* os) {
  *os << a.what << " (" << (a.fills ? "fill" : "no fill") << " after " << a.latency << " s)";
}

class InterstitialWait : public LaunchFixture, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(InterstitialWait, NoAnswerHoldsTheScreenPastItsTimeOutAndALateOneDoesNoHarm) {
  const LateAnswer& c = GetParam();
  network->SetSettings([&] {
    ads::NetworkSettings s;
    // Keeps a shown ad open until something closes it, so the last branch can check that the
    // screen is still waiting seconds later.
    s.autoClose = false;
    s[ads::AdKind::Interstitial].fillRate = c.fills ? 1 : 0;
    s[ads::AdKind::Interstitial].latency = c.latency;
    return s;
  }());
  loader->node().SetActive(false);
  Frames(1);
  manager->PlayGame();
  loader->node().SetActive(true);
  // Stops 0.3 s before the time-out; the next 0.5 s end 0.2 s after it. The ad that comes in time
  // is open by then, so its screen is not ready at either check.
  Seconds(loader->answerTimeout - 0.3);
  EXPECT_FALSE(Ready()) << "the screen waits for the answer up to its time-out";
  Seconds(0.5);
  EXPECT_EQ(Ready(), c.timesOut);
  EXPECT_EQ(loader->timedOut(), c.timesOut);
  EXPECT_EQ(log.Contains(LogLevel::Warning, "InterstitialLoader: no answer from the ad network"), c.timesOut);

  Seconds(c.latency + 2);  // the answer has come by now
  if (c.timesOut) {
    EXPECT_TRUE(Ready());
    EXPECT_FALSE(network->CurrentlyShown()) << "a late ad is not put over the launch";
    // Only a late fill has an ad to turn away and warn about. A late answer without an ad passes
    // without this line.
    EXPECT_EQ(log.Contains(LogLevel::Warning, "the interstitial came after the screen went on without it"),
              c.fills);
  } else {
    EXPECT_TRUE(network->CurrentlyShown()) << "an ad that came in time is shown";
    EXPECT_FALSE(Ready()) << "and the screen waits for its close, however long";
  }
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Launch, InterstitialWait,
                         ::testing::Values(LateAnswer{"FillInTime", true, 0.5, false},
                                           LateAnswer{"LateFill", true, 60, true},
                                           LateAnswer{"LateNoFill", false, 60, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(InterstitialScreen, LoaderHidesItsDebugObjectOnStart) {
  SceneNode* debug = engine.CreateNode("Debugger");
  auto* l = engine.CreateNode("Loader")->AddComponent<Loader>();
  l->Debuger = Ref<SceneNode>(debug);
  Frames(1);
  EXPECT_FALSE(debug->activeSelf());
}

}  // namespace
}  // namespace solvane::test
