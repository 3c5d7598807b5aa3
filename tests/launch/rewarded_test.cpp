// The rewarded top-up end to end on the simulated network: the real controller,
// the real popup in the start menu, the VR switch on the manager. A recorder
// answers to the popup's name, notes each call the controller makes with the
// popup's flags at that moment, and passes the call on to the popup.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "../hub/hub_fixture.h"
#include "ads/google_admob_controller.h"
#include "economy/pop_up.h"
#include "economy/random_generator.h"
#include "platform/ads/ads.h"
#include "platform/async/dispatcher.h"
#include "platform/core/culture.h"
#include "vr/vr_manager.h"

namespace solvane::test {
namespace {

using Lines = std::vector<std::string>;

// One call from the ad controller as the popup received it. The text stays empty for operations
// that take none.
struct PopUpCall {
  std::string operation;
  std::string text;
  // loading, rewardedAdLoadFail, rewardedAdLoaded, rewardedAdShowFail as "0101".
  std::string flags;
};

// The popup itself, noting each operation the ad controller calls with the
// popup's flags at that moment and the calling thread.
class PopUpRecorder : public PopUp {
 public:
  // Describes the recorder to the engine as a type derived from PopUp, with the popup's own hooks
  // copied over, so that it is run like the popup it stands in for. The description is built on
  // first use and shared afterwards.
  static const TypeInfo& StaticType() {
    static const TypeInfo info = [] {
      TypeInfo t;
      t.name = "PopUpRecorder";
      t.base = &PopUp::StaticType();
      t.hooks = PopUp::StaticType().hooks;
      return t;
    }();
    return info;
  }
  const TypeInfo& GetType() const override { return StaticType(); }

  // Both lists grow by one entry per call, so equal indexes mean the same call until a test clears
  // one of them alone.
  std::vector<PopUpCall> calls;
  std::vector<std::thread::id> threads;

  void ShowRewardedAd() override {
    // Noted before the call is passed on, here and in the other overrides. Afterwards the flags
    // would also show what the popup itself changed, and not just what the controller had set.
    Note("ShowRewardedAd");
    PopUp::ShowRewardedAd();
  }
  void LoadRewardedAdFailed(const std::string& text) override {
    Note("LoadRewardedAdFailed", text);
    PopUp::LoadRewardedAdFailed(text);
  }
  void ShowRewardedAdFailed(const std::string& text) override {
    Note("ShowRewardedAdFailed", text);
    PopUp::ShowRewardedAdFailed(text);
  }
  void GiveReward() override {
    Note("GiveReward");
    PopUp::GiveReward();
  }
  void AdClosed() override {
    Note("AdClosed");
    PopUp::AdClosed();
  }

  Lines Operations() const {
    Lines out;
    for (const auto& c : calls) out.push_back(c.operation);
    return out;
  }

 private:
  void Note(const std::string& operation, const std::string& text = {}) {
    std::string flags;
    // One digit per flag in the order given at the field: "0010" means that only rewardedAdLoaded
    // is set, "0011" that rewardedAdShowFail is set as well.
    for (bool f : {loading, rewardedAdLoadFail, rewardedAdLoaded, rewardedAdShowFail}) flags += f ? '1' : '0';
    calls.push_back({operation, text, flags});
    threads.push_back(std::this_thread::get_id());
  }
};

// The threads on which the controller's status lines were written.
class ThreadSink : public LogSink {
 public:
  void Write(const LogLine& line) override {
    // Lines can be written from the network's worker as well as from the main thread, so the list
    // is locked for writing and for reading.
    std::lock_guard lock(mutex_);
    lines_.push_back({line.text, std::this_thread::get_id()});
  }
  // Matches the beginning of a line, so "Rewarded ad granted a reward" finds the line whatever
  // amount follows. One id is returned per matching line, which lets a test check the number of
  // lines too.
  std::vector<std::thread::id> ThreadsOf(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::thread::id> out;
    for (const auto& [text, id] : lines_)
      if (text.rfind(prefix, 0) == 0) out.push_back(id);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::thread::id>> lines_;
};

// Puts the controller and the recording popup into the hub's start menu and links them in both
// directions, so a test starts with the player's click and follows it through the network and back
// to the popup.
class RewardedAdTest : public HubFixture {
 protected:
  static constexpr float kFrame = 0.1f;

  void SetUp() override {
    HubFixture::SetUp();
    ads::MobileAdsEventExecutor::Update();  // nothing left over from other tests
    // Created before the controller, so the network is there when the controller starts in the
    // first frames.
    network = std::make_unique<ads::Network>(engine);
    Build("MainView");
    manager->RewardedAdID = "solvane/rewarded";
    vr = managerNode->AddComponent<VRManager>();
    vr->DebugLogComponent = manager->DebugLogComponent;
    vr->extendedDebug = true;

    popupNode = menuNode->FindChild("PopUp");
    // The recorder goes on the menu's own popup node, and its references are filled in by hand
    // below, as the popup needs them to change its view and return to the menu.
    recorder = popupNode->AddComponent<PopUpRecorder>();
    popup = recorder;
    popup->DebugLogComponent = manager->DebugLogComponent;
    popup->StartSceneManager = manager;
    popup->StartSceneMenu = menu;
    // Pairs each child's name with the address of the popup field that holds it, so one assignment
    // in the loop fills all six.
    for (auto [name, field] :
         {std::pair{"No", &popup->NoButton}, std::pair{"Yes", &popup->YesButton},
          std::pair{"OK", &popup->OkButton}, std::pair{"Question", &popup->TextMessage},
          std::pair{"LoadingImg", &popup->LoadingImg}, std::pair{"LoadingText", &popup->LoadingText}})
      *field = Ref<SceneNode>(Child(popupNode, name));

    SceneNode* adNode = engine.CreateNode("GoogleAdMobController");
    controller = adNode->AddComponent<GoogleAdMobController>();
    controller->DebugLogComponent = manager->DebugLogComponent;
    controller->StartSceneManager = Ref<SceneNode>(managerNode);
    controller->PopUp = popup;
    popup->GoogleAdMobController = Link<RewardedAds>::On(adNode);

    Log::AddSink(threads);
    // The tests count from these two coins: "nothing paid" means still 2, and a payment is
    // whatever lies above it.
    prefs.SetInt("Coins", 2);
    prefs.SetInt("Diamonds", 0);
    Frames(2);
  }
  void TearDown() override {
    Log::RemoveSink(threads);
    // The network was built on the engine, so it is gone before the hub fixture takes its own
    // parts down.
    network.reset();
    HubFixture::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Rounds to the nearest whole frame. As a float, 0.1 is slightly more than a tenth, so 0.6 / 0.1
  // comes out just under 6 and plain truncation would run five frames; adding 0.5 gives six.
  void Seconds(double s) { Frames(int(s / kFrame + 0.5)); }
  // A shown rewarded ad's time on the network, and a little more.
  void RunAdTime() { Seconds(network->settings()[ads::AdKind::Rewarded].showSeconds + 0.3); }

  // The player short of coins answers yes to the video question.
  void AskForVideo() {
    // The state is set first because it decides which question the popup asks, and so what the
    // click on yes means.
    popup->state = "video";
    menu->ChangeState("PopUp");
    popup->clickedYes();
  }
  // "no yes ok message loading-image loading-text", 1 for shown.
  std::string View() const {
    // Example: "110100" is the question with its no and yes buttons, "000011" the loading picture
    // and text alone.
    std::string out;
    for (const char* n : {"No", "Yes", "OK", "Question", "LoadingImg", "LoadingText"})
      out += popupNode->FindChild(n)->activeSelf() ? '1' : '0';
    return out;
  }
  // Joins the names of all active screens, so a comparison with one name also proves that no
  // second screen is open beside it.
  std::string Shown() const {
    std::string out;
    for (auto& c : menuNode->children())
      if (c->activeSelf()) out += c->name();
    return out;
  }
  // A line is added when its line break is reached; text after the last break is left out.
  Lines OverlayLines() const {
    Lines out;
    std::string line;
    for (char c : debugLog->logOutput) {
      if (c != '\n') {
        line += c;
        continue;
      }
      out.push_back(line);
      line.clear();
    }
    return out;
  }
  // Keeps the order of the lines, so two sources that write to the same log can be compared as one
  // sequence.
  static Lines Only(const Lines& all, const std::string& prefixA, const std::string& prefixB) {
    Lines out;
    for (const auto& l : all)
      if (l.rfind(prefixA, 0) == 0 || l.rfind(prefixB, 0) == 0) out.push_back(l);
    return out;
  }
  long Count(const Lines& all, const std::string& line) const {
    return std::count(all.begin(), all.end(), line);
  }

  LogCapture log;
  std::shared_ptr<ThreadSink> threads = std::make_shared<ThreadSink>();
  std::unique_ptr<ads::Network> network;
  VRManager* vr = nullptr;
  SceneNode* popupNode = nullptr;
  // This and the recorder point to the same object: one is used for the popup's fields and clicks,
  // the other for the recorded calls.
  PopUp* popup = nullptr;
  PopUpRecorder* recorder = nullptr;
  GoogleAdMobController* controller = nullptr;
};

TEST_F(RewardedAdTest, AFilledLoadSetsTheFlagsThenAsksThePopupToShowIt) {
  AskForVideo();
  // Checked before any frame has run, so the flag cannot come from the network's answer.
  EXPECT_TRUE(popup->loading) << "set by the request itself";
  Frames(1);
  EXPECT_EQ(View(), "000011");
  const auto loads = network->Loads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].kind, ads::AdKind::Rewarded);
  EXPECT_EQ(loads[0].adUnitId, "solvane/rewarded");
  EXPECT_EQ(loads[0].request.keywords, Lines{"vantor-admob-sample"});

  // Six frames bring the answer. The controller then tells the popup, and the popup asks the
  // controller to show the ad, which is why an ad is already on screen although the test never
  // called for one.
  Seconds(0.6);
  ASSERT_EQ(recorder->Operations(), Lines{"ShowRewardedAd"});
  EXPECT_EQ(recorder->calls[0].flags, "0010") << "loading cleared and loaded set before the call";
  ASSERT_NE(controller->rewardedAd, nullptr);
  const auto shown = network->CurrentlyShown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, ads::AdKind::Rewarded);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad loaded."));
  // The events of the opening reach the log a frame after the show, so they are checked only now.
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad opening.")) << "subscribed before the events came";
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad recorded an impression."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad received a paid event. (currency: USD, value: 1500"));
  // Counted and not just searched for, since a handler subscribed twice would write the same line
  // twice.
  EXPECT_EQ(Count(OverlayLines(),
                  "GoogleAdMobController: Rewarded ad received a paid event. (currency: USD, value: 1500"),
            1);
}

TEST_F(RewardedAdTest, AFailedLoadTellsThePopupWhyAndClosesIt) {
  // Each case holds the network's behaviour, the controller's status line and the reason handed to
  // the popup. Without an error text from the network the reason is "No ad".
  struct Case {
    const char* what;
    std::function<void(ads::AdKindSettings&)> network;
    const char* status;
    const char* text;
  };
  const Case cases[] = {
      {"no fill", [](ads::AdKindSettings& k) { k.fillRate = 0; }, "Rewarded ad failed to load.", "No ad"},
      {"error", [](ads::AdKindSettings& k) { k.error = "Network unreachable"; },
       "Rewarded ad failed to load with error: Network unreachable", "Network unreachable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that each pass sees its own single call. The popup has closed itself after the
    // failure, so the next pass can open it again.
    recorder->calls.clear();
    network->Configure(ads::AdKind::Rewarded, c.network);
    AskForVideo();
    Seconds(0.6);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].operation, "LoadRewardedAdFailed");
    EXPECT_EQ(recorder->calls[0].text, c.text);
    EXPECT_EQ(recorder->calls[0].flags, "0100");
    EXPECT_TRUE(log.Contains(LogLevel::Info, c.status));
    const Lines overlay = OverlayLines();
    // The last two lines show the order: the controller reports the failure first and tells the
    // popup after that.
    EXPECT_EQ(Lines(overlay.end() - 2, overlay.end()),
              (Lines{std::string("GoogleAdMobController: ") + c.status, "PopUp: LoadRewardedAdFailed"}));
    EXPECT_EQ(Shown(), "MainView");
    EXPECT_FALSE(network->CurrentlyShown());
    EXPECT_EQ(prefs.GetInt("Coins"), 2);
  }
}

TEST_F(RewardedAdTest, ATopUpWritesItsLinesInOrderPaysOnceAndLeavesVrTwice) {
  // An amount of 4 makes the logged reward recognisable as the one configured here.
  network->Configure(ads::AdKind::Rewarded, [](ads::AdKindSettings& k) { k.rewardAmount = 4; });
  AskForVideo();
  Seconds(0.6);
  ASSERT_EQ(network->CurrentlyShown()->kind, ads::AdKind::Rewarded);
  // Leaving VR may already have been logged on the way here, so only the lines added from this
  // point count.
  const long stopsBefore = Count(OverlayLines(), "VRManager: Stop VR");
  RunAdTime();  // the ad grants its reward and closes itself
  EXPECT_FALSE(network->CurrentlyShown());
  EXPECT_EQ(recorder->Operations(), (Lines{"ShowRewardedAd", "GiveReward", "AdClosed"}));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad granted a reward: 4"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad closed."));

  const Lines overlay = OverlayLines();
  EXPECT_EQ(Count(overlay, "VRManager: Stop VR") - stopsBefore, 2)
      << "once for the reward, once for the close";
  // The prefix ending in "R" takes in the controller's lines starting with "Requesting" and
  // "Rewarded" and leaves out those about VR. These are checked by their position further down.
  EXPECT_EQ(
      Only(overlay, "PopUp: ", "GoogleAdMobController: R"),
      (Lines{"PopUp: Clicked Yes in question about watching rewarded ad",
             "GoogleAdMobController: Requesting Rewarded ad.", "GoogleAdMobController: Rewarded ad loaded.",
             "PopUp: ShowRewardedAd", "GoogleAdMobController: Rewarded ad opening.",
             "GoogleAdMobController: Rewarded ad recorded an impression.",
             "GoogleAdMobController: Rewarded ad received a paid event. (currency: USD, value: 1500",
             "GoogleAdMobController: Rewarded ad granted a reward: 4", "PopUp: GiveReward",
             "GoogleAdMobController: Rewarded ad closed.", "PopUp: AdClosed"}));
  const auto at = [&](const std::string& l) {
    return std::find(overlay.begin(), overlay.end(), l) - overlay.begin();
  };
  const long reward = at("GoogleAdMobController: Rewarded ad granted a reward: 4");
  // VR has to be left between the reward's status line and the popup's payment, so the three
  // following lines are checked one by one.
  EXPECT_EQ(overlay[reward + 1],
            "GoogleAdMobController: Try to Disable VR in ShowRewardedAd after reward granted");
  EXPECT_EQ(overlay[reward + 2], "VRManager: Stop VR");
  EXPECT_EQ(overlay[reward + 3], "PopUp: GiveReward");
  // The close has a VR line of its own: the status, the announcement, the stop, and only then the
  // popup's turn.
  const long closed = at("GoogleAdMobController: Rewarded ad closed.");
  EXPECT_EQ(Lines(overlay.begin() + closed, overlay.begin() + closed + 4),
            (Lines{"GoogleAdMobController: Rewarded ad closed.", "GoogleAdMobController: Disable VR",
                   "VRManager: Stop VR", "PopUp: AdClosed"}));

  EXPECT_EQ(popup->state, "reward");
  // Takes off the two starting coins. What the popup pays has to lie between 1 and 5, so the check
  // is on the range and not on the ad's amount of 4.
  const int paid = prefs.GetInt("Coins") - 2;
  EXPECT_GE(paid, 1);
  EXPECT_LE(paid, 5);
  // The popup takes up its new view in a frame, so one has to run after the state has changed to
  // "reward".
  Frames(1);
  EXPECT_EQ(View(), "001100") << "the result with the ok button";
  popup->clickedOk();
  EXPECT_EQ(Shown(), "MainView");
  // The ad stays held after its show; asking again shows nothing new.
  ASSERT_NE(controller->rewardedAd, nullptr);
  EXPECT_TRUE(controller->rewardedAd->shown());
}

TEST_F(RewardedAdTest, TheRewardAmountIsWrittenInTheCurrentCulture) {
  // The culture applies to the whole process, so its name is copied here and put back at the end
  // for the tests that follow.
  const std::string previous(Culture::Current().Name());
  struct Case {
    const char* culture;
    double amount;
    const char* written;
  };
  // The three written forms differ, "10", "2,5" and "2.5", so a line left in the log by an earlier
  // pass cannot satisfy a later check.
  for (const Case& c : {Case{"en-US", 10, "10"}, Case{"pl-PL", 2.5, "2,5"}, Case{"en-US", 2.5, "2.5"}}) {
    SCOPED_TRACE(c.culture);
    ASSERT_TRUE(Culture::SetCurrent(c.culture));
    network->Configure(ads::AdKind::Rewarded, [&](ads::AdKindSettings& k) { k.rewardAmount = c.amount; });
    AskForVideo();
    Seconds(0.6);
    RunAdTime();
    EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("Rewarded ad granted a reward: ") + c.written));
    // Closes the result, so that the next pass begins from the menu and not from a popup still
    // showing its reward.
    popup->clickedOk();
  }
  Culture::SetCurrent(previous);
}

TEST_F(RewardedAdTest, AnAdClosedBeforeItsRewardLeavesTheVideoQuestion) {
  AskForVideo();
  Seconds(0.6);
  const long stopsBefore = Count(OverlayLines(), "VRManager: Stop VR");
  // One second into the ad is before its reward is granted, so closing it here makes the
  // controller report a close alone.
  Seconds(1);
  ASSERT_TRUE(network->CloseShownAd());
  Frames(2);
  EXPECT_EQ(recorder->Operations(), (Lines{"ShowRewardedAd", "AdClosed"}));
  EXPECT_EQ(Count(OverlayLines(), "VRManager: Stop VR") - stopsBefore, 1) << "VR is left on the close";
  EXPECT_EQ(popup->state, "video");
  EXPECT_EQ(View(), "110100") << "yes and no again";
  EXPECT_EQ(Shown(), "PopUp");
  EXPECT_EQ(prefs.GetInt("Coins"), 2) << "nothing paid";
  // Runs out the time the ad would have taken, to show that closing it also cancelled the reward
  // and did not just come before it.
  RunAdTime();
  EXPECT_FALSE(log.Contains("Rewarded ad granted a reward"));
}

TEST_F(RewardedAdTest, AShowThatFailsSetsItsFlagAndClosesThePopup) {
  // Pins the frame each answer arrives in: the deterministic hand-over.
  const async::Dispatcher::ScopedDefaultMode deterministic(async::Dispatcher::Mode::Deterministic);
  // The load still succeeds and the failure comes from the show, so the popup first gets the
  // request to show the ad and then the failure.
  network->Configure(ads::AdKind::Rewarded, [](ads::AdKindSettings& k) { k.showFails = true; });
  AskForVideo();
  Seconds(0.6);
  Frames(1);
  ASSERT_EQ(recorder->Operations(), (Lines{"ShowRewardedAd", "ShowRewardedAdFailed"}));
  EXPECT_EQ(recorder->calls[1].text, "The ad could not be shown.");
  // The loaded flag stays set from the load, and the show failure is added to it before the popup
  // is told.
  EXPECT_EQ(recorder->calls[1].flags, "0011");
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Rewarded ad failed to show with error: The ad could not be shown."));
  const Lines overlay = OverlayLines();
  EXPECT_EQ(Lines(overlay.end() - 2, overlay.end()),
            (Lines{"GoogleAdMobController: Rewarded ad failed to show with error: The ad could not be shown.",
                   "PopUp: ShowRewardedAdFailed"}));
  EXPECT_EQ(Shown(), "MainView");
}

TEST_F(RewardedAdTest, WithoutAnAdShowOnlyReportsAndAdDebugLoadsTheTestUnit) {
  // With no ad held, the show must end at its status line and not reach the popup, whose record
  // stays empty.
  controller->ShowRewardedAd();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad is not ready yet."));
  EXPECT_EQ(OverlayLines().back(), "GoogleAdMobController: Rewarded ad is not ready yet.");
  EXPECT_TRUE(recorder->calls.empty());

  // With this flag the controller asks for the test unit in place of the manager's
  // "solvane/rewarded". The request is recorded by the call itself, so no frame is needed before
  // the check.
  controller->AdDebug = true;
  controller->RequestAndLoadRewardedAd();
  EXPECT_EQ(network->Loads().back().adUnitId, "ca-app-pub-3940256099942544/5224354917");
}

TEST_F(RewardedAdTest, HandlersArriveOffTheMainThreadAndTakeEffectOnlyOnIt) {
  const std::thread::id mainThread = std::this_thread::get_id();
  AskForVideo();
  Seconds(0.6);
  Frames(1);
  // A shared owner, so the test can raise the ad's events itself later on.
  std::shared_ptr<ads::RewardedAd> ad = controller->rewardedAd;
  ASSERT_NE(ad, nullptr);
  std::thread::id raisedOn;
  ad->OnAdFullScreenContentOpened.Subscribe([&] { raisedOn = std::this_thread::get_id(); });
  RunAdTime();
  ASSERT_EQ(recorder->Operations(), (Lines{"ShowRewardedAd", "GiveReward", "AdClosed"}));
  // Covers each call the popup received, from the show to the close.
  for (std::thread::id id : recorder->threads) EXPECT_EQ(id, mainThread);
  for (const char* status : {"Rewarded ad loaded.", "Rewarded ad granted a reward", "Rewarded ad closed."}) {
    const auto ids = threads->ThreadsOf(status);
    // Exactly one line per status: one handler wrote it, and its thread is the one compared next.
    ASSERT_EQ(ids.size(), 1u) << status;
    EXPECT_EQ(ids[0], mainThread) << status;
  }

  // An event heard on another thread changes nothing until the executor runs.
  recorder->calls.clear();
  popup->clickedOk();
  popup->state = "video";
  menu->ChangeState("PopUp");
  ASSERT_EQ(Shown(), "PopUp");
  popup->loading = true;
  std::thread sdk([&] { ad->OnAdFullScreenContentFailed.Raise(ads::AdError(0, "test", "Gone")); });
  // After the join the event has been raised completely, so the unchanged state below is not a
  // matter of the other thread being slow: the handler is waiting in the executor's queue.
  sdk.join();
  EXPECT_TRUE(popup->loading);
  EXPECT_FALSE(popup->rewardedAdShowFail);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_EQ(Shown(), "PopUp");
  // Run directly and without an engine frame, so the changes checked next can come from nothing
  // but the queued handler.
  ads::MobileAdsEventExecutor::Update();
  EXPECT_FALSE(popup->loading);
  EXPECT_TRUE(popup->rewardedAdShowFail);
  EXPECT_EQ(recorder->Operations(), Lines{"ShowRewardedAdFailed"});
  EXPECT_EQ(Shown(), "MainView");
}

TEST_F(RewardedAdTest, AHandlerQueuedForAControllerThatIsGoneDoesNothing) {
  AskForVideo();
  // The controller goes while its request is still open, and the frame after it lets the removal
  // take effect. The answer arrives in the six frames that follow and must neither reach the popup
  // nor write a status line.
  engine.Destroy(controller->node());
  Frames(1);
  Seconds(0.6);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_FALSE(log.Contains("Rewarded ad loaded."));
}

}  // namespace
}  // namespace solvane::test
