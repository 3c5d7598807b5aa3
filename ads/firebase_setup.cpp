#include "ads/firebase_setup.h"

#include <atomic>

#include <fmt/format.h>

#include "hub/app_catalogue.h"
#include "game/pref_keys.h"
#include "hub/start_scene_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/os/application.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/notice_line.h"

namespace solvane {

namespace {

constexpr const char* kPromotedPackage = "com.Halvorin.Quillmere";

}  // namespace

struct FirebaseSetup::AppHandle {
  std::atomic<analytics::App*> app{nullptr};
  std::atomic<bool> ready{false};
};

SOLVANE_REGISTER(FirebaseSetup) {
  t.Field("StartSceneManager", &FirebaseSetup::StartSceneManager);
  t.Method("LogSavedPrefsToAnalytics", &FirebaseSetup::LogSavedPrefsToAnalytics);
  t.Method("LogLoadMinigameEvent", &FirebaseSetup::LogLoadMinigameEvent);
  t.Method("LogItemBoughtEvent", &FirebaseSetup::LogItemBoughtEvent);
}

void FirebaseSetup::Start() {
  app_ = std::make_shared<AppHandle>();
  // The continuation runs on the service's worker thread: it may outlive this
  // behaviour, so it holds only the shared handle.
  std::shared_ptr<AppHandle> handle = app_;
  analytics::CheckAndFixDependenciesAsync().ContinueWith([handle](analytics::DependencyStatus status) {
    if (status == analytics::DependencyStatus::Available) {
      handle->app = &analytics::App::DefaultInstance();
      handle->ready = true;
    } else {
      Log::Error("Could not resolve all Firebase dependencies: {}", analytics::DependencyStatusName(status));
    }
  });
}

bool FirebaseSetup::appReady() const { return app_ && app_->ready; }

void FirebaseSetup::LogSavedPrefsToAnalytics() {
  LogGameSettingsToAnalytics(GetGameSettingsFromPrefs());
  LogLoadMinigameEvent();
}

FirebaseSetup::GameSettings FirebaseSetup::GetGameSettingsFromPrefs() const {
  Prefs& prefs = *Engine::Current().prefs();
  GameSettings s;
  if (auto* manager = StartSceneManager.Get()) s.Minigame = manager->currentItem;
  s.VRMode = prefs.GetInt(keys::kVRMode, 0) == 1;
  s.Automove = prefs.GetInt(keys::kAutomove, 0) == 1;
  s.Showpointer = prefs.GetInt(keys::kShowpointer, 0) == 1;
  s.Gamepad = prefs.GetInt(keys::kGamepad, 0) == 1;
  return s;
}

void FirebaseSetup::LogGameSettingsToAnalytics(const GameSettings& settings) {
  auto* manager = StartSceneManager.Get();
  bool miniGame = manager && IsMiniGame(manager->MiniAppsList, settings.Minigame);
  auto value = [&](bool on) -> std::string { return miniGame ? "none" : (on ? "true" : "false"); };
  if (miniGame) Log::Info("Found minigame in MiniAppsList: {}", settings.Minigame);
  const std::string product = os::productName();
  const std::string names[] = {
      "option_minigame_" + settings.Minigame + "_" + product,
      "option_vr_mode_" + value(settings.VRMode) + "_" + product,
      "option_automove_" + value(settings.Automove) + "_" + product,
      "option_showpointer_" + value(settings.Showpointer) + "_" + product,
      "option_gamepad_" + value(settings.Gamepad) + "_" + product,
  };
  Log::Info("Logging Game Settings to Firebase Analytics:");
  for (const auto& n : names) Log::Info("{}", n);
  for (const auto& n : names) analytics::LogEvent(n);
}

void FirebaseSetup::LogLoadMinigameEvent() {
  Log::Info("Logging Load Minigame Event");
  analytics::LogEvent("load_minigame");
}

void FirebaseSetup::LogItemBoughtEvent(const std::string& itemName) {
  std::string name = "item_bought_" + itemName;
  Log::Info("Logging Event: {}", name);
  analytics::LogEvent(name);
}

SOLVANE_REGISTER(RateAppPopup) {
  t.Field("popup", &RateAppPopup::popup);
  t.Field("showPopupFirstTime", &RateAppPopup::showPopupFirstTime);
  t.Field("showPopupSecondTime", &RateAppPopup::showPopupSecondTime);
  t.Method("ShowPopup", &RateAppPopup::ShowPopup);
  t.Method("RatePopClose", &RateAppPopup::RatePopClose);
  t.Method("RatePopOk", &RateAppPopup::RatePopOk);
}

void RateAppPopup::Start() {
  Prefs& prefs = *Engine::Current().prefs();
  if (prefs.GetInt(keys::kRated, 0) == 1) return;
  // The stored count is the game's own; a value at the int limit stays there.
  int stored = prefs.GetInt(keys::kAppOpensCount, 0);
  int count = stored == std::numeric_limits<int>::max() ? stored : stored + 1;
  appOpensCount_ = count;
  prefs.SetInt(keys::kAppOpensCount, count);
  Log::Info("Otworzono aplikację po raz: {}", count);
  if (count == showPopupFirstTime ||
      (count == showPopupSecondTime && prefs.GetInt(keys::kPopupClosed, 0) == 1)) {
    ShowPopup();
    analytics::LogEvent("total_app_open_" + std::to_string(count));
  }
}

void RateAppPopup::ShowPopup() {
  SetActive(popup, true);
}

void RateAppPopup::RatePopClose() {
  SceneNode* p = popup.Get();
  if (!p) return;
  p->SetActive(false);
  analytics::LogEvent("rate_popup_close_" + std::to_string(appOpensCount_));
  Prefs& prefs = *Engine::Current().prefs();
  if (appOpensCount_ != showPopupSecondTime) {
    prefs.SetInt(keys::kPopupClosed, 1);
  } else {
    prefs.SetInt(keys::kAppOpensCount, 0);
    prefs.SetInt(keys::kPopupClosed, 0);
  }
}

void RateAppPopup::RatePopOk() {
  // "Rated" ends the prompt for good, so it is stored only once the store page
  // is on its way to the player.
  if (ui::OpenPageOrSayWhy(StoreDetailsAddress(os::identifier())))
    Engine::Current().prefs()->SetInt(keys::kRated, 1);
  else
    Log::Error("RateAppPopup: the store page could not be opened; \"Rated\" is not stored");
  analytics::LogEvent("rate_pop_ok_" + std::to_string(appOpensCount_));
  SetActive(popup, false);
}

SOLVANE_REGISTER(PromotionButton) { t.Method("ClickPromotionButton", &PromotionButton::ClickPromotionButton); }

void PromotionButton::ClickPromotionButton() {
  analytics::LogEvent("promotion-button-clicked");
  ui::OpenPageOrSayWhy(StoreDetailsAddress(kPromotedPackage));
}

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (unreserved) out += char(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string StoreDetailsAddress(const std::string& packageIdentifier) {
  const os::BuildSettings build = os::Build();
  return build.storeScheme + "://" + build.storeHost + "/store/apps/details?id=" + PercentEncode(packageIdentifier);
}

}  // namespace solvane
