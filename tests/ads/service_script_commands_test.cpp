/*
 * Feeds play-script lines to a running engine and checks both the text each line reports and the
 * state it leaves in the ad, consent and analytics services. A line goes through RunScriptLine to
 * the service it names; settings change at once, while loads, app-state notices and consent
 * answers need frames to arrive. An empty report means success, and a refused line says what it
 * expected or what it found instead. The tests therefore alternate between a script line, a few
 * frames and a look at the service itself.
 */
#include <gtest/gtest.h>

#include "platform/ads/full_screen_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/network.h"
#include "platform/analytics/analytics.h"
#include "platform/async/dispatcher.h"
#include "platform/consent/consent_information.h"
#include "platform/consent/consent_service.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"
#include "platform/script/commands.h"
#include "script/run_line.h"

namespace solvane::test {

// Runs one play-script line; "" when it is done, otherwise what it reported.
class ServiceScript : public ::testing::Test {
 protected:
  // These tests pin the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};
  // The app is left focused for the next test, since focus is shared by the whole process.
  ~ServiceScript() override { os::FeedFocus(true); }
  std::string Run(const std::string& text) {
    return RunScriptLine(engine, text);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.1f);
  }

  const bool focusReset = (os::ResetFocus(), true);  // before the network listens to it
  // Declared before the services that refer to it, so it is built first and destroyed after them.
  Engine engine;
  ads::Network network{engine};
  consent::Service consentService{engine};
  analytics::Service analyticsService;
};

TEST_F(ServiceScript, AdNetworkSettingsAndShownAds) {
  // The quotes keep the message with its space together as one argument.
  EXPECT_EQ(Run("ad-network rewarded error \"No connection.\""), "");
  EXPECT_EQ(network.settings()[ads::AdKind::Rewarded].error, "No connection.");
  EXPECT_EQ(Run("ad-network all latency 1.5"), "");
  // Sets every kind to a fill rate of 0 and clears the error set above. The next line then
  // restores the fill for interstitials only, so the order of these lines matters.
  EXPECT_EQ(Run("ad-network all nofill"), "");
  EXPECT_EQ(Run("ad-network interstitial fill"), "");
  EXPECT_EQ(Run("ad-network app-open showfail"), "");
  EXPECT_EQ(Run("ad-network rewarded-interstitial reward no"), "");
  // A copy, so the checks below look at one fixed moment even though later lines try further
  // changes.
  const auto s = network.settings();
  for (const auto& k : s.kinds) {
    EXPECT_DOUBLE_EQ(k.latency, 1.5);
    EXPECT_TRUE(k.error.empty()) << "nofill clears the error";
  }
  EXPECT_EQ(s[ads::AdKind::Interstitial].fillRate, 1);
  EXPECT_EQ(s[ads::AdKind::Banner].fillRate, 0);
  EXPECT_TRUE(s[ads::AdKind::AppOpen].showFails);
  EXPECT_FALSE(s[ads::AdKind::RewardedInterstitial].reward);

  EXPECT_EQ(Run("ad-network popup fill"), "unknown ad kind \"popup\"");
  EXPECT_EQ(Run("ad-network banner latency soon"), "latency needs seconds, found \"soon\"");
  // Two different refusals: 1e308 is not accepted as a number of seconds, whereas 601 is, but lies
  // above the limit.
  EXPECT_EQ(Run("ad-network rewarded latency 1e308"), "latency needs seconds, found \"1e308\"");
  EXPECT_EQ(Run("ad-network rewarded latency 601"), "latency needs at most 600 seconds, found \"601\"");
  EXPECT_DOUBLE_EQ(network.settings()[ads::AdKind::Rewarded].latency, 1.5)
      << "a refused value changes nothing";
  EXPECT_EQ(Run("ad-network banner reward maybe"), "reward needs yes or no, found \"maybe\"");
  EXPECT_EQ(Run("ad-network banner error"), "error needs the error's message");

  EXPECT_EQ(Run("expect-no-ad-shown"), "");
  EXPECT_EQ(Run("ad-close"), "no ad is shown");
  std::shared_ptr<ads::InterstitialAd> ad;
  std::mutex m;
  // This load gets an ad only because interstitials were set to fill again above.
  ads::InterstitialAd::Load("unit-7", {}, [&](auto loaded, auto) {
    std::lock_guard lock(m);
    ad = loaded;
  });
  // Sixteen frames are 1.6 s, just past the latency of 1.5 s set for all kinds.
  Frames(16);
  {
    std::lock_guard lock(m);
    ASSERT_TRUE(ad);
    ad->Show();
  }
  EXPECT_EQ(Run("expect-ad-shown interstitial"), "");
  EXPECT_EQ(Run("expect-ad-shown rewarded"), "interstitial ad \"unit-7\" is shown");
  EXPECT_EQ(Run("expect-no-ad-shown"), "interstitial ad \"unit-7\" is shown");
  EXPECT_EQ(Run("ad-close"), "");
  EXPECT_EQ(Run("expect-no-ad-shown"), "");
}

TEST_F(ServiceScript, AdDurationAndWhetherAShownAdClosesItself) {
  EXPECT_EQ(Run("ad-network rewarded duration 2.5"), "");
  // With no latency an ad is there after a single frame, which keeps the counts below about the
  // show time alone.
  EXPECT_EQ(Run("ad-network all latency 0"), "");
  EXPECT_DOUBLE_EQ(network.settings()[ads::AdKind::Rewarded].showSeconds, 2.5);
  EXPECT_DOUBLE_EQ(network.settings()[ads::AdKind::Interstitial].showSeconds, 5) << "other kinds keep theirs";
  EXPECT_EQ(Run("ad-network rewarded duration soon"), "duration needs seconds, found \"soon\"");
  EXPECT_EQ(Run("ad-network rewarded duration -1"), "duration needs seconds, found \"-1\"");
  EXPECT_EQ(Run("ad-autoclose maybe"), "expected yes or no, found \"maybe\"");

  // Loads and shows one rewarded ad. The local pointer ends with the lambda, yet the ad stays on
  // screen. A failed ASSERT leaves only the lambda, so the caller checks again that an ad is
  // shown.
  auto showRewarded = [&] {
    std::shared_ptr<ads::RewardedAd> ad;
    std::mutex m;
    ads::RewardedAd::Load("unit-r", {}, [&](auto loaded, auto) {
      std::lock_guard lock(m);
      ad = loaded;
    });
    Frames(1);
    std::lock_guard lock(m);
    ASSERT_TRUE(ad);
    ad->Show();
  };
  // The pass with "no" must close its ad by script before the pass with "yes" begins, because a
  // second ad cannot be shown over the first.
  for (const char* autoclose : {"no", "yes"}) {
    SCOPED_TRACE(autoclose);
    EXPECT_EQ(Run(std::string("ad-autoclose ") + autoclose), "");
    showRewarded();
    // 24 frames are 2.4 s, just short of the duration of 2.5 s; the two frames further down bring
    // it to 2.6 s.
    Frames(24);
    ASSERT_TRUE(ads::CurrentlyShown());
    EXPECT_FALSE(ads::CurrentlyShown()->canClose) << "before its 2.5 s";
    Frames(2);
    // One side is made a std::string so that the text is compared and not the two pointers.
    if (autoclose == std::string("no")) {
      ASSERT_TRUE(ads::CurrentlyShown()) << "it waits for its close";
      EXPECT_TRUE(ads::CurrentlyShown()->canClose);
      EXPECT_EQ(Run("ad-close"), "");
    } else {
      EXPECT_FALSE(ads::CurrentlyShown()) << "it closed itself when its time was up";
    }
  }
}

TEST_F(ServiceScript, AppStateConsentAndAnalytics) {
  std::vector<ads::AppState> states;
  std::mutex m;
  const uint64_t sub = ads::AppStateEventNotifier::Subscribe([&](ads::AppState s) {
    std::lock_guard lock(m);
    states.push_back(s);
  });
  EXPECT_EQ(Run("app-background"), "");
  // The notice comes from the worker, so each change gets a frame of its own before the next one.
  Frames(1);
  EXPECT_EQ(Run("app-foreground"), "");
  Frames(1);
  // The handler refers to locals of this test, so it is removed before they go.
  ads::AppStateEventNotifier::Unsubscribe(sub);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(states, (std::vector<ads::AppState>{ads::AppState::Background, ads::AppState::Foreground}));
  }

  // Must come before Update, which turns the geography into a consent status. The refused "moon"
  // below leaves eea in place, as the Required status shows.
  EXPECT_EQ(Run("consent-geography eea"), "");
  EXPECT_EQ(Run("consent-geography moon"), "expected eea or other, found \"moon\"");
  consent::ConsentInformation::Update({}, nullptr);
  Frames(4);
  EXPECT_EQ(consent::ConsentInformation::GetConsentStatus(), consent::ConsentStatus::Required);
  EXPECT_EQ(Run("consent-dismiss"), "no consent form is shown");
  // The form is shown from inside its load callback, so after four frames there is one for
  // consent-dismiss to close.
  consent::ConsentForm::Load([](std::shared_ptr<consent::ConsentForm> form, auto) {
    if (form) form->Show(nullptr);
  });
  Frames(4);
  EXPECT_EQ(Run("consent-dismiss"), "");
  // Dismissing the form is what moves the status from Required to Obtained.
  EXPECT_EQ(consent::ConsentInformation::GetConsentStatus(), consent::ConsentStatus::Obtained);

  EXPECT_EQ(Run("expect-event load_minigame"), "no event was sent");
  analytics::LogEvent("option_minigame_Forest_Solvane");
  analytics::LogEvent("option_vr_mode_none_Solvane");
  analytics::LogEvent("load_minigame");
  EXPECT_EQ(Run("expect-event load_minigame"), "");
  // The events must come in this order but need not be neighbours: the vr_mode event sent between
  // them is passed over.
  EXPECT_EQ(Run("expect-events option_minigame_Forest_Solvane load_minigame"), "");
  // Both events were sent, but the second one came before the first, so the line fails and lists
  // everything sent, in order.
  EXPECT_EQ(Run("expect-events load_minigame option_vr_mode_none_Solvane"),
            "\"option_vr_mode_none_Solvane\" not sent after the ones before it; sent: "
            "option_minigame_Forest_Solvane option_vr_mode_none_Solvane load_minigame");
  EXPECT_EQ(Run("expect-no-event item_bought_Forest"), "");
  EXPECT_EQ(Run("expect-no-event load_minigame"), "\"load_minigame\" was sent");
}

}  // namespace solvane::test
