/*
 * Sets up the ads SDK for the start scene and drives the banner and the interstitial, together
 * with the event handling that all ad kinds share. A request method starts a load, the SDK's
 * answer is queued to the main thread, and a Handle method there stores the ad and subscribes to
 * its events. Each subscribed event passes through EventHandler to HandleAdEvent, which looks up
 * the kind's row in one table for its message and extra effects. The callbacks hold a Ref instead
 * of a bare pointer, so an answer that comes after the controller is gone is dropped.
 */
#include "ads/google_admob_controller.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "economy/pop_up.h"
#include "hub/interstitial_loader.h"
#include "hub/start_scene_manager.h"
#include "platform/core/culture.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "vr/vr_manager.h"

namespace solvane {

SOLVANE_REGISTER(GoogleAdMobController) {
  using C = GoogleAdMobController;
  t.Field("AdDebug", &C::AdDebug);
  t.Field("DebugLogComponent", &C::DebugLogComponent);
  t.Field("StartSceneManager", &C::StartSceneManager);
  t.Field("PopUp", &C::PopUp);
  t.Field("deltaTime", &C::deltaTime);
  t.Field("OnAdLoadedEvent", &C::OnAdLoadedEvent);
  t.Field("OnAdFailedToLoadEvent", &C::OnAdFailedToLoadEvent);
  t.Field("OnAdOpeningEvent", &C::OnAdOpeningEvent);
  t.Field("OnAdClosedEvent", &C::OnAdClosedEvent);
  t.Field("showFpsMeter", &C::showFpsMeter);
  t.Field("fpsMeter", &C::fpsMeter);
  t.Field("statusText", &C::statusText);
  t.Field("configInterstitial", &C::configInterstitial);
  t.Field("configRewardedAd", &C::configRewardedAd);
  t.Field("testDeviceId", &C::testDeviceId);
  t.Field("testBannerUnit", &C::testBannerUnit);
  t.Field("testInterstitialUnit", &C::testInterstitialUnit);
  t.Field("testRewardedUnit", &C::testRewardedUnit);
  t.Field("testRewardedInterstitialUnit", &C::testRewardedInterstitialUnit);
  t.Field("testAppOpenUnit", &C::testAppOpenUnit);
  t.Field("requestKeyword", &C::requestKeyword);
  t.Method("RequestBannerAd", &C::RequestBannerAd);
  t.Method("DestroyBannerAd", &C::DestroyBannerAd);
  t.Method("RequestAndLoadInterstitialAd", &C::RequestAndLoadInterstitialAd);
  t.Method("ShowInterstitialAd", &C::ShowInterstitialAd);
  t.Method("DestroyInterstitialAd", &C::DestroyInterstitialAd);
  t.Method("RequestAndLoadRewardedAd", &C::RequestAndLoadRewardedAd);
  t.Method("ShowRewardedAd", &C::ShowRewardedAd);
  t.Method("RequestAndLoadRewardedInterstitialAd", &C::RequestAndLoadRewardedInterstitialAd);
  t.Method("ShowRewardedInterstitialAd", &C::ShowRewardedInterstitialAd);
  t.Method("RequestAndLoadAppOpenAd", &C::RequestAndLoadAppOpenAd);
  t.Method("DestroyAppOpenAd", &C::DestroyAppOpenAd);
  t.Method("ShowAppOpenAd", &C::ShowAppOpenAd);
  t.Method("OpenAdInspector", &C::OpenAdInspector);
  t.Method("LoadUmpScene", &C::LoadUmpScene);
}

namespace {

void SetLabel(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.Get()) t->text = text;
}

}  // namespace

void GoogleAdMobController::Start() {
  // Both early returns leave the SDK uninitialised and the app-state notifier without a
  // subscription, because everything below depends on the manager's ad IDs having been read.
  if (!StartSceneManager) {
    Log::Error(
        "Obiekt StartSceneManager nie został znaleziony na scenie. Upewnij się, że jest przypisany w "
        "inspektorze.");
    return;
  }
  // The word class is needed here and in similar places because a field of the same name hides the
  // type inside this class.
  class StartSceneManager* manager = FindStartSceneManager();
  if (!manager) {
    Log::Error(
        "Nie można znaleźć skryptu StartSceneManager na obiekcie StartSceneManager. Upewnij się, że skrypt "
        "jest dołączony do tego obiektu.");
    return;
  }
  // The IDs are copied once, over whatever the scene had set in these fields. A later change in
  // the manager does not reach this controller until another Start.
  configInterstitial = manager->InterstitialID;
  configRewardedAd = manager->RewardedAdID;
  Log::Info("configInterstitial: " + configInterstitial);
  Log::Info("configRewardedAd: " + configRewardedAd);
  // An empty ID only logs a warning, and set-up carries on. With AdDebug on, requests use the test
  // units and do not read these IDs.
  if (configInterstitial.empty())
    Log::Warning(
        "configInterstitial jest pusty lub null. Upewnij się, że jest ustawiony poprawnie w skrypcie "
        "StartSceneManager.");
  else
    Log::Info("Przygotowanie Interstitial Ad z ID: " + configInterstitial);
  if (configRewardedAd.empty())
    Log::Warning(
        "configRewardedAd jest pusty lub null. Upewnij się, że jest ustawiony poprawnie w skrypcie "
        "StartSceneManager.");
  else
    Log::Info("Przygotowanie Rewarded Ad z ID: " + configRewardedAd);

  ads::MobileAds::SetPauseAppWhileAdShown(true);
  // The configuration is handed over before Initialize, so the test devices are already known when
  // the SDK starts up.
  ads::RequestConfiguration configuration;
  configuration.tagForChildDirectedTreatment = ads::TagForChildDirectedTreatment::Unspecified;
  configuration.testDeviceIds = {"SIMULATOR", testDeviceId};
  ads::MobileAds::SetRequestConfiguration(configuration);

  Ref<GoogleAdMobController> self(this);
  ads::MobileAds::Initialize([self](const ads::InitializationStatus& status) {
    OnMain(self, [status](GoogleAdMobController& c) { c.HandleInitCompleteAction(status); });
  });
  // The log line is written on the notifier's own call; only the part that touches the controller
  // is queued. The returned id is kept so that OnDestroy can end the subscription.
  appStateSubscription_ = ads::AppStateEventNotifier::Subscribe([self](ads::AppState state) {
    Log::Info("App State is {}", ads::AppStateName(state));
    OnMain(self, [state](GoogleAdMobController& c) { c.OnAppStateChanged(state); });
  });
}

// The notifier outlives scenes: a start scene loaded again would otherwise hear
// every change once per controller it ever had.
void GoogleAdMobController::OnDestroy() {
  // Zero means that Start returned early or never ran, so there is nothing to end.
  if (appStateSubscription_) ads::AppStateEventNotifier::Unsubscribe(appStateSubscription_);
}

void GoogleAdMobController::Update() {
  ui::Text* meter = fpsMeter.Get();
  // While the meter is off its node is hidden on every frame, and the average below stands still
  // until the meter is turned on again.
  if (!showFpsMeter) {
    if (meter) meter->node().SetActive(false);
    return;
  }
  if (meter) meter->node().SetActive(true);
  // A moving average that takes a tenth of the difference each frame, which keeps the number from
  // flickering. From an average of 0.020 s, a frame of 0.030 s gives 0.021 s, shown as 48 fps.
  // Starting from the default of 0, a first frame of 0.020 s gives 0.002 s, so the label begins at
  // 500 fps and settles over the following frames.
  deltaTime += (Time().deltaTime - deltaTime) * 0.1f;
  const float rate = 1.0f / deltaTime;
  // A zero frame time has no rate to show; the label keeps its last one.
  if (meter && std::isfinite(rate)) meter->text = fmt::format("{} fps", std::lround(rate));
}

std::string GoogleAdMobController::PaidMessage(const std::string& sentence, const ads::AdValue& value) {
  return fmt::format("{} (currency: {}, value: {}", sentence, value.currencyCode, value.value);
}

ads::AdRequest GoogleAdMobController::CreateAdRequest() const {
  return ads::AdRequest{}.AddKeyword(requestKeyword);
}

// The log line is written at once on the calling thread, but the label changes only in the
// executor's next update. That holds for callers already on the main thread too, so the label may
// still show the old text when this returns.
void GoogleAdMobController::PrintStatus(const std::string& message) {
  Log::Info(message);
  OnMain(Ref<GoogleAdMobController>(this),
         [message](GoogleAdMobController& c) { SetLabel(c.statusText, message); });
}

void GoogleAdMobController::HandleInitCompleteAction(const ads::InitializationStatus&) {
  Log::Info("Initialization complete.");
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Initialization complete.");
  OnMain(Ref<GoogleAdMobController>(this),
         [](GoogleAdMobController& c) { SetLabel(c.statusText, "Initialization complete."); });
}

// The field refers to a scene node, not to the component, so the component is looked up again on
// each call. Callers have to handle null.
class StartSceneManager* GoogleAdMobController::FindStartSceneManager() const {
  return ComponentOn<class StartSceneManager>(StartSceneManager);
}

class PopUp* GoogleAdMobController::FindPopUp() const {
  return PopUp.Get();
}

// For calls the popup must receive. Code that only sets popup flags uses FindPopUp, which is
// silent, so a handler that does both logs a missing popup once instead of twice.
class PopUp* GoogleAdMobController::PopUpFor(const char* operation) const {
  class PopUp* popup = FindPopUp();
  if (!popup) Log::Error("GoogleAdMobController: no PopUp for {}", operation);
  return popup;
}

// The VR manager is expected on the same scene object as the start scene manager. If it is not
// there, a warning is logged and the caller carries on.
void GoogleAdMobController::DisableVR() const {
  if (auto* vr = ComponentOn<VRManager>(StartSceneManager))
    vr->DisableVR();
  else
    Log::Warning("GoogleAdMobController: no VRManager on the StartSceneManager object");
}

std::string GoogleAdMobController::RewardAmount(double amount) {
  return Culture::Current().FormatShortest(amount);
}

// ---- ad events ----------------------------------------------------------------------

// One row per ad kind: the status message of each event the kind raises (a
// failure's message or the paid values follow it) and whether that message is
// also an overlay line after the class name; then what the kind does besides,
// after its lines. For every kind, opening and closing raise the scene's
// opening and closed lists last; the banner's load and load failure raise theirs.
struct GoogleAdMobController::AdEventMessages {
  struct Message {
    const char* status = nullptr;  // nullptr: the kind has no such event
    bool overlay = false;
  };
  std::array<Message, kAdEventCount> messages;
  // Optional steps of a kind; null means none. They are plain function pointers, so the lambdas
  // assigned to them cannot capture and receive the controller as an argument.
  void (*afterClosed)(GoogleAdMobController&) = nullptr;
  void (*afterShowFailed)(GoogleAdMobController&, const std::string& message) = nullptr;

  // The enum value is the array index, from Loaded at 0 to Paid at 7. A new AdEvent needs
  // kAdEventCount raised with it, or the last value would index past the end of the array.
  Message& operator[](AdEvent event) { return messages[static_cast<size_t>(event)]; }
  const Message& operator[](AdEvent event) const { return messages[static_cast<size_t>(event)]; }
};

const GoogleAdMobController::AdEventMessages& GoogleAdMobController::MessagesOf(ads::AdKind kind) {
  using C = GoogleAdMobController;
  constexpr bool kOverlay = true;
  // Built once, on the first call, and constant afterwards. Entries left out of a row keep a null
  // status, which HandleAdEvent takes to mean that the kind does not report that event.
  static const std::array<AdEventMessages, ads::kAdKindCount> table = [] {
    std::array<AdEventMessages, ads::kAdKindCount> t;
    auto row = [&t](ads::AdKind k) -> AdEventMessages& { return t[static_cast<size_t>(k)]; };

    AdEventMessages& banner = row(ads::AdKind::Banner);
    // An entry with only a text leaves overlay false, so its message goes to the log and the
    // status label but not to the overlay.
    banner[AdEvent::Loaded] = {"Banner ad loaded."};
    banner[AdEvent::FailedToLoad] = {"Banner ad failed to load with error: "};
    banner[AdEvent::Impression] = {"Banner ad recorded an impression."};
    banner[AdEvent::Clicked] = {"Banner ad recorded a click."};
    banner[AdEvent::Opened] = {"Banner ad opening."};
    banner[AdEvent::Closed] = {"Banner ad closed."};
    banner[AdEvent::Paid] = {"Banner ad received a paid event."};

    AdEventMessages& interstitial = row(ads::AdKind::Interstitial);
    // This row and the other full-screen rows have no Loaded or FailedToLoad entry, because the
    // load callbacks of those kinds report the outcome themselves.
    interstitial[AdEvent::Impression] = {"Interstitial ad recorded an impression."};
    interstitial[AdEvent::Clicked] = {"Interstitial ad recorded a click."};
    interstitial[AdEvent::Opened] = {"Interstitial ad opening."};
    interstitial[AdEvent::Closed] = {"Interstitial ad closed.", kOverlay};
    interstitial[AdEvent::FailedToShow] = {"Interstitial ad failed to show with error: "};
    interstitial[AdEvent::Paid] = {"Interstitial ad received a paid event."};
    // Either end of a show has to deal with the loader: a close removes it directly, while a
    // failed show starts its countdown instead.
    interstitial.afterClosed = [](C& c) {
      if (class StartSceneManager* manager = c.FindStartSceneManager()) manager->RemoveLoader();
    };
    interstitial.afterShowFailed = [](C& c, const std::string&) { c.StartLoaderFallback(); };

    AdEventMessages& rewarded = row(ads::AdKind::Rewarded);
    rewarded[AdEvent::Impression] = {"Rewarded ad recorded an impression.", kOverlay};
    rewarded[AdEvent::Clicked] = {"Rewarded ad recorded a click.", kOverlay};
    rewarded[AdEvent::Opened] = {"Rewarded ad opening.", kOverlay};
    rewarded[AdEvent::Closed] = {"Rewarded ad closed.", kOverlay};
    rewarded[AdEvent::FailedToShow] = {"Rewarded ad failed to show with error: ", kOverlay};
    rewarded[AdEvent::Paid] = {"Rewarded ad received a paid event.", kOverlay};
    // Runs on each close, whether or not a reward was granted. HandleReward also disables VR, so a
    // rewarded show that is watched to the reward and then closed makes that call twice.
    rewarded.afterClosed = [](C& c) {
      AddOverlayLine(c.DebugLogComponent, "GoogleAdMobController: Disable VR");
      c.DisableVR();
      if (class PopUp* p = c.PopUpFor("AdClosed")) p->AdClosed();
    };
    rewarded.afterShowFailed = [](C& c, const std::string& message) {
      // The flags are set before the call below, so the popup already sees the failed state while
      // it handles ShowRewardedAdFailed.
      if (class PopUp* popup = c.FindPopUp()) {
        popup->loading = false;
        popup->rewardedAdShowFail = true;
      }
      if (class PopUp* p = c.PopUpFor("ShowRewardedAdFailed")) p->ShowRewardedAdFailed(message);
    };

    AdEventMessages& rewardedInterstitial = row(ads::AdKind::RewardedInterstitial);
    rewardedInterstitial[AdEvent::Impression] = {"Rewarded interstitial ad recorded an impression."};
    rewardedInterstitial[AdEvent::Clicked] = {"Rewarded interstitial ad recorded a click."};
    rewardedInterstitial[AdEvent::Opened] = {"Rewarded interstitial ad opening."};
    rewardedInterstitial[AdEvent::Closed] = {"Rewarded interstitial ad closed."};
    rewardedInterstitial[AdEvent::FailedToShow] = {"Rewarded interstitial ad failed to show with error: "};
    rewardedInterstitial[AdEvent::Paid] = {"Rewarded interstitial ad received a paid event."};

    AdEventMessages& appOpen = row(ads::AdKind::AppOpen);
    appOpen[AdEvent::Impression] = {"App open ad recorded an impression."};
    appOpen[AdEvent::Clicked] = {"App open ad recorded a click."};
    appOpen[AdEvent::Opened] = {"App open ad opened."};
    appOpen[AdEvent::Closed] = {"App open ad closed."};
    appOpen[AdEvent::FailedToShow] = {"App open ad failed to show with error: "};
    appOpen[AdEvent::Paid] = {"App open ad received a paid event."};
    return t;
  }();
  return table[static_cast<size_t>(kind)];
}

namespace {

// What an event carries to its handler: a failure's message or a paid value.
void Carry(const ads::AdError& e, std::string& error, ads::AdValue&) { error = e.GetMessage(); }
// The overload is chosen by the type of the event's argument, and each one fills only its own
// output. A new argument type needs an overload here before its event can go through EventHandler.
void Carry(const ads::AdValue& v, std::string&, ads::AdValue& value) { value = v; }

}  // namespace

// The handler takes whatever arguments the SDK event passes. With none, the fold below does
// nothing and both error and value keep their defaults. The return type is deduced from this body,
// so the function can be called only after this point in this source file; other sources go
// through SubscribeEvents.
auto GoogleAdMobController::EventHandler(ads::AdKind kind, AdEvent event) {
  return [self = Ref<GoogleAdMobController>(this), kind, event](const auto&... carried) {
    std::string error;
    // The contents are copied out on the SDK's thread, since the arguments are references and the
    // queued handler runs after this call has returned.
    ads::AdValue value;
    (Carry(carried, error, value), ...);
    OnMain(self, [kind, event, error, value](GoogleAdMobController& c) {
      c.HandleAdEvent(kind, event, error, value);
    });
  };
}

// The banner has a type of its own with load events and no show failure, hence an overload
// separate from the full-screen ads.
void GoogleAdMobController::SubscribeEvents(ads::BannerView& banner) {
  const auto on = [this](AdEvent event) { return EventHandler(ads::AdKind::Banner, event); };
  banner.OnBannerAdLoaded += on(AdEvent::Loaded);
  banner.OnBannerAdLoadFailed += on(AdEvent::FailedToLoad);
  banner.OnAdImpressionRecorded += on(AdEvent::Impression);
  banner.OnAdClicked += on(AdEvent::Clicked);
  banner.OnAdFullScreenContentOpened += on(AdEvent::Opened);
  banner.OnAdFullScreenContentClosed += on(AdEvent::Closed);
  banner.OnAdPaid += on(AdEvent::Paid);
}

void GoogleAdMobController::SubscribeEvents(ads::FullScreenAd& ad) {
  // The kind comes from the ad itself, so one overload serves the full-screen kinds and each event
  // still finds its own row in the table. Subscribing the same ad twice would handle each of its
  // events twice.
  const auto on = [this, kind = ad.kind()](AdEvent event) { return EventHandler(kind, event); };
  ad.OnAdFullScreenContentOpened += on(AdEvent::Opened);
  ad.OnAdFullScreenContentClosed += on(AdEvent::Closed);
  ad.OnAdImpressionRecorded += on(AdEvent::Impression);
  ad.OnAdClicked += on(AdEvent::Clicked);
  ad.OnAdFullScreenContentFailed += on(AdEvent::FailedToShow);
  ad.OnAdPaid += on(AdEvent::Paid);
}

void GoogleAdMobController::HandleAdEvent(ads::AdKind kind, AdEvent event, const std::string& error,
                                          const ads::AdValue& value) {
  const AdEventMessages& row = MessagesOf(kind);
  const AdEventMessages::Message& m = row[event];
  // A kind without this event stops here: no message, no extra step and no scene event.
  if (!m.status) return;
  // Only failures and paid events add to the fixed text. A rewarded show failure with the message
  // "timeout" becomes "Rewarded ad failed to show with error: timeout", and the overlay line puts
  // the class name in front of it.
  const std::string message = event == AdEvent::Paid ? PaidMessage(m.status, value)
                              : event == AdEvent::FailedToLoad || event == AdEvent::FailedToShow
                                  ? m.status + error
                                  : std::string(m.status);
  PrintStatus(message);
  if (m.overlay) AddOverlayLine(DebugLogComponent, "GoogleAdMobController: " + message);
  switch (event) {
    case AdEvent::Loaded:
      OnAdLoadedEvent.Invoke();
      break;
    case AdEvent::FailedToLoad:
      OnAdFailedToLoadEvent.Invoke();
      break;
    case AdEvent::Opened:
      OnAdOpeningEvent.Invoke();
      break;
    case AdEvent::Closed:
      // The kind's own step comes before the scene's closed list, so listeners run after the
      // loader has been removed or the popup told.
      if (row.afterClosed) row.afterClosed(*this);
      OnAdClosedEvent.Invoke();
      break;
    case AdEvent::FailedToShow:
      // Receives the SDK's bare message, not the composed status text.
      if (row.afterShowFailed) row.afterShowFailed(*this, error);
      break;
    case AdEvent::Impression:
    case AdEvent::Clicked:
    case AdEvent::Paid:
      break;
  }
}

// ---- banner -------------------------------------------------------------------------

void GoogleAdMobController::RequestBannerAd() {
  PrintStatus("Requesting Banner ad.");
  // The old banner is destroyed before its pointer is replaced, so it does not stay on screen
  // beneath the new one.
  if (bannerView) bannerView->Destroy();
  bannerView = ads::BannerView::Create(testBannerUnit, ads::AdSize::Banner(), ads::AdPosition::Top);
  // Subscribed before LoadAd, so the load's result cannot arrive while nobody is listening.
  SubscribeEvents(*bannerView);
  bannerView->LoadAd(CreateAdRequest());
}

void GoogleAdMobController::DestroyBannerAd() {
  if (bannerView) bannerView->Destroy();
}

// ---- interstitial -------------------------------------------------------------------

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
  PrintStatus("Requesting Interstitial ad.");
  const std::string unit = AdDebug ? testInterstitialUnit : configInterstitial;
  if (interstitialAd) interstitialAd->Destroy();
  Ref<GoogleAdMobController> self(this);
  ads::InterstitialAd::Load(
      unit, CreateAdRequest(),
      [self](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::LoadAdError> error) {
        // Both values are moved into the queued function, which is mutable so that it can move
        // them on into the handler.
        OnMain(self, [ad = std::move(ad), error = std::move(error)](GoogleAdMobController& c) mutable {
          c.HandleInterstitialLoaded(std::move(ad), std::move(error));
        });
      });
}

void GoogleAdMobController::HandleInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                                     std::optional<ads::LoadAdError> error) {
  class StartSceneManager* manager = FindStartSceneManager();
  // An error is checked first, then a missing ad without an error. Both paths remove the loader,
  // since no show will follow whose close would do it.
  if (error) {
    PrintStatus("Interstitial ad failed to load with error: " + error->GetMessage());
    AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Interstitial ad failed to load with error: " +
                   error->GetMessage());
    if (manager) manager->RemoveLoader();
    return;
  }
  if (!ad) {
    PrintStatus("Interstitial ad failed to load.");
    AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Interstitial ad failed to load. ");
    if (manager) manager->RemoveLoader();
    return;
  }
  PrintStatus("Interstitial ad loaded.");
  interstitialAd = std::move(ad);
  // Keeps the ad alive through the show even if the handler below replaces the field.
  std::shared_ptr<ads::InterstitialAd> held = interstitialAd;
  // The ad is stored before this call because ShowInterstitialAd reads the field, and the manager
  // may ask for the show from within the call.
  if (manager) manager->ShowInterstitialBeforeLoadingLevel();
  AddOverlayLine(DebugLogComponent, "GoogleAdMobController: Interstitial Loaded");
  SubscribeEvents(*held);
}

void GoogleAdMobController::ShowInterstitialAd() {
  // A missing ad and one the SDK cannot show now are treated alike: both fall through to the
  // status message and the loader's countdown, so the launch is not left waiting for a close
  // event.
  if (interstitialAd && interstitialAd->CanShowAd()) {
    interstitialAd->Show();
    return;
  }
  PrintStatus("Interstitial ad is not ready yet.");
  AddOverlayLine(DebugLogComponent, "Interstitial ad is not ready yet.");
  StartLoaderFallback();
}

void GoogleAdMobController::StartLoaderFallback() const {
  // No close will come to release the interstitial screen; its countdown does.
  if (class StartSceneManager* manager = FindStartSceneManager())
    if (auto* loader = manager->InterstitialLoader.Get()) loader->StartCountdown();
}

void GoogleAdMobController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
}

}  // namespace solvane
