/*
 * Runs the simulated ad network through its public calls and checks which events come back, in
 * which order, on which thread and in which frame. A call such as Load or Show goes to the current
 * Network, game time moves only when a test steps the engine, and the answer then reaches the
 * handler on the worker. Handlers write to a shared Trace, which the tests empty with Take after
 * each stage, so that each expectation covers only what is new. Most tests use one fixture; the
 * two at the end check the settings' JSON and the calls made when no network exists.
 */
#include "platform/ads/network.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "async/trace.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/async/dispatcher.h"
#include "platform/os/focus.h"
#include "platform/scene/engine.h"

namespace solvane::test {

using namespace solvane::ads;
using Lines = std::vector<std::string>;

// Owns an engine and a network that starts in the constructor's body, after the executor's queue
// and the focus have been reset. Tests change settings on the running network and count frames to
// reach an answer.
class AdNetwork : public ::testing::Test {
 protected:
  // These tests pin the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic_{async::Dispatcher::Mode::Deterministic};
  // A tenth of a second per frame, so the default latency of 0.5 s is over within the six frames
  // many tests step.
  static constexpr float kFrame = 0.1f;

  AdNetwork() {
    MobileAdsEventExecutor::Update();  // nothing left over from other tests
    os::ResetFocus();
    network = std::make_unique<Network>(engine);
  }
  ~AdNetwork() override {
    // Subscriptions belong to a static notifier and outlive the fixture unless removed, while
    // their handlers write to this fixture's trace.
    for (uint64_t id : appStateSubscriptions) AppStateEventNotifier::Unsubscribe(id);
    // The network goes before the focus is restored, so that it does not see that change as one
    // more app state.
    network.reset();
    os::FeedFocus(true);
  }
  // Changes one kind's settings in place and leaves the others as they are, unlike SetSettings,
  // which replaces the whole set.
  void Configure(AdKind kind, const std::function<void(AdKindSettings&)>& change) {
    network->Configure(kind, change);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Subscribes the six events of a full-screen ad to the trace.
  void Watch(FullScreenAd& ad) {
    ad.OnAdFullScreenContentOpened += [this] { trace.Add("opened"); };
    ad.OnAdFullScreenContentClosed += [this] { trace.Add("closed"); };
    ad.OnAdImpressionRecorded += [this] { trace.Add("impression"); };
    ad.OnAdClicked += [this] { trace.Add("clicked"); };
    ad.OnAdFullScreenContentFailed += [this](const AdError& e) { trace.Add("failed: " + e.GetMessage()); };
    // The value is printed as the raw whole number of micros, so the default shows up as "paid USD
    // 1500".
    ad.OnAdPaid +=
        [this](const AdValue& v) { trace.Add("paid " + v.currencyCode + " " + std::to_string(v.value)); };
  }
  template <class T>
  std::shared_ptr<T> LoadNow(const std::string& unitId = "unit") {
    std::shared_ptr<T> loaded;
    std::mutex m;
    T::Load(unitId, AdRequest{}.AddKeyword("k"), [&](std::shared_ptr<T> ad, std::optional<LoadAdError>) {
      std::lock_guard lock(m);
      loaded = std::move(ad);
    });
    Frames(6);
    std::lock_guard lock(m);
    return loaded;
  }

  // Taken while the fixture is built, which is on the test's own thread, and compared later with
  // the threads the handlers ran on.
  const std::thread::id mainThread = std::this_thread::get_id();
  Trace trace;
  std::vector<uint64_t> appStateSubscriptions;
  Engine engine;
  // A pointer rather than a plain member, so that the constructor can start the network late and
  // the destructor can end it early.
  std::unique_ptr<Network> network;
};

TEST_F(AdNetwork, EveryHandlerRunsOnTheWorkerAndARewardedAdRunsItsWholeCourse) {
  MobileAds::Initialize([this](const InitializationStatus& status) {
    // The status counts as good only with exactly one adapter, and that one ready.
    const auto& adapters = status.GetAdapterStatusMap();
    trace.Add(adapters.size() == 1 && adapters.begin()->second.initializationState == AdapterState::Ready
                  ? "initialized"
                  : "bad status");
  });
  appStateSubscriptions.push_back(
      AppStateEventNotifier::Subscribe([this](AppState s) { trace.Add(std::string(AppStateName(s))); }));
  MobileAds::OpenAdInspector(
      [this](std::optional<AdError> e) { trace.Add(e ? "inspector failed" : "inspector closed"); });
  // Kept outside the callback, so that the test can still ask the ad after its show is over.
  std::shared_ptr<RewardedAd> ad;
  RewardedAd::Load("rewarded-unit", AdRequest{}.AddKeyword("sample-keyword"),
                   [&](std::shared_ptr<RewardedAd> loaded, std::optional<LoadAdError> e) {
                     trace.Add(loaded && !e ? "loaded" : "not loaded");
                     ad = loaded;
                     // The events are subscribed before Show, or the opening would go unrecorded.
                     Watch(*ad);
                     ad->Show([this](Reward r) {
                       trace.Add("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
                     });
                   });
  // Losing focus has no latency to wait for, so "Background" comes first although it was triggered
  // last.
  os::FeedFocus(false);
  // Long enough for the load and the whole show, after which the ad closes itself under the
  // default settings.
  engine.Advance(20, kFrame);

  // The reward arrives before the closing event, and the inspector's close falls between the
  // impression and the reward.
  EXPECT_EQ(trace.Take(), (Lines{"Background", "initialized", "loaded", "opened", "impression",
                                 "paid USD 1500", "inspector closed", "reward coins 10", "closed"}));
  EXPECT_TRUE(trace.On(mainThread).empty()) << "a handler ran on the main thread";
  EXPECT_TRUE(network->initialized());
  ASSERT_EQ(network->Loads().size(), 1u);
  EXPECT_EQ(network->Loads()[0].adUnitId, "rewarded-unit");
  EXPECT_EQ(network->Loads()[0].request.keywords, Lines{"sample-keyword"});
  EXPECT_FALSE(ad->CanShowAd()) << "an ad is shown once";
}

TEST_F(AdNetwork, ExecutorRunsQueuedActionsOnTheMainThreadInQueueOrder) {
  std::vector<std::string> ran;  // written on the main thread only
  std::vector<std::thread::id> threads;
  auto action = [&](std::string name) {
    // The name is captured by value because the action runs after the maker's parameter is gone;
    // the two vectors are captured by reference.
    return [&, name] {
      ran.push_back(name);
      threads.push_back(std::this_thread::get_id());
    };
  };
  MobileAdsEventExecutor::ExecuteInUpdate(action("main 1"));
  // The load is asked for between the two main actions, but its own actions are queued only when
  // the answer comes, so they run last.
  InterstitialAd::Load("unit", AdRequest{}, [&](auto, auto) {
    MobileAdsEventExecutor::ExecuteInUpdate(action("worker 1"));
    MobileAdsEventExecutor::ExecuteInUpdate(action("worker 2"));
  });
  MobileAdsEventExecutor::ExecuteInUpdate(action("main 2"));
  // An action queued by a running action waits for the next frame. Otherwise an action that queues
  // itself again would keep the frame from ending.
  MobileAdsEventExecutor::ExecuteInUpdate([&] {
    ran.push_back("nested");
    MobileAdsEventExecutor::ExecuteInUpdate(action("queued while running"));
  });
  engine.Step(kFrame);
  EXPECT_EQ(ran, (Lines{"main 1", "main 2", "nested"}));
  engine.Step(kFrame);
  EXPECT_EQ(ran, (Lines{"main 1", "main 2", "nested", "queued while running"}));
  Frames(5);  // the load answers after 0.5 s; its actions run in the frame of the answer
  EXPECT_EQ(ran, (Lines{"main 1", "main 2", "nested", "queued while running", "worker 1", "worker 2"}));
  for (auto id : threads) EXPECT_EQ(id, mainThread);
}

// The ad and the error are separate expectations because a full-screen load can end with neither
// of them.
struct LoadCase {
  const char* name;
  AdKind kind;
  std::function<void(AdKindSettings&)> setting;
  std::string unitId;
  bool ad;
  std::string error;  // empty: none
};

TEST_F(AdNetwork, LoadAnswersFollowTheSettingsOfTheirKind) {
  const std::vector<LoadCase> cases = {
      {"fill", AdKind::Interstitial, [](AdKindSettings&) {}, "u", true, ""},
      {"no fill gives neither ad nor error", AdKind::Rewarded, [](AdKindSettings& k) { k.fillRate = 0; }, "u",
       false, ""},
      {"error", AdKind::RewardedInterstitial, [](AdKindSettings& k) { k.error = "Network error."; }, "u",
       false, "Network error."},
      {"empty unit id", AdKind::AppOpen, [](AdKindSettings&) {}, "", false,
       "Invalid request: the ad unit id is empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh defaults, so the failure set up for one kind does not carry over
    // to the next.
    NetworkSettings s;
    c.setting(s[c.kind]);
    network->SetSettings(s);
    // Written against the common base: pointers to each concrete ad convert to it, so one handler
    // serves all four kinds of load.
    auto handler = [this](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> e) {
      trace.Add(std::string(ad ? "ad" : "no ad") + "/" + (e ? e->GetMessage() : "no error"));
    };
    switch (c.kind) {
      case AdKind::Interstitial:
        InterstitialAd::Load(c.unitId, {}, handler);
        break;
      case AdKind::Rewarded:
        RewardedAd::Load(c.unitId, {}, handler);
        break;
      case AdKind::RewardedInterstitial:
        RewardedInterstitialAd::Load(c.unitId, {}, handler);
        break;
      // Only app-open ads get here, and their Load also takes a screen orientation.
      default:
        AppOpenAd::Load(c.unitId, ScreenOrientation::Portrait, {}, handler);
        break;
    }
    Frames(6);
    EXPECT_EQ(trace.Take(),
              Lines{std::string(c.ad ? "ad" : "no ad") + "/" + (c.error.empty() ? "no error" : c.error)});
    ASSERT_FALSE(network->Loads().empty());
    EXPECT_EQ(network->Loads().back().kind, c.kind);
    EXPECT_EQ(network->Loads().back().adUnitId, c.unitId);
  }
  // The network records refused loads too, including the one with the empty unit id.
  EXPECT_EQ(network->Loads().size(), cases.size());
}

TEST_F(AdNetwork, LatencyIsGameTimeAndNothingElse) {
  Configure(AdKind::Interstitial, [](AdKindSettings& k) { k.latency = 2; });
  InterstitialAd::Load("unit", {}, [this](auto, auto) { trace.Add("answer"); });
  Frames(19);  // 1.9 s of game time
  EXPECT_TRUE(trace.Take().empty());
  engine.Step(kFrame);
  EXPECT_EQ(trace.Take(), Lines{"answer"});

  // Zero latency still means the next frame: the handler must not run before Load has returned, so
  // callers can rely on that order.
  Configure(AdKind::Interstitial, [](AdKindSettings& k) { k.latency = 0; });
  InterstitialAd::Load("unit", {}, [this](auto, auto) { trace.Add("no latency"); });
  EXPECT_TRUE(trace.Take().empty()) << "answers never come inside the call";
  engine.Step(kFrame);
  EXPECT_EQ(trace.Take(), Lines{"no latency"});
}

TEST_F(AdNetwork, AppStateNotificationsFollowFocusChangesOnly) {
  appStateSubscriptions.push_back(
      AppStateEventNotifier::Subscribe([this](AppState s) { trace.Add(std::string(AppStateName(s))); }));
  // Both calls repeat the state the app is already in, and a repeat sends nothing.
  os::FeedFocus(true);  // the app starts focused: no change
  network->SetAppState(AppState::Foreground);
  engine.Step(kFrame);
  EXPECT_TRUE(trace.Take().empty());
  os::FeedFocus(false);
  // The focus loss has already set the background state, so only one "Background" may reach the
  // trace.
  network->SetAppState(AppState::Background);  // the same state again
  EXPECT_TRUE(trace.Take().empty()) << "the notification comes from the worker, not from the focus call";
  engine.Step(kFrame);
  EXPECT_EQ(network->appState(), AppState::Background);
  os::FeedFocus(true);
  engine.Step(kFrame);
  EXPECT_EQ(trace.On(mainThread), Lines{});
  EXPECT_EQ(trace.Take(), (Lines{"Background", "Foreground"}));
}

TEST_F(AdNetwork, ShownAdIsStateUntilClosedAndAnEarlyCloseGrantsNoReward) {
  NetworkSettings s;
  s.autoClose = false;
  s[AdKind::Rewarded].showSeconds = 3;
  // The shown ad is marked as a test ad because this id is also in the request configuration's
  // list of test devices.
  s.deviceId = "device-1";
  network->SetSettings(s);
  MobileAds::SetRequestConfiguration({TagForChildDirectedTreatment::Unspecified, {"SIMULATOR", "device-1"}});
  auto ad = LoadNow<RewardedAd>("rewarded-unit");
  ASSERT_TRUE(ad);
  Watch(*ad);
  EXPECT_FALSE(CurrentlyShown());
  ad->Show([this](Reward) { trace.Add("reward"); });
  // The ad counts as shown as soon as Show returns, with no frame in between; only its events wait
  // for the worker.
  auto shown = CurrentlyShown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, AdKind::Rewarded);
  EXPECT_EQ(shown->adUnitId, "rewarded-unit");
  EXPECT_FALSE(shown->canClose);
  EXPECT_TRUE(shown->testAd);
  EXPECT_DOUBLE_EQ(shown->closableAt - shown->shownAt, 3);
  Frames(10);
  EXPECT_TRUE(network->ClickShownAd());
  Frames(1);
  EXPECT_EQ(trace.Take(), (Lines{"opened", "impression", "paid USD 1500", "clicked"}));
  // Eleven frames are 1.1 s, still short of the 3 s after which the ad may be closed.
  EXPECT_FALSE(CurrentlyShown()->canClose);

  // CloseShownAd works even while canClose is false, as an early exit that costs the reward.
  EXPECT_TRUE(CloseShownAd());
  EXPECT_FALSE(CurrentlyShown());
  EXPECT_FALSE(CloseShownAd());
  // Four seconds more, past the moment the reward would have been due, so a late one would be
  // caught here.
  Frames(40);
  EXPECT_EQ(trace.Take(), Lines{"closed"}) << "closed before its time: no reward";

  auto second = LoadNow<RewardedAd>();
  // The reward is switched off after the ad was loaded and still counts for its show.
  Configure(AdKind::Rewarded, [](AdKindSettings& k) { k.reward = false; });
  second->Show([this](Reward) { trace.Add("reward"); });
  // 31 frames are 3.1 s, just past the 3 s the ad has to be on screen.
  Frames(31);
  EXPECT_TRUE(CurrentlyShown()->canClose) << "without auto-close the ad waits for its close button";
  EXPECT_TRUE(CloseShownAd());
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{}) << "the second ad was not watched; reward no grants nothing";
}

TEST_F(AdNetwork, ShowFailuresAreEventsAndADestroyedAdIsSilent) {
  // All three are loaded at the start, before the settings are changed to make shows fail.
  auto first = LoadNow<InterstitialAd>();
  auto second = LoadNow<InterstitialAd>();
  auto third = LoadNow<InterstitialAd>();
  ASSERT_TRUE(first && second && third);
  Watch(*first);
  Watch(*second);
  first->Show();
  // Refused, but not used up: CanShowAd is still true for this ad further down.
  second->Show();  // the first is still on screen
  Frames(1);
  EXPECT_EQ(trace.Take(), (Lines{"opened", "impression", "paid USD 1500",
                                 "failed: Another full-screen ad is being shown."}));
  // Six seconds cover the default show time of 5 s, so the first ad closes itself and frees the
  // screen.
  Frames(60);
  EXPECT_EQ(trace.Take(), Lines{"closed"});
  first->Show();
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"failed: The ad has already been shown."});

  Configure(AdKind::Interstitial, [](AdKindSettings& k) {
    k.showFails = true;
    k.showFailMessage = "Ad failed to present.";
  });
  EXPECT_TRUE(second->CanShowAd());
  second->Show();
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"failed: Ad failed to present."});
  EXPECT_FALSE(CurrentlyShown());

  // Subscribed before it is destroyed, so the empty trace shows that Destroy silences the ad's
  // events, even the failure of a later Show.
  Watch(*third);
  third->Destroy();
  EXPECT_FALSE(third->CanShowAd());
  third->Show();
  Frames(60);
  EXPECT_EQ(trace.Take(), Lines{});
}

TEST_F(AdNetwork, BannerLoadsIntoItsPlaceAndReportsItsEvents) {
  auto banner = BannerView::Create("banner-unit", AdSize::Banner(), AdPosition::Top);
  banner->OnBannerAdLoaded += [this] { trace.Add("loaded"); };
  banner->OnBannerAdLoadFailed += [this](const LoadAdError& e) { trace.Add("failed: " + e.GetMessage()); };
  banner->OnAdImpressionRecorded += [this] { trace.Add("impression"); };
  banner->OnAdPaid += [this](const AdValue&) { trace.Add("paid"); };
  banner->LoadAd({});
  // One frame more than the load itself needs, to let the impression and the payment follow it.
  Frames(7);
  EXPECT_EQ(trace.Take(), (Lines{"loaded", "impression", "paid"}));
  auto banners = network->Banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_TRUE(banners[0].loaded);
  EXPECT_EQ(banners[0].size, AdSize::Banner());
  EXPECT_EQ(banners[0].position, AdPosition::Top);

  Configure(AdKind::Banner, [](AdKindSettings& k) { k.fillRate = 0; });
  banner->LoadAd({});
  Frames(6);
  EXPECT_EQ(trace.Take(), Lines{"failed: No fill."}) << "a banner reports a no-fill as a load failure";
  EXPECT_EQ(trace.On(mainThread), Lines{});

  // Filling is turned on again, so that the silence below comes from Destroy and not from a
  // missing fill.
  Configure(AdKind::Banner, [](AdKindSettings& k) { k.fillRate = 1; });
  banner->LoadAd({});
  // Destroyed while its load is still waiting; the six frames after it run past the time of the
  // answer, which must not arrive.
  banner->Destroy();
  Frames(6);
  EXPECT_EQ(trace.Take(), Lines{});
  EXPECT_TRUE(network->Banners().empty());
}

TEST_F(AdNetwork, InspectorIsAnOverlayUntilClosedOrFailsWithItsError) {
  NetworkSettings s;
  s.autoClose = false;
  network->SetSettings(s);
  MobileAds::OpenAdInspector([this](std::optional<AdError> e) { trace.Add(e ? e->ToString() : "closed"); });
  // The second opening fails at once with its own error and leaves the first one open.
  MobileAds::OpenAdInspector([this](std::optional<AdError> e) { trace.Add(e ? e->GetMessage() : "closed"); });
  // Five seconds pass without a close, because autoClose is off.
  Frames(50);
  EXPECT_TRUE(network->InspectorOpen());
  EXPECT_EQ(trace.Take(), Lines{"The ad inspector is already open."});
  EXPECT_TRUE(network->CloseAdInspector());
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"closed"});

  // The same settings object is used again, so autoClose stays off and only the error is new.
  s.inspectorError = "Inspector unavailable.";
  network->SetSettings(s);
  MobileAds::OpenAdInspector([this](std::optional<AdError> e) { trace.Add(e ? e->ToString() : "closed"); });
  Frames(1);
  EXPECT_EQ(trace.Take(), Lines{"Code: 0, Domain: solvane.ads, Message: Inspector unavailable."});
  EXPECT_FALSE(network->InspectorOpen());
}

TEST_F(AdNetwork, ASeedRepeatsTheFillsOfAFillRate) {
  // Setting the seed starts the draws afresh. If it did not, the second call with 7 would go on
  // from where the first one stopped and give other fills.
  auto draws = [this](uint64_t seed) {
    NetworkSettings s;
    s.seed = seed;
    s[AdKind::Interstitial].fillRate = 0.5f;
    s[AdKind::Interstitial].latency = 0;
    network->SetSettings(s);
    auto results = std::make_shared<std::string>();
    for (int i = 0; i < 32; ++i)
      InterstitialAd::Load("u", {}, [results](auto ad, auto) { *results += ad ? 'F' : '-'; });
    // With the deterministic hand-over, the answers of all 32 loads are in the string when this
    // frame is done.
    Frames(1);
    return *results;
  };
  const std::string a = draws(7);
  EXPECT_EQ(draws(7), a);
  // Both marks must appear, since a rate treated as 0 or 1 would also repeat perfectly.
  EXPECT_NE(a.find('F'), std::string::npos);
  EXPECT_NE(a.find('-'), std::string::npos);
}

TEST(AdNetworkSettings, JsonSetsAllKindsThenEachKind) {
  std::string error;
  // "all" stands after "rewarded" here, yet a kind's own values win: interstitial keeps its
  // latency of 0.25, while app-open, which is not named, gets 1.5.
  auto s = NetworkSettings::FromJson(nlohmann::json::parse(R"({
      "rewarded": {"fillRate": 0, "reward": false},
      "all": {"latency": 1.5, "showSeconds": 2},
      "interstitial": {"error": "Timeout", "latency": 0.25},
      "seed": 9, "autoClose": false})"),
                                     &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->seed, 9u);
  EXPECT_FALSE(s->autoClose);
  EXPECT_DOUBLE_EQ((*s)[AdKind::Interstitial].latency, 0.25);
  EXPECT_EQ((*s)[AdKind::Interstitial].error, "Timeout");
  EXPECT_DOUBLE_EQ((*s)[AdKind::AppOpen].latency, 1.5);
  EXPECT_DOUBLE_EQ((*s)[AdKind::Banner].showSeconds, 2);
  EXPECT_EQ((*s)[AdKind::Rewarded].fillRate, 0);
  EXPECT_FALSE((*s)[AdKind::Rewarded].reward);

  // Each message quotes the path of keys to the bad value, so the reader can find it in a long
  // file. 601 is just over the 600-second limit, and "banners" is close to a real key but is still
  // refused.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"({"interstitial": {"fill": 1}})", "\"interstitial\".\"fill\": unknown setting"},
      {R"({"all": {"latency": -1}})", "\"all\".\"latency\": expected seconds, 0 or more"},
      {R"({"all": {"showSeconds": 601}})", "\"all\".\"showSeconds\": expected seconds, at most 600"},
      {R"({"banners": {}})", "\"banners\": unknown setting"},
      {R"({"rewarded": {"fillRate": 2}})", "\"rewarded\".\"fillRate\": expected a number from 0 to 1"},
  };
  for (auto [text, message] : bad) {
    EXPECT_FALSE(NetworkSettings::FromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(AdNetworkSettings, DefaultsFillQuicklyAndCallsWithoutANetworkAreReported) {
  NetworkSettings s;
  for (const auto& k : s.kinds) {
    EXPECT_EQ(k.fillRate, 1);
    EXPECT_DOUBLE_EQ(k.latency, 0.5);
  }
  // The calls below must meet no network at all, so the test stops here if one is still alive.
  // They then answer "nothing shown" and "nothing closed".
  ASSERT_EQ(Network::Current(), nullptr);
  EXPECT_FALSE(CurrentlyShown());
  EXPECT_FALSE(CloseShownAd());
}

}  // namespace solvane::test
