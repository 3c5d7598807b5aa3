/*
 * Reports the hub's options, mini-app launches and purchases as analytics events, and checks that
 * the analytics service can be used. Start launches the check without waiting, and its answer
 * lands in a shared handle that appReady reads. Logging the saved options runs in one pass: the
 * values are gathered into a GameSettings, turned into event names and sent, and then the launch
 * event follows. The events carry no parameters, so each value is part of the event's name.
 */
#include "ads/firebase_setup.h"

#include <atomic>

#include "game/pref_keys.h"
#include "hub/app_catalogue.h"
#include "hub/start_scene_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/core/log.h"
#include "platform/os/application.h"
#include "platform/prefs/prefs.h"

namespace solvane {

// Both members are atomic because the check's worker thread writes them while other threads may
// read. The pointer is stored before the flag, so a reader that sees ready as true also finds the
// app set.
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

// False before Start, while the check is still running and after a failed check.
bool FirebaseSetup::appReady() const { return app_ && app_->ready; }

void FirebaseSetup::LogSavedPrefsToAnalytics() {
  LogGameSettingsToAnalytics(GetGameSettingsFromPrefs());
  LogLoadMinigameEvent();
}

FirebaseSetup::GameSettings FirebaseSetup::GetGameSettingsFromPrefs() const {
  Prefs& prefs = *Engine::Current().prefs();
  GameSettings s;
  // Without a manager the name stays empty, and the rest of the settings are still read.
  if (auto* manager = StartSceneManager.Get()) s.Minigame = manager->currentItem;
  // A missing key reads as 0, so it counts as off. Only a stored 1 means on; a stored 2 would also
  // read as off.
  s.VRMode = prefs.GetInt(keys::kVRMode, 0) == 1;
  s.Automove = prefs.GetInt(keys::kAutomove, 0) == 1;
  s.Showpointer = prefs.GetInt(keys::kShowpointer, 0) == 1;
  s.Gamepad = prefs.GetInt(keys::kGamepad, 0) == 1;
  return s;
}

void FirebaseSetup::LogGameSettingsToAnalytics(const GameSettings& settings) {
  auto* manager = StartSceneManager.Get();
  bool miniGame = manager && IsMiniGame(manager->MiniAppsList, settings.Minigame);
  // A listed mini-game reports "none" for all four switches, whatever the preferences hold. With
  // Gamepad on and a product called Hub, the event is option_gamepad_true_Hub, or
  // option_gamepad_none_Hub for a listed mini-game.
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

}  // namespace solvane
