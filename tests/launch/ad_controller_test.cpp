#include <regex>

#include "tests/launch/launch_fixture.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;

class AdController : public LaunchFixture {
 protected:
  // Lines of `all` that are also in `wanted`, in the order written.
  static Lines Only(const Lines& all, const Lines& wanted) {
    Lines out;
    for (const auto& l : all)
      if (std::find(wanted.begin(), wanted.end(), l) != wanted.end()) out.push_back(l);
    return out;
  }
};

TEST_F(AdController, StartUpReadsTheIdsConfiguresTheServiceAndReportsInitialisation) {
  Frames(1);
  EXPECT_EQ(controller->configInterstitial, "solvane/interstitial");
  EXPECT_EQ(controller->configRewardedAd, "solvane/rewarded");
  EXPECT_EQ(Only(log.Texts(LogLevel::Info),
                 {"configInterstitial: solvane/interstitial", "configRewardedAd: solvane/rewarded",
                  "Przygotowanie Interstitial Ad z ID: solvane/interstitial",
                  "Przygotowanie Rewarded Ad z ID: solvane/rewarded"}),
            (Lines{"configInterstitial: solvane/interstitial", "configRewardedAd: solvane/rewarded",
                   "Przygotowanie Interstitial Ad z ID: solvane/interstitial",
                   "Przygotowanie Rewarded Ad z ID: solvane/rewarded"}));
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
  EXPECT_TRUE(network->pauseAppWhileAdShown());
  const ads::RequestConfiguration config = network->requestConfiguration();
  EXPECT_EQ(config.tagForChildDirectedTreatment, ads::TagForChildDirectedTreatment::Unspecified);
  ASSERT_EQ(config.testDeviceIds.size(), 2u);
  EXPECT_EQ(config.testDeviceIds[0], "SIMULATOR");
  EXPECT_EQ(config.testDeviceIds[1], controller->testDeviceId);
  EXPECT_TRUE(std::regex_match(controller->testDeviceId, std::regex("[0-9A-Fa-f]{32}")));
  EXPECT_TRUE(network->Loads().empty()) << "no ad is loaded at start-up";

  Seconds(0.5);
  EXPECT_TRUE(network->initialized());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Initialization complete."));
  EXPECT_EQ(OverlayLines(), Lines{"GoogleAdMobController: Initialization complete."});
  EXPECT_EQ(status->text, "Initialization complete.");

  os::FeedFocus(false);
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "App State is Background"));
}

TEST_F(AdController, WithoutTheManagerStartUpStopsAtItsErrorAndSetsNothingUp) {
  struct Case {
    const char* what;
    bool removeReference;
    const char* error;
  };
  for (const Case& c :
       {Case{"no reference", true, "Obiekt StartSceneManager nie został znaleziony na scenie."},
        Case{"no component", false, "Nie można znaleźć skryptu StartSceneManager na obiekcie"}}) {
    SCOPED_TRACE(c.what);
    Engine other;
    ads::Network otherNetwork(other);
    LogCapture lines;
    SceneNode* n = other.CreateNode("GoogleAdMobController");
    auto* ctl = n->AddComponent<GoogleAdMobController>();
    if (!c.removeReference) ctl->StartSceneManager = Ref<SceneNode>(other.CreateNode("StartSceneManager"));
    for (int i = 0; i < 10; ++i) other.Step(kFrame);
    const Lines errors = lines.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_FALSE(otherNetwork.initialized());
    EXPECT_FALSE(otherNetwork.pauseAppWhileAdShown());
    EXPECT_TRUE(otherNetwork.requestConfiguration().testDeviceIds.empty());
    EXPECT_FALSE(lines.Contains("configInterstitial: "));
    otherNetwork.SetAppState(ads::AppState::Background);
    for (int i = 0; i < 2; ++i) other.Step(kFrame);
    EXPECT_FALSE(lines.Contains("App State is"));
  }
}

TEST_F(AdController, EmptyInterstitialIdWarnsAndItsLoadFailsAndReleasesTheScreen) {
  manager->InterstitialID = "";
  Frames(1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "configInterstitial jest pusty lub null. Upewnij się, że jest ustawiony poprawnie w "
                   "skrypcie StartSceneManager."));
  controller->RequestAndLoadInterstitialAd();
  Seconds(0.6);
  ASSERT_EQ(network->Loads().size(), 1u);
  EXPECT_EQ(network->Loads()[0].adUnitId, "");
  const std::string error = "Invalid request: the ad unit id is empty.";
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Interstitial ad failed to load with error: " + error));
  const Lines overlay = OverlayLines();
  EXPECT_EQ(Lines(overlay.end() - 2, overlay.end()),
            (Lines{"GoogleAdMobController: Interstitial ad failed to load with error: " + error,
                   "StartSceneManager: RemoveLoader"}));
  EXPECT_FALSE(Ready());
  Seconds(1.0);
  EXPECT_TRUE(Ready());
}

TEST_F(AdController, NoFillWritesItsLinesAndReleasesTheScreen) {
  network->Configure(ads::AdKind::Interstitial, [](ads::AdKindSettings& k) { k.fillRate = 0; });
  Frames(1);
  controller->RequestAndLoadInterstitialAd();
  Seconds(0.6);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Interstitial ad failed to load."));
  const Lines overlay = OverlayLines();
  EXPECT_EQ(
      Lines(overlay.end() - 2, overlay.end()),
      (Lines{"GoogleAdMobController: Interstitial ad failed to load. ", "StartSceneManager: RemoveLoader"}));
  EXPECT_EQ(controller->interstitialAd, nullptr);
  Seconds(1.0);
  EXPECT_TRUE(Ready());
}

TEST_F(AdController, RequestsCarryTheKeywordAndAdDebugUsesTheTestUnits) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "AdDebug" : "configured");
    controller->AdDebug = debug;
    Frames(1);
    controller->RequestAndLoadInterstitialAd();
    const auto loads = network->Loads();
    ASSERT_FALSE(loads.empty());
    controller->RequestBannerAd();
    EXPECT_EQ(loads.back().adUnitId,
              debug ? "ca-app-pub-3940256099942544/1033173712" : "solvane/interstitial");
    EXPECT_EQ(loads.back().request.keywords, Lines{"vantor-admob-sample"});
    const auto banners = network->Banners();
    ASSERT_FALSE(banners.empty());
    EXPECT_EQ(banners.back().adUnitId, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(banners.back().size, ads::AdSize::Banner());
    EXPECT_EQ(banners.back().position, ads::AdPosition::Top);
    Seconds(8);
    network->CloseShownAd();
    Seconds(1);
  }
}

TEST_F(AdController, ShownInterstitialWritesItsLinesInOrderAndReleasesOneSecondAfterTheClose) {
  // Pins the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  int opened = 0, closed = 0;
  controller->OnAdOpeningEvent.AddListener([&] { ++opened; });
  controller->OnAdClosedEvent.AddListener([&] { ++closed; });
  network->SetSettings([] {
    ads::NetworkSettings s;
    s.autoClose = false;
    return s;
  }());
  Frames(1);
  manager->PlayGame();
  Seconds(0.6);
  ASSERT_TRUE(network->CurrentlyShown());
  EXPECT_NE(controller->interstitialAd, nullptr);
  const Lines overlay = OverlayLines();
  const Lines expected{"StartSceneManager: Requset load interstitial",
                       "StartSceneManager: ShowInterstitialBeforeLoadingLevel",
                       "GoogleAdMobController: Interstitial Loaded"};
  EXPECT_EQ(Only(overlay, expected), expected);
  EXPECT_EQ(trace->OverlayLinesBefore("Interstitial ad loaded."),
            long(std::find(overlay.begin(), overlay.end(), expected[1]) - overlay.begin()))
      << "the status line comes right before the manager's line";
  Frames(2);
  EXPECT_TRUE(log.Contains("Interstitial ad opening."));
  EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
  EXPECT_TRUE(log.Contains("Interstitial ad received a paid event. (currency: USD, value: 1500"));
  EXPECT_EQ(opened, 1);

  Seconds(3);
  EXPECT_FALSE(Ready()) << "the screen waits for the close";
  ASSERT_TRUE(network->CloseShownAd());
  Frames(1);
  EXPECT_TRUE(log.Contains("Interstitial ad closed."));
  const Lines after = OverlayLines();
  EXPECT_EQ(Lines(after.end() - 2, after.end()),
            (Lines{"GoogleAdMobController: Interstitial ad closed.", "StartSceneManager: RemoveLoader"}));
  EXPECT_EQ(closed, 1);
  Seconds(0.8);
  EXPECT_FALSE(Ready());
  Seconds(0.3);
  EXPECT_TRUE(Ready());
}

TEST_F(AdController, InterstitialThatFailsToShowLeavesTheCountdownToReleaseTheScreen) {
  // Pins the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  network->Configure(ads::AdKind::Interstitial, [](ads::AdKindSettings& k) { k.showFails = true; });
  Frames(1);
  manager->PlayGame();
  Seconds(0.6);
  Frames(1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Interstitial ad failed to show with error: The ad could not be shown."));
  EXPECT_EQ(waitingLabel->text, "5");
  Seconds(2);
  EXPECT_EQ(waitingLabel->text, "3");
  EXPECT_FALSE(Ready());
  Seconds(3);
  EXPECT_TRUE(Ready());
  const Lines overlay = OverlayLines();
  EXPECT_EQ(std::count(overlay.begin(), overlay.end(), "StartSceneManager: RemoveLoader"), 0)
      << "the ad controller sends no release for an ad that was never shown";
}

TEST_F(AdController, ShowWithNoAdReportsNotReadyAndTheLabelKeepsTheLastStatusOfTheFrame) {
  Seconds(0.5);
  log.Clear();
  controller->RequestBannerAd();
  controller->ShowInterstitialAd();
  EXPECT_EQ(Only(log.Texts(LogLevel::Info), {"Requesting Banner ad.", "Interstitial ad is not ready yet."}),
            (Lines{"Requesting Banner ad.", "Interstitial ad is not ready yet."}));
  EXPECT_EQ(OverlayLines().back(), "Interstitial ad is not ready yet.");
  Frames(1);
  EXPECT_EQ(status->text, "Interstitial ad is not ready yet.");
}

TEST_F(AdController, PaidMessageHasNoClosingParenthesisAndTheWholeValue) {
  ads::AdValue value;
  value.value = 9223372036854775807;
  value.currencyCode = "PLN";
  EXPECT_EQ(GoogleAdMobController::PaidMessage("Banner ad received a paid event.", value),
            "Banner ad received a paid event. (currency: PLN, value: 9223372036854775807");
}

TEST_F(AdController, BannerHandlersReportAndRaiseTheSceneEvents) {
  int loaded = 0;
  controller->OnAdLoadedEvent.AddListener([&] { ++loaded; });
  Frames(1);
  controller->RequestBannerAd();
  auto first = controller->bannerView;
  controller->RequestBannerAd();
  EXPECT_TRUE(first->destroyed());
  Seconds(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(log.Contains("Banner ad loaded."));
  EXPECT_TRUE(log.Contains("Banner ad received a paid event. (currency: USD, value: 1500"));

  int failed = 0;
  controller->OnAdFailedToLoadEvent.AddListener([&] { ++failed; });
  network->Configure(ads::AdKind::Banner, [](ads::AdKindSettings& k) { k.error = "offline"; });
  controller->RequestBannerAd();
  Seconds(1);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(log.Contains("Banner ad failed to load with error: offline"));
}

TEST_F(AdController, FrameRateTextIsSmoothedAndHiddenWhenSwitchedOff) {
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(controller->deltaTime, 0.002f);
  EXPECT_EQ(fps->text, "500 fps") << "the smoothing starts at zero";
  for (int i = 0; i < 200; ++i) engine.Step(1.0f / 60);
  EXPECT_EQ(fps->text, "60 fps");

  controller->showFpsMeter = false;
  const float kept = controller->deltaTime;
  Frames(3);
  EXPECT_FALSE(fps->node().activeSelf());
  EXPECT_EQ(controller->deltaTime, kept);
  controller->showFpsMeter = true;
  Frames(1);
  EXPECT_TRUE(fps->node().activeSelf());
}

}  // namespace
}  // namespace solvane::test
