// The ad controller's operations that no game code calls: the rewarded
// interstitial, the app-open ad shown on coming back to the foreground, and
// the SDK's inspector.

#include "platform/core/local_clock.h"
#include "tests/launch/launch_fixture.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;

// The test clock is process-wide, so a time set by one test would still hold in the next. The
// destructor therefore puts the system time back, also when an assertion has ended the test early.
class ControllerExtras : public LaunchFixture {
 protected:
  ControllerExtras() { Seconds(0.5); }  // past the SDK's initialisation
  ~ControllerExtras() override { LocalClock::Shared().UseSystemTime(); }

  // Each focus change gets two frames, so whatever the controller queues for the background has
  // run before the foreground arrives.
  void BackgroundThenForeground() {
    os::FeedFocus(false);
    Frames(2);
    os::FeedFocus(true);
    Frames(2);
  }
  // Compares whole info lines, not parts of them: "App open ad failed to load." does not count the
  // line that goes on with " with error: Offline".
  long Count(const std::string& text) const {
    const Lines lines = log.Texts(LogLevel::Info);
    return std::count(lines.begin(), lines.end(), text);
  }
};

// The three passes share one controller and one log. With a load at 9:30 the ad expires at 13:30:
// at 13:29 it is still shown, at exactly 13:30 it no longer is, so the limit itself already counts
// as expired.
TEST_F(ControllerExtras, AnAppOpenAdShowsOnTheForegroundOnlyWithinFourHoursOfItsLoad) {
  struct Case {
    const char* what;
    TimeSpan age;
    bool shown;
  };
  for (const Case& c :
       {Case{"3 h 59 min", TimeSpan::FromMinutes(239), true}, Case{"4 h", TimeSpan::FromHours(4), false},
        Case{"5 h", TimeSpan::FromHours(5), false}}) {
    SCOPED_TRACE(c.what);
    const DateTime loadedAt = *DateTime::FromParts(2026, 3, 1, 9, 30);
    // Set back on every pass, because the pass before has moved the clock on by its age. Without
    // this the expected expiry time would be a different one each time.
    LocalClock::Shared().Set(loadedAt);
    controller->RequestAndLoadAppOpenAd();
    Seconds(0.6);
    ASSERT_NE(controller->appOpenAd, nullptr);
    // The exact comparison needs a clock that stands still while the frames run, which is why the
    // time is set by hand.
    EXPECT_EQ(controller->appOpenExpireTime, loadedAt + TimeSpan::FromHours(4));
    EXPECT_EQ(network->Loads().back().adUnitId, "ca-app-pub-3940256099942544/3419835294");
    EXPECT_EQ(controller->appOpenAd->orientation(), ads::ScreenOrientation::Portrait);

    // Moves the clock alone. No frames run for these hours, so the ad grows old for the expiry
    // check without four hours being simulated.
    LocalClock::Shared().Advance(c.age);
    os::FeedFocus(false);
    Frames(2);
    EXPECT_FALSE(network->CurrentlyShown()) << "the background never shows it";
    os::FeedFocus(true);
    Frames(2);
    // The result is empty when nothing is on screen, so the kind is looked at only after that
    // check. An ad of another kind would not pass as an app-open ad.
    const auto shown = network->CurrentlyShown();
    EXPECT_EQ(shown && shown->kind == ads::AdKind::AppOpen, c.shown);
    // Fifty frames let the ad of the first pass close. Left open, it would still be the current ad
    // when the next pass checks that the background shows nothing.
    Seconds(5);  // shown ads close themselves in tests
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "App Open ad loaded. Please background the app and return."));
  // The log covers all three passes, and only the 3 h 59 min one may show its ad, hence one
  // opening and one closing.
  EXPECT_EQ(Count("App open ad opened."), 1);
  EXPECT_EQ(Count("App open ad closed."), 1);
}

// The clock stays at 9:30 throughout, so the second foreground refuses the ad because it was
// already shown and not because of its age.
TEST_F(ControllerExtras, AShownAppOpenAdIsNotShownAgainAndANewRequestReplacesIt) {
  LocalClock::Shared().Set(*DateTime::FromParts(2026, 3, 1, 9, 30));
  controller->RequestAndLoadAppOpenAd();
  Seconds(0.6);
  // This second owner keeps the ad object alive once the controller lets go of it, so that it can
  // still be asked whether it was destroyed.
  std::shared_ptr<ads::AppOpenAd> first = controller->appOpenAd;
  BackgroundThenForeground();
  ASSERT_TRUE(network->CurrentlyShown());
  Seconds(5);
  BackgroundThenForeground();
  EXPECT_FALSE(network->CurrentlyShown()) << "the SDK can no longer show it";
  EXPECT_FALSE(controller->IsAppOpenAdAvailable());

  controller->RequestAndLoadAppOpenAd();
  // No frame has run since the request, so the old ad is destroyed and the field cleared inside
  // the call itself, before any answer.
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(controller->appOpenAd, nullptr) << "cleared until the next ad loads";
  Seconds(0.6);
  EXPECT_TRUE(controller->IsAppOpenAdAvailable());
}

TEST_F(ControllerExtras, AForegroundWithoutAnAppOpenAdWritesOnlyItsLogLine) {
  const size_t before = log.Texts(LogLevel::Info).size();
  os::FeedFocus(false);
  Frames(2);
  const size_t afterBackground = log.Texts(LogLevel::Info).size();
  os::FeedFocus(true);
  Frames(2);
  const Lines lines = log.Texts(LogLevel::Info);
  EXPECT_EQ(afterBackground - before, 1u);
  // Start-up has already logged info lines, so the comparison begins at the count taken before the
  // focus changed. An extra line of any wording would fail it.
  EXPECT_EQ(Lines(lines.begin() + long(before), lines.end()),
            (Lines{"App State is Background", "App State is Foreground"}));
  EXPECT_TRUE(network->Loads().empty());
}

TEST_F(ControllerExtras, AppOpenLoadFailuresOnlyReport) {
  // Pins the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  // A fill rate of zero gives an answer with no ad and no error, which has its own status line.
  // The second request gets an error text, which ends up in the line.
  network->Configure(ads::AdKind::AppOpen, [](ads::AdKindSettings& k) { k.fillRate = 0; });
  controller->RequestAndLoadAppOpenAd();
  Seconds(0.6);
  network->Configure(ads::AdKind::AppOpen, [](ads::AdKindSettings& k) { k.error = "Offline"; });
  controller->RequestAndLoadAppOpenAd();
  Seconds(0.6);
  EXPECT_EQ(Count("App open ad failed to load."), 1);
  EXPECT_EQ(Count("App open ad failed to load with error: Offline"), 1);
  EXPECT_EQ(status->text, "App open ad failed to load with error: Offline");
  EXPECT_EQ(controller->appOpenAd, nullptr);
}

TEST_F(ControllerExtras, ARewardedInterstitialRewardIsOnlyReported) {
  const int coins = manager->Coins;
  const size_t overlayBefore = OverlayLines().size();
  // Asked to show before anything was loaded, the controller just writes a line. That line is not
  // among the expected ones below, so the later comparison ignores it.
  controller->ShowRewardedInterstitialAd();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded interstitial ad is not ready yet."));

  controller->RequestAndLoadRewardedInterstitialAd();
  Seconds(0.6);
  EXPECT_EQ(network->Loads().back().adUnitId, "ca-app-pub-3940256099942544/5354046379");
  ASSERT_NE(controller->rewardedInterstitialAd, nullptr);
  controller->ShowRewardedInterstitialAd();
  Seconds(10.5);
  const Lines expected{"Requesting Rewarded Interstitial ad.",
                       "Rewarded interstitial ad loaded.",
                       "Rewarded interstitial ad opening.",
                       "Rewarded interstitial ad recorded an impression.",
                       "Rewarded interstitial ad received a paid event. (currency: USD, value: 1500",
                       "Rewarded interstitial granded a reward: 10",
                       "Rewarded interstitial ad closed."};
  Lines seen;
  // Keeps the log's own order and any repeats while dropping unrelated lines. A line that is
  // missing, doubled or out of order therefore makes the two lists differ.
  for (const auto& l : log.Texts(LogLevel::Info))
    if (std::find(expected.begin(), expected.end(), l) != expected.end()) seen.push_back(l);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(manager->Coins, coins) << "this reward pays nothing";
  EXPECT_EQ(OverlayLines().size(), overlayBefore) << "no overlay lines";
}

TEST_F(ControllerExtras, TheInspectorReportsHowItClosed) {
  // Pins the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  controller->OpenAdInspector();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Opening Ad inspector."));
  Frames(1);
  EXPECT_TRUE(network->InspectorOpen());
  // The inspector closes by itself within these 25 frames, and the success text is checked only
  // after that.
  Seconds(2.5);
  EXPECT_FALSE(network->InspectorOpen());
  EXPECT_EQ(status->text, "Ad inspector opened successfully.");

  // Replaces the settings as a whole: defaults, plus the error that makes the next opening fail.
  network->SetSettings([] {
    ads::NetworkSettings s;
    s.inspectorError = "Inspector unavailable";
    return s;
  }());
  controller->OpenAdInspector();
  Frames(2);
  const std::string expected = "Ad inspector failed to open with error: " +
                               ads::AdError(0, "solvane.ads", "Inspector unavailable").ToString();
  EXPECT_TRUE(log.Contains(LogLevel::Info, expected));
  EXPECT_EQ(status->text, expected);
}

}  // namespace
}  // namespace solvane::test
