#pragma once
// The start scene's ad controller: SDK set-up, status reporting, the frame-rate
// text, the banner and the interstitial shown before every mini-app launch,
// the rewarded ad behind the shop popup's top-up, the rewarded interstitial,
// the app-open ad, the SDK's inspector and the switch to the consent scene.
// The SDK answers on its worker thread; every handler is queued whole on the
// main-thread executor, so the controller's fields, the scene objects and the
// status label are only ever touched on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "ads/test_device.h"
#include "economy/upward_links.h"
#include "hub/upward_links.h"
#include "platform/ads/ads.h"
#include "platform/core/date_time.h"
#include "platform/scene/engine.h"
#include "platform/scene/event_wiring.h"
#include "platform/scene/overlay_log.h"

namespace solvane {

namespace ui {
class Text;
}

class GoogleAdMobController : public Behaviour, public InterstitialAds, public RewardedAds {
  SOLVANE_COMPONENT(GoogleAdMobController, Behaviour)

  // The advertising vendor's public test units and the request keyword: the
  // defaults of the settings below, which a scene or a build variant may change.
  static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestRewardedInterstitialUnit = "ca-app-pub-3940256099942544/5354046379";
  static constexpr const char* kTestAppOpenUnit = "ca-app-pub-3940256099942544/3419835294";
  static constexpr const char* kRequestKeyword = "vantor-admob-sample";

  bool AdDebug = false;
  Ref<OverlayLog> DebugLogComponent;
  Ref<SceneNode> StartSceneManager;
  Ref<class PopUp> PopUp;
  const TimeSpan APPOPEN_TIMEOUT = TimeSpan::FromHours(4);
  std::optional<DateTime> appOpenExpireTime;
  std::shared_ptr<ads::AppOpenAd> appOpenAd;
  std::shared_ptr<ads::BannerView> bannerView;
  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;
  float deltaTime = 0;
  Event OnAdLoadedEvent;
  Event OnAdFailedToLoadEvent;
  Event OnAdOpeningEvent;
  Event OnAdClosedEvent;
  bool showFpsMeter = true;
  Ref<ui::Text> fpsMeter;
  Ref<ui::Text> statusText;
  std::string configInterstitial;
  std::string configRewardedAd;
  // Listed after "SIMULATOR" among the test devices of every request.
  std::string testDeviceId = kTestDeviceId;
  std::string testBannerUnit = kTestBannerUnit;
  std::string testInterstitialUnit = kTestInterstitialUnit;
  std::string testRewardedUnit = kTestRewardedUnit;
  std::string testRewardedInterstitialUnit = kTestRewardedInterstitialUnit;
  std::string testAppOpenUnit = kTestAppOpenUnit;
  std::string requestKeyword = kRequestKeyword;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void RequestBannerAd();
  void DestroyBannerAd();
  void RequestAndLoadInterstitialAd() override;
  void ShowInterstitialAd() override;
  void DestroyInterstitialAd();

  // Loads a rewarded ad for the popup's top-up; it is shown as soon as it loads.
  void RequestAndLoadRewardedAd() override;
  // Shows the held rewarded ad; its reward pays through the popup.
  void ShowRewardedAd() override;
  void RequestAndLoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();

  // An app-open ad is held, the SDK can show it, and it has not expired.
  bool IsAppOpenAdAvailable() const;
  // Main thread: the foreground shows the app-open ad if it is available.
  void OnAppStateChanged(ads::AppState state);
  void RequestAndLoadAppOpenAd();
  void DestroyAppOpenAd();
  void ShowAppOpenAd();

  void OpenAdInspector();
  // Replaces every loaded scene with the consent scene.
  void LoadUmpScene();

  // "{sentence} (currency: {code}, value: {value}" — the vendor's own form, unclosed.
  static std::string PaidMessage(const std::string& sentence, const ads::AdValue& value);
  // A request with the one keyword.
  ads::AdRequest CreateAdRequest() const;

 private:
  // What an ad can raise; which of them a kind has, and what each reports, is
  // the kind's row of the event table (in the .cpp).
  enum class AdEvent { Loaded, FailedToLoad, Impression, Clicked, Opened, Closed, FailedToShow, Paid };
  static constexpr size_t kAdEventCount = 8;
  struct AdEventMessages;
  static const AdEventMessages& MessagesOf(ads::AdKind kind);

  void PrintStatus(const std::string& message);
  void HandleInitCompleteAction(const ads::InitializationStatus& status);
  void HandleInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                std::optional<ads::LoadAdError> error);
  void HandleRewardedLoaded(std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::LoadAdError> error);
  void HandleReward(const ads::Reward& reward);
  void HandleRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                        std::optional<ads::LoadAdError> error);
  void HandleAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::LoadAdError> error);
  // The SDK-thread handler of one event: queues the whole of it on the executor.
  auto EventHandler(ads::AdKind kind, AdEvent event);
  // Subscribes the handlers of the ad's kind, in the SDK's event order.
  void SubscribeEvents(ads::BannerView& banner);
  void SubscribeEvents(ads::FullScreenAd& ad);
  // Main thread: one event's status and overlay line, then its effects.
  // `error` is the failure's message; `value` the paid event's.
  void HandleAdEvent(ads::AdKind kind, AdEvent event, const std::string& error, const ads::AdValue& value);
  // The rewarded load's end as the popup sees it: flags, then its call.
  void ReportRewardedLoadFailure(const std::string& text);
  // Lets the interstitial screen release itself when the held ad will never close.
  void StartLoaderFallback() const;
  class StartSceneManager* FindStartSceneManager() const;
  // The popup's flags are its fields and its operations are called directly
  // (the popup calls this controller's by name: the shop sits below the ads).
  class PopUp* FindPopUp() const;
  // The popup, or null with an error line naming the operation it was wanted for.
  class PopUp* PopUpFor(const char* operation) const;
  void DisableVR() const;
  // The reward's amount in its general form with the culture's decimal separator.
  static std::string RewardAmount(double amount);

  uint64_t appStateSubscription_ = 0;

  // Runs `fn` on this controller in the executor's next update, if it still lives then.
  template <class F>
  static void OnMain(Ref<GoogleAdMobController> self, F fn) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self, fn = std::move(fn)]() mutable {
      if (GoogleAdMobController* c = self.Get()) fn(*c);
    });
  }
};

}  // namespace solvane
