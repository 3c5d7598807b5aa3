/*
 * Runs the ad controller against a simulated ad network and checks its status lines, overlay
 * lines, scene events and the release of the waiting screen. A request goes from the controller to
 * the network, whose answer comes back some frames later through a hand-over to the main thread;
 * the tests therefore step frames or seconds before they look. For interstitials the start scene's
 * manager is involved too: a failed load or a close makes it remove the loader, and the screen is
 * ready about a second later. Settings read at start-up have to be changed before the first frame.
 */
#include <regex>
#include <thread>

#include "tests/launch/launch_fixture.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;

class AdController : public LaunchFixture {
 protected:
  // Lines of `all` that are also in `wanted`, in the order written.
  static Lines Only(const Lines& all, const Lines& wanted) {
    // Keeps the order and any repeats, so comparing the result with the wanted list proves both
    // that the lines came in that order and that none came twice. Unrelated lines are left out and
    // cannot break the check.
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
  // Loading waits for an explicit request; start-up merely logs the ids it has read.
  EXPECT_TRUE(network->Loads().empty()) << "no ad is loaded at start-up";

  // Initialisation is answered later and not in the first frame, so time has to pass before its
  // line, its overlay entry and its label text can be seen.
  Seconds(0.5);
  EXPECT_TRUE(network->initialized());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Initialization complete."));
  EXPECT_EQ(OverlayLines(), Lines{"GoogleAdMobController: Initialization complete."});
  EXPECT_EQ(status->text, "Initialization complete.");

  // Losing focus reaches the controller as an app state change, and the extra frames give the
  // notice time to arrive.
  os::FeedFocus(false);
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "App State is Background"));
}

// Both ways of lacking the manager are covered: no node is referenced at all, or the node is there
// but carries no such component. The checks after the error look at what a complete start-up would
// have changed, so they show that it stopped before the service was touched.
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
    // Each case gets its own engine and network, because the fixture's controller has a working
    // manager and would set up the network it shares.
    Engine other;
    ads::Network otherNetwork(other);
    LogCapture lines;
    SceneNode* n = other.CreateNode("GoogleAdMobController");
    auto* ctl = n->AddComponent<GoogleAdMobController>();
    if (!c.removeReference) ctl->StartSceneManager = Ref<SceneNode>(other.CreateNode("StartSceneManager"));
    // Ten frames with exactly one error expected: the failure is reported once and not again on
    // later updates.
    for (int i = 0; i < 10; ++i) other.Step(kFrame);
    const Lines errors = lines.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_FALSE(otherNetwork.initialized());
    EXPECT_FALSE(otherNetwork.pauseAppWhileAdShown());
    EXPECT_TRUE(otherNetwork.requestConfiguration().testDeviceIds.empty());
    EXPECT_FALSE(lines.Contains("configInterstitial: "));
    // Raises a state change to show that no handler was registered; compare the "App State is
    // Background" line in the start-up test.
    otherNetwork.SetAppState(ads::AppState::Background);
    for (int i = 0; i < 2; ++i) other.Step(kFrame);
    EXPECT_FALSE(lines.Contains("App State is"));
  }
}

TEST_F(AdController, EmptyInterstitialIdWarnsAndItsLoadFailsAndReleasesTheScreen) {
  // Set before the first frame, since that is when the controller copies the id.
  manager->InterstitialID = "";
  Frames(1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "configInterstitial jest pusty lub null. Upewnij się, że jest ustawiony poprawnie w "
                   "skrypcie StartSceneManager."));
  // The empty id gives a warning but does not block the request: it is still sent and recorded,
  // and the network is the one to refuse it.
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
  // The loader is removed about a second after RemoveLoader is written. The answer came within the
  // 0.6 s above, so the screen is still held here and free one second later.
  EXPECT_FALSE(Ready());
  Seconds(1.0);
  EXPECT_TRUE(Ready());
}

TEST_F(AdController, NoFillWritesItsLinesAndReleasesTheScreen) {
  // A fill rate of 0 makes the load come back without an ad. Its message has no error text, unlike
  // the refused empty id, and its overlay line ends in a space, which the exact comparison below
  // needs.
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

// The cases run on one controller and build on each other, so the row with its own units has to
// come last: they are not put back. The first row expects the test banner unit even with AdDebug
// off, so the switch affects the interstitial and not the banner.
TEST_F(AdController, RequestsCarryTheKeywordAndAdDebugUsesTheTestUnits) {
  struct Case {
    const char* label;
    bool debug;
    bool ownUnits;  // the scene sets the test units and the keyword
    const char* interstitial;
    const char* banner;
    const char* keyword;
  };
  const Case cases[] = {
      {"configured", false, false, "solvane/interstitial", "ca-app-pub-3940256099942544/6300978111",
       "vantor-admob-sample"},
      {"AdDebug", true, false, "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/6300978111",
       "vantor-admob-sample"},
      {"AdDebug, own test units", true, true, "own/interstitial", "own/banner", "own-keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    controller->AdDebug = c.debug;
    if (c.ownUnits) {
      controller->testInterstitialUnit = "own/interstitial";
      controller->testBannerUnit = "own/banner";
      controller->requestKeyword = "own-keyword";
    }
    Frames(1);
    controller->RequestAndLoadInterstitialAd();
    // The request is recorded at once, before any frame runs. The list grows from case to case, so
    // the last entry is the one that belongs to this case.
    const auto loads = network->Loads();
    ASSERT_FALSE(loads.empty());
    controller->RequestBannerAd();
    EXPECT_EQ(loads.back().adUnitId, c.interstitial);
    EXPECT_EQ(loads.back().request.keywords, Lines{c.keyword});
    const auto banners = network->Banners();
    ASSERT_FALSE(banners.empty());
    EXPECT_EQ(banners.back().adUnitId, c.banner);
    EXPECT_EQ(banners.back().size, ads::AdSize::Banner());
    EXPECT_EQ(banners.back().position, ads::AdPosition::Top);
    // Gives the answers time to arrive and then closes an ad that may still be showing, so that it
    // does not run into the next case.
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
  // Without automatic closing the ad stays up until CloseShownAd(), so the test decides the moment
  // from which the release delay is measured.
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
  // Compares two counts. If the manager's line is the fourth overlay line, its index is 3, and
  // exactly 3 overlay lines must have existed when the status line was logged. One more or fewer
  // would mean that something was written in between or that the order was swapped.
  EXPECT_EQ(trace->OverlayLinesBefore("Interstitial ad loaded."),
            long(std::find(overlay.begin(), overlay.end(), expected[1]) - overlay.begin()))
      << "the status line comes right before the manager's line";
  Frames(2);
  EXPECT_TRUE(log.Contains("Interstitial ad opening."));
  EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
  EXPECT_TRUE(log.Contains("Interstitial ad received a paid event. (currency: USD, value: 1500"));
  EXPECT_EQ(opened, 1);

  // Far longer than the one-second release delay, so a delay that started when the ad was shown
  // would have ended by now.
  Seconds(3);
  EXPECT_FALSE(Ready()) << "the screen waits for the close";
  ASSERT_TRUE(network->CloseShownAd());
  Frames(1);
  EXPECT_TRUE(log.Contains("Interstitial ad closed."));
  const Lines after = OverlayLines();
  EXPECT_EQ(Lines(after.end() - 2, after.end()),
            (Lines{"GoogleAdMobController: Interstitial ad closed.", "StartSceneManager: RemoveLoader"}));
  EXPECT_EQ(closed, 1);
  // Brackets the one-second delay: still held 0.8 s after the close, free after 1.1 s.
  Seconds(0.8);
  EXPECT_FALSE(Ready());
  Seconds(0.3);
  EXPECT_TRUE(Ready());
}

// With no ad on the screen there will be no close to trigger the release, so the loader counts
// down from 5 instead: the label reads 3 after two seconds, and the screen is free after three
// more. The missing RemoveLoader line proves that the countdown did it.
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
  // Lets initialisation finish first, so its status line can neither mix with the lines below nor
  // replace the label's text.
  Seconds(0.5);
  log.Clear();
  controller->RequestBannerAd();
  controller->ShowInterstitialAd();
  EXPECT_EQ(Only(log.Texts(LogLevel::Info), {"Requesting Banner ad.", "Interstitial ad is not ready yet."}),
            (Lines{"Requesting Banner ad.", "Interstitial ad is not ready yet."}));
  EXPECT_EQ(OverlayLines().back(), "Interstitial ad is not ready yet.");
  // Both statuses were written within one frame; the label is filled on the next one and takes the
  // later of them.
  Frames(1);
  EXPECT_EQ(status->text, "Interstitial ad is not ready yet.");
}

TEST_F(AdController, PaidMessageHasNoClosingParenthesisAndTheWholeValue) {
  ads::AdValue value;
  // The largest 64-bit signed value. Narrowing it to 32 bits or passing it through a double would
  // change its digits.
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
  // Kept so that the first banner can still be asked about its state once the controller has moved
  // on to the second.
  auto first = controller->bannerView;
  controller->RequestBannerAd();
  EXPECT_TRUE(first->destroyed());
  Seconds(1);
  // Two requests but one event: the first banner was destroyed while its load was still pending,
  // so its answer must not reach the scene.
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

// Every log line with the overlay lines written before it, so one journal can
// show status lines, overlay lines and scene events in the order they came.
class JournalSink : public LogSink {
 public:
  // Keeps a reference to the overlay, which has to outlive the sink's registration with the log.
  explicit JournalSink(const DebugLogComponent& overlay) : overlay_(overlay) {}
  void Write(const LogLine& line) override {
    // Lines can be written from another thread while the test reads, so every access to the list
    // takes the lock.
    std::lock_guard lock(mutex_);
    // The overlay is main-thread state: the worker's lines do not look at it (the handlers write none).
    if (ads::Network* n = ads::Network::Current(); n && n->OnWorkerThread()) return;
    // Stores the text with the number of overlay lines that exist at that moment, counted by their
    // newlines since AddLog() ends an entry with one. That number is what later lets Since() put
    // both streams in order.
    if (line.level == LogLevel::Info)
      lines_.push_back(
          {line.text, size_t(std::count(overlay_.logOutput.begin(), overlay_.logOutput.end(), '\n'))});
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  // Info lines from `fromLine` on, with the overlay lines from `fromOverlay` on
  // ("> " before them) placed where they were written.
  Lines Since(size_t fromLine, size_t fromOverlay, const Lines& overlay) const {
    std::lock_guard lock(mutex_);
    Lines out;
    size_t next = fromOverlay;
    for (size_t i = fromLine; i < lines_.size(); ++i) {
      for (; next < lines_[i].second && next < overlay.size(); ++next) out.push_back("> " + overlay[next]);
      out.push_back(lines_[i].first);
    }
    // What remains was written after the last log line.
    for (; next < overlay.size(); ++next) out.push_back("> " + overlay[next]);
    return out;
  }

 private:
  const DebugLogComponent& overlay_;
  // Mutable so that the const readers can lock it too.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, size_t>> lines_;
};

// The messages and effects of every event of every ad kind, raised one by one
// on a thread that is not the main thread: nothing reaches the scene until the
// executor runs, and then the lines and the scene events come in their order.
TEST_F(AdController, EveryEventOfEveryAdKindWritesItsLinesAndRaisesItsSceneEventInOrder) {
  // Nothing may close by itself while the table runs, or its lines would turn up in the journal of
  // some other case.
  network->SetSettings([] {
    ads::NetworkSettings s;
    s.autoClose = false;
    for (auto& k : s.kinds) k.showSeconds = 1000;
    return s;
  }());
  // Makes the scene events visible: each listener writes a bracketed line to the overlay, so an
  // event gets a place in the journal among the other lines.
  for (auto [list, name] : {std::pair{&controller->OnAdLoadedEvent, "[loaded event]"},
                            std::pair{&controller->OnAdFailedToLoadEvent, "[failed to load event]"},
                            std::pair{&controller->OnAdOpeningEvent, "[opening event]"},
                            std::pair{&controller->OnAdClosedEvent, "[closed event]"}})
    list->AddListener([this, line = std::string(name)] { overlay->AddLog(line); });
  auto journal = std::make_shared<JournalSink>(*overlay);
  Log::AddSink(journal);
  Seconds(0.5);
  // The cases raise events directly on the controller's ad objects, so one of each kind has to be
  // loaded first. The check below is fatal because the fields are dereferenced later.
  controller->RequestBannerAd();
  controller->RequestAndLoadInterstitialAd();
  controller->RequestAndLoadRewardedAd();
  controller->RequestAndLoadRewardedInterstitialAd();
  controller->RequestAndLoadAppOpenAd();
  Seconds(1);
  ASSERT_TRUE(controller->bannerView && controller->interstitialAd && controller->rewardedAd &&
              controller->rewardedInterstitialAd && controller->appOpenAd);

  const ads::AdValue paid{ads::AdValue::PrecisionType::Precise, 42, "EUR"};
  const ads::AdError error(1, "test", "Boom");
  const ads::LoadAdError loadError(2, "test", "Offline");
  // Raises the one event whose name matches. A misspelt name in the table would raise nothing, and
  // the case would then fail on an empty journal.
  auto fullScreen = [&](ads::FullScreenAd& ad, const std::string& event) {
    if (event == "opened") ad.OnAdFullScreenContentOpened.Raise();
    if (event == "closed") ad.OnAdFullScreenContentClosed.Raise();
    if (event == "impression") ad.OnAdImpressionRecorded.Raise();
    if (event == "click") ad.OnAdClicked.Raise();
    if (event == "failed to show") ad.OnAdFullScreenContentFailed.Raise(error);
    if (event == "paid") ad.OnAdPaid.Raise(paid);
  };
  // Banners need their own version because they also report loading through events on the object.
  auto banner = [&](const std::string& event) {
    ads::BannerView& b = *controller->bannerView;
    if (event == "loaded") b.OnBannerAdLoaded.Raise();
    if (event == "failed to load") b.OnBannerAdLoadFailed.Raise(loadError);
    if (event == "impression") b.OnAdImpressionRecorded.Raise();
    if (event == "click") b.OnAdClicked.Raise();
    if (event == "opened") b.OnAdFullScreenContentOpened.Raise();
    if (event == "closed") b.OnAdFullScreenContentClosed.Raise();
    if (event == "paid") b.OnAdPaid.Raise(paid);
  };
  struct Case {
    const char* kind;
    const char* event;
    Lines journal;
  };
  const std::string kPrefix = "> GoogleAdMobController: ";
  // The expected order is the status line, then overlay lines, then the scene event. The rewarded
  // ad repeats each of its statuses on the overlay, the interstitial only its close, and the other
  // kinds none. A failed interstitial adds a line without "> ", since the loader writes that one
  // to the log and not to the overlay.
  const Case cases[] = {
      {"banner", "loaded", {"Banner ad loaded.", "> [loaded event]"}},
      {"banner",
       "failed to load",
       {"Banner ad failed to load with error: Offline", "> [failed to load event]"}},
      {"banner", "impression", {"Banner ad recorded an impression."}},
      {"banner", "click", {"Banner ad recorded a click."}},
      {"banner", "opened", {"Banner ad opening.", "> [opening event]"}},
      {"banner", "closed", {"Banner ad closed.", "> [closed event]"}},
      {"banner", "paid", {"Banner ad received a paid event. (currency: EUR, value: 42"}},
      {"interstitial", "opened", {"Interstitial ad opening.", "> [opening event]"}},
      {"interstitial",
       "closed",
       {"Interstitial ad closed.", kPrefix + "Interstitial ad closed.", "> StartSceneManager: RemoveLoader",
        "> [closed event]"}},
      {"interstitial", "impression", {"Interstitial ad recorded an impression."}},
      {"interstitial", "click", {"Interstitial ad recorded a click."}},
      {"interstitial",
       "failed to show",
       {"Interstitial ad failed to show with error: Boom",
        "InterstitialLoader: no release from the ad, counting down"}},
      {"interstitial", "paid", {"Interstitial ad received a paid event. (currency: EUR, value: 42"}},
      {"rewarded", "opened", {"Rewarded ad opening.", kPrefix + "Rewarded ad opening.", "> [opening event]"}},
      {"rewarded",
       "closed",
       {"Rewarded ad closed.", kPrefix + "Rewarded ad closed.", kPrefix + "Disable VR", "> [closed event]"}},
      {"rewarded",
       "impression",
       {"Rewarded ad recorded an impression.", kPrefix + "Rewarded ad recorded an impression."}},
      {"rewarded", "click", {"Rewarded ad recorded a click.", kPrefix + "Rewarded ad recorded a click."}},
      {"rewarded",
       "failed to show",
       {"Rewarded ad failed to show with error: Boom",
        kPrefix + "Rewarded ad failed to show with error: Boom"}},
      {"rewarded",
       "paid",
       {"Rewarded ad received a paid event. (currency: EUR, value: 42",
        kPrefix + "Rewarded ad received a paid event. (currency: EUR, value: 42"}},
      {"rewarded-interstitial", "opened", {"Rewarded interstitial ad opening.", "> [opening event]"}},
      {"rewarded-interstitial", "closed", {"Rewarded interstitial ad closed.", "> [closed event]"}},
      {"rewarded-interstitial", "impression", {"Rewarded interstitial ad recorded an impression."}},
      {"rewarded-interstitial", "click", {"Rewarded interstitial ad recorded a click."}},
      {"rewarded-interstitial",
       "failed to show",
       {"Rewarded interstitial ad failed to show with error: Boom"}},
      {"rewarded-interstitial",
       "paid",
       {"Rewarded interstitial ad received a paid event. (currency: EUR, value: 42"}},
      {"app-open", "opened", {"App open ad opened.", "> [opening event]"}},
      {"app-open", "closed", {"App open ad closed.", "> [closed event]"}},
      {"app-open", "impression", {"App open ad recorded an impression."}},
      {"app-open", "click", {"App open ad recorded a click."}},
      {"app-open", "failed to show", {"App open ad failed to show with error: Boom"}},
      {"app-open", "paid", {"App open ad received a paid event. (currency: EUR, value: 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.event);
    // Both streams keep growing over the cases, so their lengths are noted here and the comparison
    // covers just what this case adds.
    const size_t lineMark = journal->size(), overlayMark = OverlayLines().size();
    // Emptied so that text left by the previous case cannot pass for this one's status.
    status->text.clear();
    std::thread sdk([&] {
      const std::string kind = c.kind;
      if (kind == "banner") banner(c.event);
      if (kind == "interstitial") fullScreen(*controller->interstitialAd, c.event);
      if (kind == "rewarded") fullScreen(*controller->rewardedAd, c.event);
      if (kind == "rewarded-interstitial") fullScreen(*controller->rewardedInterstitialAd, c.event);
      if (kind == "app-open") fullScreen(*controller->appOpenAd, c.event);
    });
    // Joined before any check: the handlers have then all been raised, and reading the overlay
    // cannot race with them. What they have to tell the scene is still waiting for the next frame.
    sdk.join();
    EXPECT_EQ(OverlayLines().size(), overlayMark) << "nothing reaches the scene before the executor runs";
    EXPECT_EQ(status->text, "");
    Frames(1);
    EXPECT_EQ(journal->Since(lineMark, overlayMark, OverlayLines()), c.journal);
    // The journal is complete after one frame, but the label gets one more, as it is filled from
    // the status on an update of its own.
    Frames(1);
    EXPECT_EQ(status->text, c.journal.front()) << "the label shows the status";
  }
  // The sink refers to this fixture's overlay, so it must not stay registered once the test is
  // over.
  Log::RemoveSink(journal);
}

TEST_F(AdController, ABannerTappedOnScreenReportsItsClickAndDestroyedLeavesTheScreen) {
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  Seconds(0.5);
  controller->RequestBannerAd();
  Seconds(1);
  // Collects copies of the banner states, so the id saved from one can still be used after that
  // banner is gone.
  auto onScreen = [&] {
    std::vector<ads::BannerState> out;
    for (const auto& b : network->Banners())
      if (b.onScreen()) out.push_back(b);
    return out;
  };
  ASSERT_EQ(onScreen().size(), 1u);
  const ads::BannerState banner = onScreen()[0];
  EXPECT_EQ(banner.position, ads::AdPosition::Top);
  EXPECT_TRUE(banner.testAd) << "the controller lists this device among the test devices";
  EXPECT_FALSE(log.Contains("Banner ad recorded a click."));
  ASSERT_TRUE(network->ClickBanner(banner.id));
  Frames(2);
  EXPECT_EQ(log.Count("Banner ad recorded a click."), 1u);
  EXPECT_EQ(status->text, "Banner ad recorded a click.");

  // Destroying takes the banner off the screen but does not clear the controller's field. A
  // non-null bannerView is therefore no sign that a banner is showing, and a click on the old id
  // is refused.
  controller->DestroyBannerAd();
  EXPECT_TRUE(onScreen().empty());
  EXPECT_FALSE(network->ClickBanner(banner.id));
  EXPECT_NE(controller->bannerView, nullptr) << "the field keeps the destroyed banner";
  controller->RequestBannerAd();
  Seconds(1);
  ASSERT_EQ(onScreen().size(), 1u);
  EXPECT_NE(onScreen()[0].id, banner.id) << "a new banner";
  Frames(2);
  // Still one: the new banner does not repeat the click made on the old one.
  EXPECT_EQ(log.Count("Banner ad recorded a click."), 1u);
}

TEST_F(AdController, FrameRateTextIsSmoothedAndHiddenWhenSwitchedOff) {
  engine.Step(0.02f);
  // One tenth of the gap to the current frame time is added per frame: 0 + (0.02 - 0) * 0.1 =
  // 0.002, and 1 / 0.002 reads as 500 fps although the real rate is 50.
  EXPECT_FLOAT_EQ(controller->deltaTime, 0.002f);
  EXPECT_EQ(fps->text, "500 fps") << "the smoothing starts at zero";
  // The remaining error shrinks to 0.9 of itself per frame, so after 200 frames nothing of the
  // wrong start can be seen.
  for (int i = 0; i < 200; ++i) engine.Step(1.0f / 60);
  EXPECT_EQ(fps->text, "60 fps");

  controller->showFpsMeter = false;
  // While the meter is off the smoothing stands still as well, so the value has to be exactly the
  // same afterwards and is compared without a tolerance.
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
