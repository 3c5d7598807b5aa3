#include "ads/google_admob_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "hub/debug_log_component.h"
#include "hub/start_scene_manager.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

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
  t.Method("RequestBannerAd", &C::RequestBannerAd);
  t.Method("DestroyBannerAd", &C::DestroyBannerAd);
  t.Method("RequestAndLoadInterstitialAd", &C::RequestAndLoadInterstitialAd);
  t.Method("ShowInterstitialAd", &C::ShowInterstitialAd);
  t.Method("DestroyInterstitialAd", &C::DestroyInterstitialAd);
}

namespace {

void SetLabel(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.Get()) t->text = text;
}

}  // namespace

void GoogleAdMobController::Start() {
  if (!StartSceneManager) {
    Log::Error(
        "Obiekt StartSceneManager nie został znaleziony na scenie. Upewnij się, że jest przypisany w "
        "inspektorze.");
    return;
  }
  class StartSceneManager* manager = FindStartSceneManager();
  if (!manager) {
    Log::Error(
        "Nie można znaleźć skryptu StartSceneManager na obiekcie StartSceneManager. Upewnij się, że skrypt "
        "jest dołączony do tego obiektu.");
    return;
  }
  configInterstitial = manager->InterstitialID;
  configRewardedAd = manager->RewardedAdID;
  Log::Info("configInterstitial: " + configInterstitial);
  Log::Info("configRewardedAd: " + configRewardedAd);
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
  ads::RequestConfiguration configuration;
  configuration.tagForChildDirectedTreatment = ads::TagForChildDirectedTreatment::Unspecified;
  configuration.testDeviceIds = {"SIMULATOR", testDeviceId};
  ads::MobileAds::SetRequestConfiguration(configuration);

  Ref<GoogleAdMobController> self(this);
  ads::MobileAds::Initialize([self](const ads::InitializationStatus& status) {
    OnMain(self, [status](GoogleAdMobController& c) { c.HandleInitCompleteAction(status); });
  });
  appStateSubscription_ = ads::AppStateEventNotifier::Subscribe([self](ads::AppState state) {
    Log::Info("App State is {}", ads::AppStateName(state));
    OnMain(self, [state](GoogleAdMobController& c) { c.OnAppStateChanged(state); });
  });
}

// The notifier outlives scenes: a start scene loaded again would otherwise hear
// every change once per controller it ever had.
void GoogleAdMobController::OnDestroy() {
  if (appStateSubscription_) ads::AppStateEventNotifier::Unsubscribe(appStateSubscription_);
}

void GoogleAdMobController::Update() {
  ui::Text* meter = fpsMeter.Get();
  if (!showFpsMeter) {
    if (meter) meter->node().SetActive(false);
    return;
  }
  if (meter) meter->node().SetActive(true);
  deltaTime += (Time().deltaTime - deltaTime) * 0.1f;
  const float rate = 1.0f / deltaTime;
  // A zero frame time has no rate to show; the label keeps its last one.
  if (meter && std::isfinite(rate)) meter->text = fmt::format("{} fps", std::lround(rate));
}

void GoogleAdMobController::OnAppStateChanged(ads::AppState state) {
  if (state == ads::AppState::Foreground) ShowAppOpenAd();
}

void GoogleAdMobController::ShowAppOpenAd() {
  const bool available = appOpenAd && appOpenExpireTime && LocalClock::Shared().Now() < *appOpenExpireTime;
  if (available) appOpenAd->Show();
}

std::string GoogleAdMobController::PaidMessage(const std::string& sentence, const ads::AdValue& value) {
  return fmt::format("{} (currency: {}, value: {}", sentence, value.currencyCode, value.value);
}

ads::AdRequest GoogleAdMobController::CreateAdRequest() {
  return ads::AdRequest{}.AddKeyword(kRequestKeyword);
}

void GoogleAdMobController::PrintStatus(const std::string& message) {
  Log::Info(message);
  OnMain(Ref<GoogleAdMobController>(this),
         [message](GoogleAdMobController& c) { SetLabel(c.statusText, message); });
}

void GoogleAdMobController::HandleInitCompleteAction(const ads::InitializationStatus&) {
  Log::Info("Initialization complete.");
  AddOverlayLine("GoogleAdMobController: Initialization complete.");
  OnMain(Ref<GoogleAdMobController>(this),
         [](GoogleAdMobController& c) { SetLabel(c.statusText, "Initialization complete."); });
}

void GoogleAdMobController::AddOverlayLine(const std::string& line) const {
  SceneNode* n = DebugLogComponent.Get();
  if (auto* log = n ? n->GetComponent<class DebugLogComponent>() : nullptr) log->AddLog(line);
}

class StartSceneManager* GoogleAdMobController::FindStartSceneManager() const {
  SceneNode* n = StartSceneManager.Get();
  return n ? n->GetComponent<class StartSceneManager>() : nullptr;
}

// ---- banner -------------------------------------------------------------------------

void GoogleAdMobController::RequestBannerAd() {
  PrintStatus("Requesting Banner ad.");
  if (bannerView) bannerView->Destroy();
  bannerView = ads::BannerView::Create(kTestBannerUnit, ads::AdSize::Banner(), ads::AdPosition::Top);
  Ref<GoogleAdMobController> self(this);
  ads::BannerView& b = *bannerView;
  b.OnBannerAdLoaded += [self] {
    OnMain(self, [](GoogleAdMobController& c) {
      c.PrintStatus("Banner ad loaded.");
      c.OnAdLoadedEvent.Invoke();
    });
  };
  b.OnBannerAdLoadFailed += [self](const ads::LoadAdError& e) {
    OnMain(self, [message = e.GetMessage()](GoogleAdMobController& c) {
      c.PrintStatus("Banner ad failed to load with error: " + message);
      c.OnAdFailedToLoadEvent.Invoke();
    });
  };
  b.OnAdImpressionRecorded += [self] {
    OnMain(self, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad recorded an impression."); });
  };
  b.OnAdClicked += [self] {
    OnMain(self, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad recorded a click."); });
  };
  b.OnAdFullScreenContentOpened += [self] {
    OnMain(self, [](GoogleAdMobController& c) {
      c.PrintStatus("Banner ad opening.");
      c.OnAdOpeningEvent.Invoke();
    });
  };
  b.OnAdFullScreenContentClosed += [self] {
    OnMain(self, [](GoogleAdMobController& c) {
      c.PrintStatus("Banner ad closed.");
      c.OnAdClosedEvent.Invoke();
    });
  };
  b.OnAdPaid += [self](const ads::AdValue& value) {
    OnMain(self, [value](GoogleAdMobController& c) {
      c.PrintStatus(PaidMessage("Banner ad received a paid event.", value));
    });
  };
  b.LoadAd(CreateAdRequest());
}

void GoogleAdMobController::DestroyBannerAd() {
  if (bannerView) bannerView->Destroy();
}

// ---- interstitial -------------------------------------------------------------------

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
  PrintStatus("Requesting Interstitial ad.");
  const std::string unit = AdDebug ? kTestInterstitialUnit : configInterstitial;
  if (interstitialAd) interstitialAd->Destroy();
  Ref<GoogleAdMobController> self(this);
  ads::InterstitialAd::Load(
      unit, CreateAdRequest(),
      [self](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::LoadAdError> error) {
        OnMain(self, [ad = std::move(ad), error = std::move(error)](GoogleAdMobController& c) mutable {
          c.HandleInterstitialLoaded(std::move(ad), std::move(error));
        });
      });
}

void GoogleAdMobController::HandleInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                                     std::optional<ads::LoadAdError> error) {
  class StartSceneManager* manager = FindStartSceneManager();
  if (error) {
    PrintStatus("Interstitial ad failed to load with error: " + error->GetMessage());
    AddOverlayLine("GoogleAdMobController: Interstitial ad failed to load with error: " +
                   error->GetMessage());
    if (manager) manager->RemoveLoader();
    return;
  }
  if (!ad) {
    PrintStatus("Interstitial ad failed to load.");
    AddOverlayLine("GoogleAdMobController: Interstitial ad failed to load. ");
    if (manager) manager->RemoveLoader();
    return;
  }
  PrintStatus("Interstitial ad loaded.");
  interstitialAd = std::move(ad);
  // Keeps the ad alive through the show even if the handler below replaces the field.
  std::shared_ptr<ads::InterstitialAd> held = interstitialAd;
  if (manager) manager->ShowInterstitialBeforeLoadingLevel();
  AddOverlayLine("GoogleAdMobController: Interstitial Loaded");
  SubscribeInterstitial(*held);
}

void GoogleAdMobController::SubscribeInterstitial(ads::InterstitialAd& ad) {
  Ref<GoogleAdMobController> self(this);
  ad.OnAdFullScreenContentOpened += [self] {
    OnMain(self, [](GoogleAdMobController& c) {
      c.PrintStatus("Interstitial ad opening.");
      c.OnAdOpeningEvent.Invoke();
    });
  };
  ad.OnAdFullScreenContentClosed += [self] {
    OnMain(self, [](GoogleAdMobController& c) {
      c.PrintStatus("Interstitial ad closed.");
      c.AddOverlayLine("GoogleAdMobController: Interstitial ad closed.");
      if (class StartSceneManager* manager = c.FindStartSceneManager()) manager->RemoveLoader();
      c.OnAdClosedEvent.Invoke();
    });
  };
  ad.OnAdImpressionRecorded += [self] {
    OnMain(self, [](GoogleAdMobController& c) { c.PrintStatus("Interstitial ad recorded an impression."); });
  };
  ad.OnAdClicked += [self] {
    OnMain(self, [](GoogleAdMobController& c) { c.PrintStatus("Interstitial ad recorded a click."); });
  };
  ad.OnAdFullScreenContentFailed += [self](const ads::AdError& e) {
    OnMain(self, [message = e.GetMessage()](GoogleAdMobController& c) {
      c.PrintStatus("Interstitial ad failed to show with error: " + message);
      c.StartLoaderFallback();
    });
  };
  ad.OnAdPaid += [self](const ads::AdValue& value) {
    OnMain(self, [value](GoogleAdMobController& c) {
      c.PrintStatus(PaidMessage("Interstitial ad received a paid event.", value));
    });
  };
}

void GoogleAdMobController::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->CanShowAd()) {
    interstitialAd->Show();
    return;
  }
  PrintStatus("Interstitial ad is not ready yet.");
  AddOverlayLine("Interstitial ad is not ready yet.");
  StartLoaderFallback();
}

void GoogleAdMobController::StartLoaderFallback() const {
  // No close will come to release the interstitial screen; its countdown does.
  if (class StartSceneManager* manager = FindStartSceneManager())
    CallOnNode(manager->InterstitialLoader, "InterstitialLoader", "StartCountdown");
}

void GoogleAdMobController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
}

}  // namespace solvane
